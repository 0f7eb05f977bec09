// Angular-overlap model (Schaeffer and Joergensen 1965) for f orbitals: every ligand adds
// e(sigma), e(pi x) and e(pi y) times products of the orbitals' overlap factors, and the
// resulting one-electron matrix is expanded in normalised spherical harmonics Y(K,Q).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "setup/angular_overlap.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup {

namespace {

// Square roots in the overlap factors, as doubles.
constexpr double kSqrt3_8 = 0.6123724356957945;
constexpr double kSqrt15_2 = 1.9364916731037085;  // sqrt(15)/2
constexpr double kSqrt15 = 3.872983346207417;
// Serves twice: as the normalisation of orbitals 6 and 7, and as sqrt(15)/2 divided by sqrt(6) in
// the pi factor of orbital 4.
constexpr double kSqrt5_8 = 0.7905694150420949;
// Only the pi factors use this and kSqrt15_16: sqrt(5/2) is sqrt(15) over sqrt(6), and sqrt(15/16)
// is 3 sqrt(5/8) over sqrt(6), the 3 coming from differentiating x(x^2-3y^2).
constexpr double kSqrt5_2 = 1.5811388300841898;
constexpr double kSqrt15_16 = 0.9682458365518543;

// One quarter of the value 12.56636 that stands for 4 pi in the crystal-field coupling
// factor; the coefficient table is expressed in it so that the two agree.
constexpr double PI0 = 3.14159;

// One non-zero entry of XMAT: sign x sqrt(num/den x PI0), times i when imaginary.
struct XmatEntry {
  // kq is the component number 1 to 16; i <= j are the two orbitals, turned into a pair number by
  // orbital_pair; sign is +1 or -1.
  int kq, i, j, sign;
  bool imaginary;
  // num/den is the squared magnitude before PI0 enters: the first entry, 4/49, gives sqrt(4/49 x
  // 3.14159) = 0.5064.
  int num, den;
};

// The orbitals are (1) z(5z^2-3r^2)/2, (2,3) sqrt(3/8) x|y (5z^2-r^2), (4) sqrt(15)/2
// z(x^2-y^2), (5) sqrt(15) xyz, (6) sqrt(5/8) x(x^2-3y^2), (7) sqrt(5/8) y(3x^2-y^2); the
// entries are <i|...|j> projections onto Y(K,Q) with Condon-Shortley phases, an off-diagonal
// pair counting both (i,j) and (j,i).
constexpr XmatEntry kXmat[] = {
    {1, 1, 1, +1, false, 4, 49}, {1, 2, 2, +1, false, 4, 49}, {1, 3, 3, +1, false, 4, 49},
    {1, 4, 4, +1, false, 4, 49}, {1, 5, 5, +1, false, 4, 49}, {1, 6, 6, +1, false, 4, 49},
    {1, 7, 7, +1, false, 4, 49},
    {2, 1, 1, +1, false, 20, 49}, {2, 2, 2, +1, false, 45, 196}, {2, 3, 3, +1, false, 45, 196},
    {2, 6, 6, -1, false, 125, 196}, {2, 7, 7, -1, false, 125, 196},
    {3, 1, 2, -1, false, 5, 49}, {3, 1, 3, +1, true, 5, 49}, {3, 2, 4, -1, false, 75, 196},
    {3, 3, 4, -1, true, 75, 196}, {3, 2, 5, +1, true, 75, 196}, {3, 3, 5, -1, false, 75, 196},
    {3, 4, 6, -1, false, 125, 196}, {3, 5, 6, -1, true, 125, 196},
    {3, 4, 7, +1, true, 125, 196}, {3, 5, 7, -1, false, 125, 196},
    {4, 2, 2, +1, false, 15, 98}, {4, 2, 3, -1, true, 30, 49}, {4, 3, 3, -1, false, 15, 98},
    {4, 1, 4, -1, false, 50, 49}, {4, 1, 5, +1, true, 50, 49}, {4, 2, 6, -1, false, 25, 98},
    {4, 3, 6, -1, true, 25, 98}, {4, 2, 7, +1, true, 25, 98}, {4, 3, 7, -1, false, 25, 98},
    {5, 1, 1, +1, false, 36, 49}, {5, 2, 2, +1, false, 1, 49}, {5, 3, 3, +1, false, 1, 49},
    {5, 4, 4, -1, false, 1, 1}, {5, 5, 5, -1, false, 1, 1}, {5, 6, 6, +1, false, 9, 49},
    {5, 7, 7, +1, false, 9, 49},
    {6, 1, 2, -1, false, 30, 49}, {6, 1, 3, +1, true, 30, 49}, {6, 2, 4, -1, false, 32, 49},
    {6, 3, 4, -1, true, 32, 49}, {6, 2, 5, +1, true, 32, 49}, {6, 3, 5, -1, false, 32, 49},
    {6, 4, 6, +1, false, 30, 49}, {6, 5, 6, +1, true, 30, 49}, {6, 4, 7, -1, true, 30, 49},
    {6, 5, 7, +1, false, 30, 49},
    {7, 2, 2, +1, false, 10, 49}, {7, 2, 3, -1, true, 40, 49}, {7, 3, 3, -1, false, 10, 49},
    {7, 1, 4, -1, false, 6, 49}, {7, 1, 5, +1, true, 6, 49}, {7, 2, 6, +1, false, 54, 49},
    {7, 3, 6, +1, true, 54, 49}, {7, 2, 7, -1, true, 54, 49}, {7, 3, 7, +1, false, 54, 49},
    {8, 2, 4, -1, false, 2, 7}, {8, 3, 4, +1, true, 2, 7}, {8, 2, 5, +1, true, 2, 7},
    {8, 3, 5, +1, false, 2, 7}, {8, 1, 6, +1, false, 18, 7}, {8, 1, 7, -1, true, 18, 7},
    {9, 4, 4, +1, false, 5, 14}, {9, 4, 5, -1, true, 10, 7}, {9, 5, 5, -1, false, 5, 14},
    {9, 2, 6, -1, false, 6, 7}, {9, 3, 6, +1, true, 6, 7}, {9, 2, 7, +1, true, 6, 7},
    {9, 3, 7, +1, false, 6, 7},
    {10, 1, 1, +1, false, 52, 49}, {10, 2, 2, -1, false, 117, 196},
    {10, 3, 3, -1, false, 117, 196}, {10, 4, 4, +1, false, 117, 1225},
    {10, 5, 5, +1, false, 117, 1225}, {10, 6, 6, -1, false, 13, 4900},
    {10, 7, 7, -1, false, 13, 4900},
    {11, 1, 2, -1, false, 13, 7}, {11, 1, 3, +1, true, 13, 7}, {11, 2, 4, +1, false, 39, 140},
    {11, 3, 4, +1, true, 39, 140}, {11, 2, 5, -1, true, 39, 140},
    {11, 3, 5, +1, false, 39, 140}, {11, 4, 6, -1, false, 13, 700},
    {11, 5, 6, -1, true, 13, 700}, {11, 4, 7, +1, true, 13, 700},
    {11, 5, 7, -1, false, 13, 700},
    {12, 2, 2, +1, false, 39, 140}, {12, 2, 3, -1, true, 39, 35}, {12, 3, 3, -1, false, 39, 140},
    {12, 1, 4, +1, false, 208, 175}, {12, 1, 5, -1, true, 208, 175},
    {12, 2, 6, -1, false, 13, 175}, {12, 3, 6, -1, true, 13, 175},
    {12, 2, 7, +1, true, 13, 175}, {12, 3, 7, -1, false, 13, 175},
    {13, 2, 4, -1, false, 351, 350}, {13, 3, 4, +1, true, 351, 350},
    {13, 2, 5, +1, true, 351, 350}, {13, 3, 5, +1, false, 351, 350},
    {13, 1, 6, -1, false, 78, 175}, {13, 1, 7, +1, true, 78, 175},
    {14, 4, 4, +1, false, 117, 350}, {14, 4, 5, -1, true, 234, 175},
    {14, 5, 5, -1, false, 117, 350}, {14, 2, 6, +1, false, 39, 70},
    {14, 3, 6, -1, true, 39, 70}, {14, 2, 7, -1, true, 39, 70}, {14, 3, 7, -1, false, 39, 70},
    {15, 4, 6, -1, false, 429, 350}, {15, 5, 6, +1, true, 429, 350},
    {15, 4, 7, +1, true, 429, 350}, {15, 5, 7, +1, false, 429, 350},
    {16, 6, 6, +1, false, 429, 700}, {16, 6, 7, -1, true, 429, 175},
    {16, 7, 7, -1, false, 429, 700},
};

using XmatTable = std::array<std::complex<double>, 16 * kPairs>;  // XMAT(KQ,p), KQ fastest

// Slots with no entry stay zero. Entry {3, 1, 3, ...} lands in pair orbital_pair(1,3) = 4, slot
// (3-1) + 16 x 3 = 50; a slot listed twice keeps the later value.
XmatTable build_xmat() {
  XmatTable x{};
  for (const XmatEntry& e : kXmat) {
    const double v =
        e.sign * std::sqrt(static_cast<double>(e.num) / static_cast<double>(e.den) * PI0);
    x[(e.kq - 1) + 16 * (orbital_pair(e.i, e.j) - 1)] =
        e.imaginary ? std::complex<double>(0.0, v) : std::complex<double>(v, 0.0);
  }
  return x;
}

// Built on the first call only; the language runs a function-local static's initialiser once, also
// when first calls overlap.
const XmatTable& xmat_table() {
  static const XmatTable table = build_xmat();
  return table;
}

// One row per orbital pair 1 to 28, holding only the columns of types 1 to NTYP in the 28 x 30
// view where column c = kind + 3(type-1).
void write_elem_listing(const double* ELEM, std::int64_t NTYP) {
  static const io::Format row("(1X,9F10.4)");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "ELEM MATRIX");
  io::write_record(io::kOutput, "");
  std::vector<io::Value> items;
  for (int p = 1; p <= kPairs; ++p) {
    items.clear();
    for (std::int64_t c = 1; c <= 3 * NTYP; ++c) items.emplace_back(ELEM[(p - 1) + kPairs * (c - 1)]);
    io::write_formatted(io::kOutput, row, items);
  }
}

