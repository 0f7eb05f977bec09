// Characters of the double groups of the eleven proper point groups C1, C2, C3, C4, C6, D2,
// D3, D4, D6, T and O, with Koster's numbering of the representations (Koster, Dimmock,
// Wheeler and Statz 1963). The cyclic groups are generated from the residues of MJ; the
// dihedral and cubic groups are given class by class. Barred classes (the element times the
// rotation by 2 pi) are listed separately where the double-valued characters tell them apart.
#include <cmath>
#include <numbers>

#include "symmetry/point_groups.hpp"

namespace quorvel::symmetry::detail {
namespace {

using C = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// The double group of C_n: the 2n rotations by 2 pi k / n (k = 0 .. 2n-1) about z, each its
// own class. A representation is named by 2m, the doubled residue of MJ of its states; its
// character on the rotation by omega is exp(-i m omega).
DoubleGroup cyclic_group(int n, std::vector<int> two_m) {
  DoubleGroup g;
  for (int k = 0; k < 2 * n; ++k) {
    g.class_size.push_back(1);
    g.class_omega.push_back(2.0 * kPi * k / n);
  }
  for (int tm : two_m) {
    std::vector<C> row;
    for (double omega : g.class_omega) row.push_back(std::polar(1.0, -0.5 * tm * omega));
    g.chars.push_back(row);
  }
  return g;
}

DoubleGroup make_d2() {
  // E, Ebar, C2z (with its bar), C2x, C2y. G2 and G4 are odd under C2z (odd MJ).
  return {{1, 1, 2, 2, 2},
          {0, 2 * kPi, kPi, kPi, kPi},
          {{1, 1, 1, 1, 1},
           {1, 1, -1, 1, -1},
           {1, 1, 1, -1, -1},
           {1, 1, -1, -1, 1},
           {2, -2, 0, 0, 0}}};
}

DoubleGroup make_d3() {
  // E, Ebar, 2C3, 2C3bar, 3C2', 3C2'bar. G5, G6: the pair of one-dimensional double-valued
  // representations carrying MJ = +-3/2, complex conjugates of each other.
  const C i(0, 1);
  return {{1, 1, 2, 2, 3, 3},
          {0, 2 * kPi, 2 * kPi / 3, 4 * kPi / 3, kPi, 3 * kPi},
          {{1, 1, 1, 1, 1, 1},
           {1, 1, 1, 1, -1, -1},
           {2, 2, -1, -1, 0, 0},
           {2, -2, 1, -1, 0, 0},
           {1, -1, -1, 1, i, -i},
           {1, -1, -1, 1, -i, i}}};
}

DoubleGroup make_d4() {
  // E, Ebar, C2 (= C4^2, with bar), 2C4, 2C4bar, 4C2', 4C2''.
  const double r2 = std::sqrt(2.0);
  return {{1, 1, 2, 2, 2, 4, 4},
          {0, 2 * kPi, kPi, kPi / 2, 3 * kPi / 2, kPi, kPi},
          {{1, 1, 1, 1, 1, 1, 1},
           {1, 1, 1, 1, 1, -1, -1},
           {1, 1, 1, -1, -1, 1, -1},
           {1, 1, 1, -1, -1, -1, 1},
           {2, 2, -2, 0, 0, 0, 0},
           {2, -2, 0, r2, -r2, 0, 0},
           {2, -2, 0, -r2, r2, 0, 0}}};
}

DoubleGroup make_d6() {
  // E, Ebar, C2 (= C6^3, with bar), 2C3, 2C3bar, 2C6, 2C6bar, 6C2', 6C2''.
  const double r3 = std::sqrt(3.0);
  return {{1, 1, 2, 2, 2, 2, 2, 6, 6},
          {0, 2 * kPi, kPi, 2 * kPi / 3, 4 * kPi / 3, kPi / 3, 5 * kPi / 3, kPi, kPi},
          {{1, 1, 1, 1, 1, 1, 1, 1, 1},
           {1, 1, 1, 1, 1, 1, 1, -1, -1},
           {1, 1, -1, 1, 1, -1, -1, 1, -1},
           {1, 1, -1, 1, 1, -1, -1, -1, 1},
           {2, 2, -2, -1, -1, 1, 1, 0, 0},
           {2, 2, 2, -1, -1, -1, -1, 0, 0},
           {2, -2, 0, 1, -1, r3, -r3, 0, 0},
           {2, -2, 0, 1, -1, -r3, r3, 0, 0},
           {2, -2, 0, -2, 2, 0, 0, 0, 0}}};
}

DoubleGroup make_t() {
  // E, Ebar, 6C2 (with bars), 4C3, 4C3bar, 4C3^2, 4C3^2bar. G2, G3 together form E;
  // G6 = G2 x G5 and G7 = G3 x G5.
  const C e = std::polar(1.0, 2 * kPi / 3);
  const C e2 = e * e;
  return {{1, 1, 6, 4, 4, 4, 4},
          {0, 2 * kPi, kPi, 2 * kPi / 3, 4 * kPi / 3, 4 * kPi / 3, 2 * kPi / 3},
          {{1, 1, 1, 1, 1, 1, 1},
           {1, 1, 1, e, e, e2, e2},
           {1, 1, 1, e2, e2, e, e},
           {3, 3, -1, 0, 0, 0, 0},
           {2, -2, 0, 1, -1, -1, 1},
           {2, -2, 0, e, -e, -e2, e2},
           {2, -2, 0, e2, -e2, -e, e}}};
}

DoubleGroup make_o() {
  // E, Ebar, 8C3, 8C3bar, 6C4^2 (with bars), 6C4, 6C4bar, 12C2' (with bars).
  const double r2 = std::sqrt(2.0);
  return {{1, 1, 8, 8, 6, 6, 6, 12},
          {0, 2 * kPi, 2 * kPi / 3, 4 * kPi / 3, kPi, kPi / 2, 3 * kPi / 2, kPi},
          {{1, 1, 1, 1, 1, 1, 1, 1},
           {1, 1, 1, 1, 1, -1, -1, -1},
           {2, 2, -1, -1, 2, 0, 0, 0},
           {3, 3, 0, 0, -1, 1, 1, -1},
           {3, 3, 0, 0, -1, -1, -1, 1},
           {2, -2, 1, -1, 0, r2, -r2, 0},
           {2, -2, 1, -1, 0, -r2, r2, 0},
           {4, -4, -1, 1, 0, 0, 0, 0}}};
}

}  // namespace

int DoubleGroup::order() const {
  int h = 0;
  for (int s : class_size) h += s;
  return h;
}

double spin_character(int two_j, double omega) {
  const double half = std::sin(0.5 * omega);
  if (std::abs(half) < 1e-12) {
    // omega = 0 or 2 pi: the identity or the rotation by 2 pi (-1 on half-integer j).
    const double sign = (std::cos(0.5 * omega) < 0 && two_j % 2 != 0) ? -1.0 : 1.0;
    return sign * (two_j + 1);
  }
  return std::sin(0.5 * (two_j + 1) * omega) / half;
}

int spin_multiplicity(const DoubleGroup& d, int two_j, int m) {
  double sum = 0;
  for (std::size_t c = 0; c < d.class_size.size(); ++c)
    sum += d.class_size[c] * spin_character(two_j, d.class_omega[c]) * std::conj(d.chars[m][c]).real();
  return static_cast<int>(std::lround(sum / d.order()));
}

const DoubleGroup& proper_double_group(std::int64_t g) {
  static const DoubleGroup c1 = cyclic_group(1, {0, 1});
  static const DoubleGroup c2 = cyclic_group(2, {0, 2, 1, -1});
  static const DoubleGroup c4 = cyclic_group(4, {0, 4, 2, -2, 1, -1, -3, 3});
  static const DoubleGroup c3 = cyclic_group(3, {0, 2, -2, 1, -1, 3});
  static const DoubleGroup c6 = cyclic_group(6, {0, -4, 4, 6, 2, -2, 1, -1, -5, 5, -3, 3});
  static const DoubleGroup d2 = make_d2();
  static const DoubleGroup d3 = make_d3();
  static const DoubleGroup d4 = make_d4();
  static const DoubleGroup d6 = make_d6();
  static const DoubleGroup t = make_t();
  static const DoubleGroup o = make_o();
  switch (g) {
    case kC1: case kCi: return c1;
    case kC2: case kCs: case kC2h: return c2;
    case kD2: case kC2v: case kD2h: return d2;
    case kC4: case kS4: case kC4h: return c4;
    case kD4: case kC4v: case kD2d: case kD4h: return d4;
    case kC3: case kC3i: return c3;
    case kD3: case kC3v: case kD3d: return d3;
    case kC6: case kC3h: case kC6h: return c6;
    case kD6: case kC6v: case kD3h: case kD6h: return d6;
    case kT: case kTh: return t;
    default: return o;
  }
}

}  // namespace quorvel::symmetry::detail
