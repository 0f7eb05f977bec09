// Labels of the six axial groups with inversion, D2h, C4h, D4h, C3i, C6h and D6h, by short
// decision lists on the dominant state, its partner and |J, 0> coefficients and the size of
// the degenerate set. Integer J goes with an even number of f electrons and even parity ("+"),
// half-integer J with odd parity ("-"). Cases are tried in order; the first that holds decides.
// A rotation by 2 pi / n about the main axis multiplies |J, MJ> by exp(-2 pi i MJ / n), so the
// representation of a state follows from 2MJ modulo 2n; every list of |2MJ| below holds all
// the values of its residues up to 25, the largest 2J of f7.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "symmetry/labelling_frame.hpp"
#include "symmetry/point_groups.hpp"

namespace quorvel::symmetry::detail {
namespace {

bool among(std::int64_t v, std::initializer_list<std::int64_t> values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// Does |2MJ| = m lie in one of the residues modulo the period (2MJ runs up to 25)?
bool residue_among(std::int64_t m, std::int64_t period,
                   std::initializer_list<std::int64_t> residues) {
  return among(m % period, residues);
}

void label_d2h(const Level& level) {
  if (level.odd()) return level.write_pair("G5-", "G5-");
  const bool even = level.j_even();
  const std::int64_t m = level.abs_two_mj();
  if (level.zero_present()) return level.write(even ? "G1+" : "G3+");
  if (m != 0 && residue_among(m, 4, {0})) return level.write(even ? "G3+" : "G1+");
  if (residue_among(m, 4, {2})) {
    if (level.symmetric()) return level.write(even ? "G2+" : "G4+");
    if (level.antisymmetric()) return level.write(even ? "G4+" : "G2+");
    return;  // neither combination: unlabelled, no message
  }
  level.warn();
}

// A nondegenerate level of integer J in C4h is G1+ (MJ = 0 mod 4) or G2+ (MJ = 2 mod 4).
// |J, 0> marks G1+, but a G1+ level need not hold it (in a tetragonal field (|J,4> - |J,-4>)
// has no |J, 0> weight), so a dominant MJ = 0 mod 4 names G1+ as well.
bool c4h_totally_symmetric(const Level& level) {
  return level.zero_present() || level.abs_two_mj() % 8 == 0;
}

void label_c4h(const Level& level) {
  if (!level.odd()) {
    if (level.degeneracy() == 1) return level.write(c4h_totally_symmetric(level) ? "G1+" : "G2+");
    if (level.degeneracy() == 2) return level.write_pair("G3+", "G4+");
    level.stop(kWrongSymmetry);
  }
  const std::int64_t m = level.abs_two_mj();
  if (residue_among(m, 8, {1, 7})) return level.write_pair("G5-", "G6-");
  if (residue_among(m, 8, {3, 5})) return level.write_pair("G8-", "G7-");
  level.stop(kWrongSymmetry);
}

void label_d4h(const Level& level) {
  const std::int64_t m = level.abs_two_mj();
  if (level.odd()) {
    if (residue_among(m, 8, {1, 7})) return level.write_pair("G6-", "G6-");
    return level.write_pair("G7-", "G7-");
  }
  const bool even = level.j_even();
  if (level.zero_present()) return level.write(even ? "G1+" : "G2+");
  if (std::abs(level.coefficient_of(4)) > kDegTol) return level.write(even ? "G2+" : "G1+");
  if (residue_among(m, 8, {4})) {
    const bool b1 = level.symmetric() == even;
    return level.write(b1 ? "G3+" : "G4+");
  }
  if (level.degeneracy() == 2) return level.write_pair("G5+", "G5+");
  level.warn();
}

void label_c3i(const Level& level) {
  if (!level.odd()) {
    if (level.degeneracy() == 1) return level.write("G1+");
    if (level.degeneracy() == 2) return level.write_pair("G2+", "G3+");
    level.stop(kWrongSymmetry);
  }
  const std::int64_t m = level.abs_two_mj();
  if (residue_among(m, 6, {3})) return level.write_pair("G6-", "G6-");
  if (residue_among(m, 6, {1, 5})) return level.write_pair("G4-", "G5-");
  level.stop(kWrongSymmetry);
}

void label_c6h(const Level& level) {
  const std::int64_t m = level.abs_two_mj();
  if (!level.odd()) {
    // MJ = 3 mod 6 (|2MJ| 6 or 18, no |J, 0>) is G4+; MJ = 0 mod 6 is G1+.
    if (level.degeneracy() == 1)
      return level.write(std::abs(level.vz()) < kDegTol && (m == 6 || m == 18) ? "G4+" : "G1+");
    if (level.degeneracy() == 2) {
      if (residue_among(m, 12, {4, 8})) return level.write_pair("G2+", "G3+");
      if (residue_among(m, 12, {2, 10})) return level.write_pair("G5+", "G6+");
      return;  // both members unlabelled, no message
    }
    level.stop(kWrongSymmetry);
  }
  if (residue_among(m, 12, {1, 11})) return level.write_pair("G7-", "G8-");
  if (residue_among(m, 12, {5, 7})) return level.write_pair("G9-", "G10-");
  if (residue_among(m, 12, {3, 9})) return level.write_pair("G11-", "G12-");
  level.stop(kWrongSymmetry);
}

// D6h, integer J, MJ = 0 or 3 mod 6 (MJ not 0): the symmetric and antisymmetric combinations
// carry the two one-dimensional labels `a` and `b`, exchanged for odd J. Neither ends the run
// for |2MJ| = 6 and 12; for 18 and 24 the level stays unlabelled with the warning.
void label_d6h_pair_combination(const Level& level, std::string_view a, std::string_view b) {
  const bool even = level.j_even();
  if (level.symmetric()) return level.write(even ? a : b);
  if (level.antisymmetric()) return level.write(even ? b : a);
  if (level.abs_two_mj() > 12) return level.warn();
  level.stop(kWrongSymmetry);
}

void label_d6h(const Level& level) {
  const std::int64_t m = level.abs_two_mj();
  if (level.odd()) {
    if (residue_among(m, 12, {1, 11})) return level.write_pair("G7-", "G7-");
    if (residue_among(m, 12, {5, 7})) return level.write_pair("G8-", "G8-");
    if (residue_among(m, 12, {3, 9})) return level.write_pair("G9-", "G9-");
    level.stop(kWrongSymmetry);
  }
  if (m == 0) return level.write(level.j_even() ? "G1+" : "G2+");
  if (residue_among(m, 12, {0})) return label_d6h_pair_combination(level, "G1+", "G2+");
  if (residue_among(m, 12, {6})) return label_d6h_pair_combination(level, "G3+", "G4+");
  if (residue_among(m, 12, {2, 10})) return level.write_pair("G5+", "G5+");
  if (residue_among(m, 12, {4, 8})) return level.write_pair("G6+", "G6+");
  level.warn();
}

}  // namespace

void label_axial_literal(const Level& level) {
  switch (level.group()) {
    case kD2h: return label_d2h(level);
    case kC4h: return label_c4h(level);
    case kD4h: return label_d4h(level);
    case kC3i: return label_c3i(level);
    case kC6h: return label_c6h(level);
    default: return label_d6h(level);
  }
}

}  // namespace quorvel::symmetry::detail
