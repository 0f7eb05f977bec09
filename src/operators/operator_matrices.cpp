// The electrostatic, spin-orbit and crystal-field matrices in the |S L J MJ> basis, built
// one at a time in the packed buffer and written to the hand-over channel as soon as each
// is complete, and the per-rank crystal-field sums UP2, UP4, UP6.
//
// Matrix elements are reduced elements of the table file times the coupling factors of the
// algebra (Wigner-Eckart theorem; Racah 1942, 1943): the column state j is the bra state.
// The first row of a list that matches a term pair decides an element; the searches go
// through an index by term pair that keeps the list order.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "algebra/algebra.hpp"
#include "io/work_team.hpp"
#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/large_array.hpp"
#include "io/run_stop.hpp"
#include "operators/basis_view.hpp"
#include "operators/operators.hpp"

namespace quorvel::operators {

namespace {

constexpr std::int64_t LQN = 3;    // orbital quantum number of the f shell
constexpr double XL = 3.0;         // the same as a double, for the coupling factors
constexpr std::int64_t kNKQ = 16;  // crystal-field components (K,q)
constexpr std::int64_t kNPAR = 30; // ligand parameters in CFCOEF

io::LargeArray<double> up_sums[3];  // UP2, UP4, UP6; reserved at first use

double* up_array(int r) {
  const std::string name = "UP" + std::to_string(2 * r + 2);
  if (up_sums[r].data() == nullptr && !up_sums[r].reserve(static_cast<std::size_t>(NPMAX), name))
    io::allocation_error_stop("RDSET", name);
  return up_sums[r].data();
}

// Zero-based position of element (i, j), 1 <= j <= i, in a packed lower triangle.
std::int64_t packed(std::int64_t i, std::int64_t j) { return i * (i - 1) / 2 + j - 1; }

// Pieces into which the rows of a matrix are split for the work team: row i of the packed
// triangle holds i elements, and the pieces hold about equal numbers of them.
constexpr std::int64_t kRowPieces = 64;

// Calls rows(i0, i1) for ranges of rows [i0, i1) that cover 1..n, on the work team. Each
// range writes only the packed elements of its own rows.
template <class F>
void for_row_ranges(std::int64_t n, const F& rows) {
  const std::int64_t pieces = std::min(kRowPieces, std::max<std::int64_t>(n, 1));
  io::parallel_ranges(pieces, 1, [&](std::int64_t k0, std::int64_t k1) {
    for (std::int64_t k = k0; k < k1; ++k)
      rows(io::triangle_row_boundary(n, pieces, k), io::triangle_row_boundary(n, pieces, k + 1));
  });
}

// First row (0-based, in list order) of a reduced-element list for each ordered pair of
// basis terms (bra, ket); -1 when none. The basis record's 500 columns hold at most 167
// labels, so the table stays small.
class FirstRowIndex {
 public:
  explicit FirstRowIndex(std::int64_t terms) : t_(terms), first_(terms * terms, -1) {}
  void add(std::int64_t bra, std::int64_t ket, std::int64_t row) {
    if (bra < 0 || ket < 0) return;
    std::int64_t& f = first_[bra * t_ + ket];
    if (f < 0) f = row;
  }
  // The first row with bra a and ket b, or bra b and ket a.
  std::int64_t either(std::int64_t a, std::int64_t b) const {
    const std::int64_t r1 = first_[a * t_ + b], r2 = first_[b * t_ + a];
    if (r1 < 0) return r2;
    if (r2 < 0) return r1;
    return std::min(r1, r2);
  }

