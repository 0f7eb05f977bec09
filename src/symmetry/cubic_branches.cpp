// Labels of the cubic groups T, Th, O, Td and Oh. The size of a degenerate set names the
// representation in most cases; O, Td and Oh tell A1 from A2 and T1 from T2 by the weight
// that the members of the set together carry on |J, +2> and |J, +4> of the dominant
// multiplet (A2 and T1 hold |J, +-2> combinations, A1 and T2 do not), and the two Kramers
// doublets E1/2 and E5/2 by the dominant |MJ|.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "symmetry/labelling_frame.hpp"
#include "symmetry/point_groups.hpp"

namespace quorvel::symmetry::detail {
namespace {

bool among(std::int64_t v, std::initializer_list<std::int64_t> values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// T and Th: labels by the size of the set alone; `plus`, `minus` are the parity suffixes.
void label_tetrahedral(const Level& level, const char* plus, const char* minus) {
  const auto with = [](const char* name, const char* sign) { return std::string(name) + sign; };
  const std::int64_t size = level.degeneracy();
  if (!level.odd()) {
    if (size == 1) {
      level.write(with("G1", plus));
    } else if (size == 2) {
      level.write_members(0, 0, with("G2", plus));
      level.write_members(1, 1, with("G3", plus));
    } else if (size == 3) {
      level.write_members(0, 2, with("G4", plus));
    } else {
      level.stop(kWrongDegeneracy);
    }
    return;
  }
  if (size == 2) {
    level.write_members(0, 1, with("G5", minus));
  } else if (size == 4) {
    level.write_members(0, 1, with("G6", minus));
    level.write_members(2, 3, with("G7", minus));
  } else {
    level.stop(kWrongDegeneracy);
  }
}

// O, Td and Oh: level j's label, then copied to the other members of the set.
std::string octahedral_label(const Level& level) {
  const std::int64_t size = level.degeneracy();
  if (!level.odd()) {
    const double s2 = level.window_sum(2);
    const double s4 = level.window_sum(4);
    if (size == 1) {
      if (s2 > kDegTol) return "G2";
      if (s4 > kDegTol) return "G1";
      level.stop(kWrongSymmetry);
    }
    if (size == 2) return "G3";
    if (size == 3) {
      if (s2 < kDegTol) return "G4";
      if (s4 < kDegTol) return "G5";
      level.stop(kWrongSymmetry);
    }
    level.stop(kWrongDegeneracy);
  }
  if (size == 2) {
    // The fourfold axis z: E1/2 holds the states of 2MJ = +-1 mod 8, E5/2 those of
    // 2MJ = +-3 mod 8 (the characters sqrt 2 and -sqrt 2 of the rotation by pi / 2).
    return among(level.abs_two_mj() % 8, {1, 7}) ? "G6" : "G7";
  }
  if (size == 4) return "G8";
  level.stop(kWrongDegeneracy);
}

}  // namespace

void label_cubic(const Level& level) {
  switch (level.group()) {
    case kT: return label_tetrahedral(level, "", "");
    case kTh: return label_tetrahedral(level, "+", "-");
    default: break;
  }
  std::string label = octahedral_label(level);
  if (level.group() == kOh) label += level.odd() ? "-" : "+";
  level.write(label);
  level.copy_to_set();
}

}  // namespace quorvel::symmetry::detail
