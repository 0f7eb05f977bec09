// Inside the symmetry folder only: the point-group numbers by name and the double groups of
// their rotation (or isomorphic proper) groups, with their characters.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace quorvel::symmetry::detail {

// Point-group numbers NPGRP.
enum PointGroup : std::int64_t {
  kC1 = 1, kCi, kC2, kCs, kC2h, kD2, kC2v, kD2h, kC4, kS4, kC4h, kD4, kC4v, kD2d, kD4h, kC3,
  kC3i, kD3, kC3v, kD3d, kC6, kC3h, kC6h, kD6, kC6v, kD3h, kD6h, kT, kTh, kO, kTd, kOh
};

// A double group given by its classes and characters. Class c has `class_size[c]` elements,
// each an SU(2) rotation by the angle `class_omega[c]` (0 to 4 pi; the character of the
// spin-j representation is sin((2j+1) omega/2) / sin(omega/2)). chars[m-1][c] is the
// character of representation Gm (Koster's numbering) on class c.
struct DoubleGroup {
  std::vector<int> class_size;
  std::vector<double> class_omega;
  std::vector<std::vector<std::complex<double>>> chars;
  int order() const;
  int count() const { return static_cast<int>(chars.size()); }
};

// The double group whose representations number those of point group g (1..32): the
// rotation group itself for the proper groups, the isomorphic proper group for Cs, C2v, S4,
// C4v, D2d, C3v, C3h, C6v, D3h, Td, and the rotation subgroup for the groups with inversion
// (their representations are those of the subgroup, even (+) or odd (-) under inversion).
const DoubleGroup& proper_double_group(std::int64_t g);

// Character of the spin-j representation (two_j = 2j) on an SU(2) rotation by omega.
double spin_character(int two_j, double omega);

// How often representation m (0-based) of d occurs in the spin-j representation.
int spin_multiplicity(const DoubleGroup& d, int two_j, int m);

}  // namespace quorvel::symmetry::detail