 private:
  std::int64_t t_;
  std::vector<std::int64_t> first_;
};

// Element (row r, column c) of a list with 10000 rows, both 1-based.
std::int64_t list_entry(const std::int64_t* list, std::int64_t r, int c) {
  return list[(r - 1) + (c - 1) * NCFMAX];
}

// A sqrt(B/C): the root first, then the factor.
double reduced_value(std::int64_t A, std::int64_t B, std::int64_t C) {
  return static_cast<double>(A) * std::sqrt(static_cast<double>(B) / static_cast<double>(C));
}

void write_packed(const double* HPACK, std::int64_t NPACK) {
  io::write_binary_record(io::kHandOver,
                          {io::binary_item(std::span<const double>(HPACK, static_cast<std::size_t>(NPACK)))});
}

void write_integer_row(std::initializer_list<std::int64_t> fields) {
  std::string line;
  for (const std::int64_t v : fields) io::put_I(line, v, 10);
  io::write_record(io::kOutput, line);
}

void write_head_records(const SetupHead& head, std::int64_t NPACK, std::int64_t NBAS) {
  std::string title(head.TITLE.substr(0, 72));
  title.resize(72, ' ');
  const std::int64_t lqn = LQN, nconf = head.NCONF;
  io::write_binary_record(io::kHandOver,
                          {io::binary_item(lqn), io::binary_item(nconf), io::binary_text(title)});
  // Logical flags travel as 64-bit words, all bits set for true.
  std::array<std::int64_t, kNKQ> flags{};
  for (std::int64_t kq = 0; kq < kNKQ; ++kq) flags[kq] = head.KQZERO[kq] ? -1 : 0;
  io::write_binary_record(
      io::kHandOver,
      {io::binary_item(std::span<const std::complex<double>>(head.CFCOEF, kNKQ * kNPAR)),
       io::binary_item(head.CFREAL), io::binary_item(std::span<const std::int64_t>(flags)),
       io::binary_item(NPACK), io::binary_item(NBAS),
       io::binary_item(std::span<const double>(head.AXMAT, 9))});
}

// Electrostatic matrix of Ek: each row of the list sets the elements between the states of
// its two terms (one term when the indices agree) with equal J and MJ; a later row replaces
// an earlier value. Value (A/B) sqrt(C).
void build_electrostatic(int k, const BasisView& basis, const std::int64_t* IELL,
                         std::int64_t NEL, double* HPACK, bool listing) {
  if (listing) {
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput, "REDUCED MATRIX ELEMENTS FED IN AS DATA (E" + std::to_string(k) + ")");
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput, " R. M. E. = (A/B)*SQRT(C) ");
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput,
                     " SENIORITY (1) SENIORITY (2) 2L        2S        A         B        C ");
  }
  const auto at = [&](std::int64_t r, int c) {
    return IELL[(r - 1) + (c - 1) * NELMAX + (k - 1) * NELMAX * 7];
  };
  for (std::int64_t r = 1; r <= NEL; ++r) {
    const double v = (static_cast<double>(at(r, 5)) / static_cast<double>(at(r, 6))) *
                     std::sqrt(static_cast<double>(at(r, 7)));
    const std::int64_t ta = basis.find(at(r, 1), at(r, 3), at(r, 4));
    const std::int64_t tb = basis.find(at(r, 2), at(r, 3), at(r, 4));
    if (ta >= 0 && tb >= 0) {
      for (const std::int64_t i : basis.states(ta))
        for (const std::int64_t j : basis.states(tb)) {
          if (basis.j2(i) != basis.j2(j) || basis.m2(i) != basis.m2(j)) continue;
          HPACK[packed(std::max(i, j), std::min(i, j))] = v;
        }
    }
    if (listing) write_integer_row({at(r, 1), at(r, 2), at(r, 3), at(r, 4), at(r, 5), at(r, 6), at(r, 7)});
  }
}

// Spin-orbit matrix between states of equal J and MJ: SOFAC times the V(11) element of the
// first row that joins the two terms.
void build_spin_orbit(const BasisView& basis, const std::int64_t* IBAS, const std::int64_t* ISOL,
                      std::int64_t NSO, double* HPACK) {
  if (NSO <= 0) return;
  FirstRowIndex first(basis.terms());
  for (std::int64_t r = 1; r <= NSO; ++r)
    first.add(basis.find(list_entry(ISOL, r, 1), list_entry(ISOL, r, 2), list_entry(ISOL, r, 3)),
              basis.find(list_entry(ISOL, r, 4), list_entry(ISOL, r, 5), list_entry(ISOL, r, 6)),
              r - 1);
  for_row_ranges(basis.size(), [&](std::int64_t i0, std::int64_t i1) {
    for (std::int64_t i = i0; i < i1; ++i)
      for (std::int64_t j = 1; j <= i; ++j) {
        if (basis.m2(i) != basis.m2(j) || basis.j2(i) != basis.j2(j)) continue;
        const std::int64_t r = first.either(basis.term(j), basis.term(i)) + 1;
        if (r <= 0 || list_entry(ISOL, r, 8) == 0) continue;
        HPACK[packed(i, j)] = algebra::SOFAC(IBAS, j, i, XL, NBMAX) *
                              reduced_value(list_entry(ISOL, r, 7), list_entry(ISOL, r, 8),
                                            list_entry(ISOL, r, 9));
      }
  });
}

