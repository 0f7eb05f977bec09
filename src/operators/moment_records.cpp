// The orbital and spin moment operators L and 2S (spin g-factor exactly 2) in the
// |S L J MJ> basis, as sparse triplet lists on the hand-over channel.
//
// Within one term, by the Wigner-Eckart theorem and the recoupling of a vector operator that
// acts on L (or S) alone (Edmonds 1957, 7.1.7 and 7.1.8):
//   <J M| X_q |J' M'> = (-1)^(J-M) (J 1 J' / -M q M') (-1)^(L+S+J''+1) sqrt((2J+1)(2J'+1))
//                       {J 1 J' / X Y X} sqrt(X(X+1)(2X+1)),
// X the operator's own momentum (L or S), Y the other one, J'' = J' for L and J for S. Component 1 is z (q = 0); component 2 is
// x = (X_-1 - X_+1)/sqrt(2); component 3 is -i times y, a real antisymmetric matrix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "algebra/algebra.hpp"
#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/run_stop.hpp"
#include "operators/basis_view.hpp"
#include "operators/operators.hpp"

namespace quorvel::operators {

namespace {

struct MomentOperator {
  double diagonal_weight;     // 1 for L, 2 for 2S
  double off_weight;          // 1/sqrt(2) for L, twice that for 2S
  bool spin;
};

constexpr double kOffL = 0.7071067811865476;

class MomentBuilder {
 public:
  MomentBuilder(const std::int64_t* IBAS, std::int64_t LD, std::int64_t NBAS)
      : ibas_(IBAS), ld_(LD), n_(NBAS), basis_(IBAS, NBAS, LD) {}
  std::int64_t at(std::int64_t i, int c) const { return ibas_[(i - 1) + (c - 1) * ld_]; }
  // The states of state i's term (index, 2L, 2S), in basis order.
  const std::vector<std::int64_t>& term_states(std::int64_t i) const {
    return basis_.states(basis_.term(i));
  }
  double element(const MomentOperator& op, std::int64_t i, std::int64_t j) const;
  std::int64_t size() const { return n_; }