// One row per crystal-field component; each coefficient of types 1 to NTYP takes two fields, real
// part first, then imaginary.
void write_cfcoef_listing(const std::complex<double>* CFCOEF, std::int64_t NTYP) {
  static const io::Format row("(9(2X,F8.3,F8.3))");
  for (int i = 0; i < 3; ++i) io::write_record(io::kOutput, "");
  io::write_list(io::kOutput, {"CE MATRIX"});
  io::write_record(io::kOutput, "");
  std::vector<io::Value> items;
  for (int kq = 1; kq <= NKQ; ++kq) {
    items.clear();
    for (std::int64_t c = 1; c <= 3 * NTYP; ++c) {
      const std::complex<double> v = CFCOEF[(kq - 1) + NKQ * (c - 1)];
      items.emplace_back(v.real());
      items.emplace_back(v.imag());
    }
    io::write_formatted(io::kOutput, row, items);
  }
}

// Printed transposed to the storage: one row per orbital pair, each component as its real then
// imaginary part, read through xmat.
void write_xmat_listing() {
  static const io::Format row("(16(1X,F6.3))");
  io::write_record(io::kOutput, "1");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "     X-MATRIX");
  io::write_record(io::kOutput, "");
  std::vector<io::Value> items;
  for (int p = 1; p <= kPairs; ++p) {
    items.clear();
    for (int kq = 1; kq <= NKQ; ++kq) {
      items.emplace_back(xmat(kq, p).real());
      items.emplace_back(xmat(kq, p).imag());
    }
    io::write_formatted(io::kOutput, row, items);
  }
}