// Listing of the V(11) or U(k) list: title, formula and column titles, then the first
// `columns` columns of every row in 10-column fields.
void list_reduced_elements(std::string_view title, std::string_view column_titles,
                           const std::int64_t* list, std::int64_t rows, int columns) {
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, title);
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, " R. M. E. = A*SQRT(B/C) ");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, column_titles);
  for (std::int64_t r = 1; r <= rows; ++r) {
    std::string line;
    for (int c = 1; c <= columns; ++c) io::put_I(line, list_entry(list, r, c), 10);
    io::write_record(io::kOutput, line);
  }
}

void list_spin_orbit(const std::int64_t* ISOL, std::int64_t NSO) {
  list_reduced_elements(" REDUCED MATRIX ELEMENTS FED IN AS DATA (SPIN-ORBIT)  ",
                        " SENIORITY (1)     2L (1)    2S(1) SENIORITY (2) 2L (2)    2S (2)    A         B        C ",
                        ISOL, NSO, 9);
}

void list_crystal_field(const std::int64_t* ICFL, std::int64_t NCF) {
  list_reduced_elements(" REDUCED MATRIX ELEMENTS FED IN AS DATA (CRYSTAL-FIELD) ",
                        " SENIORITY (1)     2L (1)   2S (1) SENIORITY (2) 2L (2)    2S(2)    K         A        B         C ",
                        ICFL, NCF, 10);
}

// Index of the U(k) rows of one rank: bra term (columns 1-3), ket term (columns 4, 5 and the
// bra's 2S, column 3).
FirstRowIndex crystal_field_index(const BasisView& basis, const std::int64_t* ICFL,
                                  std::int64_t NCF, std::int64_t K) {
  FirstRowIndex first(basis.terms());
  for (std::int64_t r = 1; r <= NCF; ++r) {
    if (list_entry(ICFL, r, 7) != K) continue;
    const std::int64_t s2 = list_entry(ICFL, r, 3);
    first.add(basis.find(list_entry(ICFL, r, 1), list_entry(ICFL, r, 2), s2),
              basis.find(list_entry(ICFL, r, 4), list_entry(ICFL, r, 5), s2), r - 1);
  }
  return first;
}

// One pass of a crystal-field matrix over rows i0..i1-1: the elements whose column state's
// MJ exceeds the row state's by Q, times f, into HPACK and the rank's sum. Only the states
// of that MJ are visited as columns, in packed order; every other element of the row has
// no part in the pass.
void crystal_field_pass(const BasisView& basis, const std::int64_t* IBAS, const std::int64_t* ICFL,
                        const FirstRowIndex& first, std::int64_t K, std::int64_t Q, double f,
                        double* HPACK, double* UP, std::int64_t i0, std::int64_t i1) {
  for (std::int64_t i = i0; i < i1; ++i)
    for (const std::int64_t j : basis.states_with_m2(basis.m2(i) + 2 * Q)) {
      if (j > i) break;
      if (basis.s2(i) != basis.s2(j)) continue;
      if (std::abs(basis.j2(i) - basis.j2(j)) > 2 * K) continue;
      const std::int64_t r = first.either(basis.term(i), basis.term(j)) + 1;
      if (r <= 0 || list_entry(ICFL, r, 9) == 0) continue;
      const double v = (algebra::CFFAC(IBAS, LQN, j, i, XL, K, Q, NBMAX) * f) *
                       reduced_value(list_entry(ICFL, r, 8), list_entry(ICFL, r, 9),
                                     list_entry(ICFL, r, 10));
      HPACK[packed(i, j)] = v;
      UP[packed(i, j)] = v;
    }
}