 private:
  const std::int64_t* ibas_;
  std::int64_t ld_, n_;
  BasisView basis_;
};

// Element of component 1 (equal MJ) or 2 (MJ differing by 1) for row state i, column j.
double MomentBuilder::element(const MomentOperator& op, std::int64_t i, std::int64_t j) const {
  const std::int64_t j2i = at(i, 4), j2j = at(j, 4), m2i = at(i, 5), m2j = at(j, 5);
  const std::int64_t l2 = at(i, 2), s2 = at(i, 3);
  const double Ji = 0.5 * static_cast<double>(j2i), Jj = 0.5 * static_cast<double>(j2j);
  const double Mi = 0.5 * static_cast<double>(m2i), Mj = 0.5 * static_cast<double>(m2j);
  const double L = 0.5 * static_cast<double>(l2), S = 0.5 * static_cast<double>(s2);
  const double d = m2i == m2j ? op.diagonal_weight : m2i > m2j ? -op.off_weight : op.off_weight;
  const double t3 = algebra::THREEJ(Ji, 1.0, Jj, -Mi, Mi - Mj, Mj);
  const double t6 = op.spin ? algebra::SIXJ(Ji, 1.0, Jj, S, L, S) : algebra::SIXJ(Ji, 1.0, Jj, L, S, L);
  const double X = op.spin ? S : L;
  const double R = std::sqrt(X * (X + 1.0) * (2.0 * X + 1.0));
  const std::int64_t e = op.spin ? j2i - m2i + l2 + s2 + j2i + 2 : j2i - m2i + l2 + s2 + j2j + 2;
  const double sigma = e % 4 == 0 ? 1.0 : -1.0;
  return ((((t3 * d) * sigma) * t6) * std::sqrt((2.0 * Ji + 1.0) * (2.0 * Jj + 1.0))) * R;
}

struct Capacities {
  std::int64_t nhp, nii, njj;
  std::int64_t store() const { return std::min({nhp, nii, njj}); }
};

struct TripletCount {
  std::int64_t all = 0, diagonal = 0;
};

// The non-zero elements of the lower triangle in packed order (row by row), as triplets at
// the front of IROW, JCOL and HPACK. Only pairs of one term with |2MJ difference| = dm2 can
// be non-zero, so a row visits only its own term's states as columns. Triplets beyond the
// capacities are counted, not stored.
TripletCount gather_triplets(const MomentBuilder& b, const MomentOperator& op, std::int64_t dm2,
                             double* HPACK, std::int64_t* IROW, std::int64_t* JCOL,
                             const Capacities& cap) {
  TripletCount count;
  std::int64_t& n = count.all;
  for (std::int64_t i = 1; i <= b.size(); ++i)
    for (const std::int64_t j : b.term_states(i)) {
      if (j > i) break;
      if (std::abs(b.at(i, 5) - b.at(j, 5)) != dm2) continue;
      const double v = b.element(op, i, j);
      if (v == 0.0) continue;
      if (n < cap.store()) {
        IROW[n] = i;
        JCOL[n] = j;
        HPACK[n] = v;
      }
      ++n;
      if (i == j) ++count.diagonal;
    }
  return count;
}

// Component 1: the diagonal triplets move to the front, each exchanged whole with the
// triplet at the front position.
void diagonal_to_front(double* HPACK, std::int64_t* IROW, std::int64_t* JCOL, std::int64_t NTRIP) {
  std::int64_t f = 0;
  for (std::int64_t t = 0; t < NTRIP; ++t) {
    if (IROW[t] != JCOL[t]) continue;
    std::swap(IROW[t], IROW[f]);
    std::swap(JCOL[t], JCOL[f]);
    std::swap(HPACK[t], HPACK[f]);
    ++f;
  }
}

void write_group(std::int64_t NDIAG, std::int64_t NTRIP, const double* HPACK,
                 const std::int64_t* IROW, const std::int64_t* JCOL, const Capacities& cap) {
  const std::int64_t IFIRST = NDIAG + 1;
  io::write_binary_record(io::kHandOver,
                          {io::binary_item(NDIAG), io::binary_item(IFIRST), io::binary_item(NTRIP)});
  if (NTRIP > cap.store()) {
    std::string line = "  NII=";
    io::put_I(line, cap.nii, 4);
    line += "  NJJ=";
    io::put_I(line, cap.njj, 4);
    line += " LESS THAN NDD2=";
    io::put_I(line, NTRIP, 4);
    io::write_record(io::kOutput, line);
    io::word_stop("NDD2");
  }
  const auto n = static_cast<std::size_t>(NTRIP);
  io::write_binary_record(io::kHandOver, {io::binary_item(std::span<const std::int64_t>(IROW, n))});
  io::write_binary_record(io::kHandOver, {io::binary_item(std::span<const std::int64_t>(JCOL, n))});
  io::write_binary_record(io::kHandOver, {io::binary_item(std::span<const double>(HPACK, n))});
}

}  // namespace

void ANGMOM(double* HPACK, std::int64_t NHP, const std::int64_t* IBAS, std::int64_t LD,
            std::int64_t NBAS, std::int64_t* IROW, std::int64_t NII, std::int64_t* JCOL,
            std::int64_t NJJ) {
  const MomentBuilder builder(IBAS, LD, NBAS);
  const Capacities cap{NHP, NII, NJJ};
  const MomentOperator ops[2] = {{1.0, kOffL, false}, {2.0, kOffL + kOffL, true}};
  for (const MomentOperator& op : ops) {
    // z component: equal MJ, diagonal triplets first.
    const TripletCount z = gather_triplets(builder, op, 0, HPACK, IROW, JCOL, cap);
    if (z.all <= cap.store()) diagonal_to_front(HPACK, IROW, JCOL, z.all);
    write_group(z.diagonal, z.all, HPACK, IROW, JCOL, cap);
    // x component: MJ differing by 1.
    const std::int64_t NTRIP = gather_triplets(builder, op, 2, HPACK, IROW, JCOL, cap).all;
    write_group(0, NTRIP, HPACK, IROW, JCOL, cap);
    // -i y: the x list with the sign changed where the row state has the larger MJ.
    for (std::int64_t t = 0; t < NTRIP; ++t)
      if (builder.at(IROW[t], 5) > builder.at(JCOL[t], 5)) HPACK[t] = -HPACK[t];
    write_group(0, NTRIP, HPACK, IROW, JCOL, cap);
  }
}

}  // namespace quorvel::operators