// CFREAL 1 is the real case; any other value, such as the 2 set by flag_components, prints the
// complex line.
void write_reality_line(std::int64_t CFREAL) {
  if (CFREAL == 1) {
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput, "");
    io::write_list(io::kOutput, {"C-F POTENTIAL COEFFICENTS ARE REAL"});
  } else {
    io::write_record(io::kOutput, "");
    io::write_list(io::kOutput, {"C-F POTENTIAL COEFFICIENTS ARE COMPLEX"});
  }
  io::write_record(io::kOutput, "");
}

}  // namespace

void angular_overlap_factors(const double* DCOS, double* F) {
  const auto dc = [DCOS](int i, int j) { return DCOS[(i - 1) + 3 * (j - 1)]; };
  // l, m, n are the ligand's z axis (column 3 of DCOS) in metal coordinates; as a unit vector it
  // makes r^2 = 1, so 5z^2-3r^2 becomes 5n^2-3.
  const double l = dc(1, 3), m = dc(2, 3), n = dc(3, 3);
  // Example: a ligand on the metal z axis has (l, m, n) = (0, 0, 1), giving F = 1 for orbital 1
  // and 0 for the other six sigma factors.
  F[0] = n * (5.0 * n * n - 3.0) / 2.0;
  F[1] = kSqrt3_8 * l * (5.0 * n * n - 1.0);
  F[2] = kSqrt3_8 * m * (5.0 * n * n - 1.0);
  F[3] = kSqrt15_2 * n * (l * l - m * m);
  F[4] = kSqrt15 * l * m * n;
  F[5] = kSqrt5_8 * l * (l * l - 3.0 * m * m);
  F[6] = kSqrt5_8 * m * (3.0 * l * l - m * m);
  // Each pi factor is the gradient of the orbital polynomial at (l, m, n) dotted with (a, b, c),
  // then divided by sqrt(6); for orbital 1 that is 3c(5n^2-1)/2 / sqrt(6) = sqrt(3/8) c (5n^2-1).
  for (int s = 2; s <= 3; ++s) {
    // Components of the ligand's x (s = 2) or y (s = 3) axis along the metal axes.
    const double a = dc(1, s - 1), b = dc(2, s - 1), c = dc(3, s - 1);
    double* P = F + kOrbitals * (s - 1);
    P[0] = kSqrt3_8 * (5.0 * n * n - 1.0) * c;
    // For a ligand on the z axis with its x axis along metal x, (a, b, c) = (1, 0, 0) and n = 1,
    // so P[1] = 4/4 = 1 and every other pi x factor is 0.
    P[1] = 5.0 / 2.0 * n * l * c + (5.0 * n * n - 1.0) * a / 4.0;
    P[2] = 5.0 / 2.0 * n * m * c + (5.0 * n * n - 1.0) * b / 4.0;
    P[3] = kSqrt5_8 * (c * (l * l - m * m) + 2.0 * n * (l * a - m * b));
    P[4] = kSqrt5_2 * (n * (m * a + l * b) + c * l * m);
    P[5] = kSqrt15_16 * (a * (l * l - m * m) - 2.0 * l * m * b);
    P[6] = kSqrt15_16 * (2.0 * l * m * a + b * (l * l - m * m));
  }
}