// The crystal-field records, K = 2, 4, 6 and q = 0..K, of every component not flagged.
void build_crystal_field(const SetupHead& head, const BasisView& basis, const std::int64_t* IBAS,
                         const std::int64_t* ICFL, std::int64_t NCF, double* HPACK,
                         std::int64_t NPACK) {
  std::int64_t KQ = 1;
  for (std::int64_t K = 2; K <= 6; K += 2) {
    double* UP = up_array(static_cast<int>(K / 2 - 1));
    const FirstRowIndex first = crystal_field_index(basis, ICFL, NCF, K);
    for (std::int64_t q = 0; q <= K; ++q) {
      ++KQ;
      if (head.KQZERO[KQ - 1]) continue;
      io::parallel_zero(HPACK, NPACK);
      // The two passes of a row range write different elements (MJ differences +q and -q),
      // so each range does both.
      if (NCF > 0)
        for_row_ranges(basis.size(), [&](std::int64_t i0, std::int64_t i1) {
          crystal_field_pass(basis, IBAS, ICFL, first, K, q, 1.0, HPACK, UP, i0, i1);
          if (q > 0)
            crystal_field_pass(basis, IBAS, ICFL, first, K, -q, q % 2 == 0 ? 1.0 : -1.0, HPACK, UP,
                               i0, i1);
        });
      write_packed(HPACK, NPACK);
      if (head.CFREAL == 1 || q == 0) continue;
      // Imaginary part: the +q part (row state with the smaller MJ) changes sign.
      for_row_ranges(basis.size(), [&](std::int64_t i0, std::int64_t i1) {
        for (std::int64_t i = i0; i < i1; ++i)
          for (std::int64_t j = 1; j <= i; ++j)
            if (basis.m2(i) < basis.m2(j)) HPACK[packed(i, j)] = -HPACK[packed(i, j)];
      });
      write_packed(HPACK, NPACK);
    }
  }
}

// The hand-over file stays a memory file only where the machine's memory holds it beside
// the run's own resident storage (io::expect_scratch_size). Its size: the free-ion records
// and the crystal-field records (two for q > 0 in a complex field) of NPACK doubles, and
// the moment records, at most a few triplets of 24 bytes per state for each of the six
// components. The run keeps about a dozen NBAS x NBAS blocks of doubles resident
// (Hamiltonian, eigenvectors, the solver's work lists) and the program itself.
void place_hand_over_file(const SetupHead& head, std::int64_t NBAS, std::int64_t NPACK) {
  std::uint64_t records = LQN + 1;
  std::int64_t KQ = 1;
  for (std::int64_t K = 2; K <= 6; K += 2)
    for (std::int64_t q = 0; q <= K; ++q)
      if (!head.KQZERO[KQ++]) records += head.CFREAL != 1 && q > 0 ? 2 : 1;
  const auto n = static_cast<std::uint64_t>(NBAS);
  const std::uint64_t bytes = records * (8 * static_cast<std::uint64_t>(NPACK) + 8) + 6 * 16 * 24 * n;
  const std::uint64_t resident = 12 * 8 * n * n + (std::uint64_t{64} << 20);
  io::expect_scratch_size(io::kHandOver, bytes, resident);
}

}  // namespace

void write_hand_over(const SetupHead& head, double* HPACK, const std::int64_t* IBAS,
                     std::int64_t NBAS, const std::int64_t* ISOL, std::int64_t NSO,
                     const std::int64_t* ICFL, std::int64_t NCF, const std::int64_t* IELL,
                     std::int64_t NEL, std::int64_t* IROW, std::int64_t* JCOL, std::int64_t PRTL) {
  const std::int64_t NPACK = NBAS * (NBAS + 1) / 2;
  const bool listing = PRTL >= 2;
  const BasisView basis(IBAS, NBAS, NBMAX);
  place_hand_over_file(head, NBAS, NPACK);
  write_head_records(head, NPACK, NBAS);
  for (int k = 1; k <= LQN; ++k) {
    io::parallel_zero(HPACK, NPACK);
    build_electrostatic(k, basis, IELL, NEL, HPACK, listing);
    write_packed(HPACK, NPACK);
  }
  io::parallel_zero(HPACK, NPACK);
  build_spin_orbit(basis, IBAS, ISOL, NSO, HPACK);
  if (listing) list_spin_orbit(ISOL, NSO);
  write_packed(HPACK, NPACK);
  build_crystal_field(head, basis, IBAS, ICFL, NCF, HPACK, NPACK);
  if (listing) list_crystal_field(ICFL, NCF);
  ANGMOM(HPACK, NPMAX, IBAS, NBMAX, NBAS, IROW, NII, JCOL, NII);
}

const double* UP2() { return up_array(0); }
const double* UP4() { return up_array(1); }
const double* UP6() { return up_array(2); }

void reset_operators_state() {
  for (auto& a : up_sums) a.release();
}

}  // namespace quorvel::operators