// Adds without clearing, so ELEM must start at zero for a sum over ligands; only pairs i <= j are
// filled. type must be 1 to 10 to stay inside the table; type 2, pi y starts at ELEM[28 x 5] =
// ELEM[140].
void add_ligand_to_elem(const double* F, double weight, std::int64_t type, double* ELEM) {
  for (int s = 1; s <= kKinds; ++s) {
    const double* f = F + kOrbitals * (s - 1);
    double* column = ELEM + kPairs * ((s - 1) + kKinds * (type - 1));
    for (int j = 1; j <= kOrbitals; ++j)
      for (int i = 1; i <= j; ++i) column[orbital_pair(i, j) - 1] += weight * f[i - 1] * f[j - 1];
  }
}

// No range check: KQ 1 to 16 and p 1 to 28 keep the index inside the 448-slot table.
std::complex<double> xmat(int KQ, int p) { return xmat_table()[(KQ - 1) + 16 * (p - 1)]; }

void flag_components(const std::complex<double>* CFCOEF, bool* KQZERO, std::int64_t& CFREAL) {
  // Reset first, so the flag reflects only this CFCOEF; a single large imaginary part anywhere
  // sets 2 and nothing sets it back.
  CFREAL = 1;
  for (int kq = 1; kq <= NKQ; ++kq) {
    bool zero = true;
    for (int c = 1; c <= NLPAR; ++c) {
      const std::complex<double> v = CFCOEF[(kq - 1) + NKQ * (c - 1)];
      // Example: (2e-4, 5e-5) still counts as zero and keeps CFREAL; (0, 2e-4) clears the
      // component's zero flag and sets CFREAL to 2.
      if (std::abs(v.imag()) > 1.0e-4 || std::abs(v.real()) > 1.0e-3) zero = false;
      if (std::abs(v.imag()) > 1.0e-4) CFREAL = 2;
    }
    KQZERO[kq - 1] = zero;
  }
}

void form_crystal_field_head(const double* ELEM, std::int64_t NTYP, std::int64_t PRTL,
                             std::complex<double>* CFCOEF, std::int64_t& CFREAL, bool* KQZERO) {
  if (PRTL >= 2) write_elem_listing(ELEM, NTYP);
  // CFCOEF(KQ, c) = sum over the 28 pairs of XMAT(KQ, p) ELEM(p, c); ELEM is real, so the real and
  // imaginary parts accumulate separately. All NLPAR columns are formed, not only those of the
  // NTYP types.
  for (int c = 1; c <= NLPAR; ++c)
    for (int kq = 1; kq <= NKQ; ++kq) {
      double re = 0.0, im = 0.0;
      for (int p = 1; p <= kPairs; ++p) {
        const std::complex<double> x = xmat(kq, p);
        const double e = ELEM[(p - 1) + kPairs * (c - 1)];
        re += x.real() * e;
        im += x.imag() * e;
      }
      CFCOEF[(kq - 1) + NKQ * (c - 1)] = {re, im};
    }
  // The flags read the finished CFCOEF, so they must follow the product, and the reality line
  // after them reports this result.
  flag_components(CFCOEF, KQZERO, CFREAL);
  if (PRTL >= 2) {
    write_cfcoef_listing(CFCOEF, NTYP);
    write_xmat_listing();
    write_reality_line(CFREAL);
  }
}

}  // namespace quorvel::setup
