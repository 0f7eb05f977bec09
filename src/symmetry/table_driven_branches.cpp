// Labels of the groups read mostly from the residue table: C1, the twofold groups Ci, C2,
// Cs, C2h, the dihedral family (D2, C2v, D4, C4v, D2d, D6, C6v, D3h), the axial groups C4,
// S4, C3, C6, C3h and the trigonal groups D3, C3v, D3d. With an odd number of electrons
// every level is one member of a Kramers pair; in the groups labelled from a set's first
// member, the second member receives its label by the partner write.
#include <array>
#include <utility>

#include "symmetry/labelling_frame.hpp"
#include "symmetry/point_groups.hpp"

namespace quorvel::symmetry::detail {
namespace {

using Partner = std::pair<std::string_view, std::string_view>;

// The complex-conjugate partners of the axial groups: the label of the second member of a
// degenerate pair, by the first member's label.
constexpr std::array<Partner, 6> kC4Partners = {
    {{"G3", "G4"}, {"G4", "G3"}, {"G5", "G6"}, {"G6", "G5"}, {"G7", "G8"}, {"G8", "G7"}}};
constexpr std::array<Partner, 10> kC6Partners = {{{"G2", "G3"},
                                                  {"G3", "G2"},
                                                  {"G5", "G6"},
                                                  {"G6", "G5"},
                                                  {"G7", "G8"},
                                                  {"G8", "G7"},
                                                  {"G9", "G10"},
                                                  {"G10", "G9"},
                                                  {"G11", "G12"},
                                                  {"G12", "G11"}}};

template <std::size_t N>
void write_table_partner(const Level& level, const std::array<Partner, N>& partners) {
  for (const auto& [first, second] : partners)
    if (level.label_is(first)) return level.write_partner(second);
}

void label_twofold(const Level& level) {
  if (!level.odd()) return level.write(level.table_label(1));
  switch (level.group()) {
    case kCi:
      return level.write_pair(level.table_label(2), level.table_label(2));
    case kC2h:
      level.write(level.table_label(2));
      return level.write_partner(level.label_is("G3-") ? "G4-" : "G3-");
    default:  // C2, Cs
      level.write(level.table_label(1));
      return level.write_partner(level.label_is("G3") ? "G4" : "G3");
  }
}

void label_c3(const Level& level) {
  if (!level.odd()) {
    if (level.degeneracy() == 1) return level.write("G1");
    if (level.degeneracy() == 2) return level.write_pair("G2", "G3");
    level.stop(kWrongSymmetry);
  }
  level.write(level.table_label(1));
  if (level.label_is("G4")) return level.write_partner("G5");
  if (level.label_is("G5")) return level.write_partner("G4");
  return level.write_partner("G6");
}

void label_d3(const Level& level) {
  if (level.odd()) {
    level.write(level.table_label(1));
    if (level.label_is("G5")) return level.write_partner("G6");
    if (level.label_is("G6")) return level.write_partner("G5");
    return level.write_partner("G4");
  }
  if (level.degeneracy() == 2) {
    level.write("G3");
    return level.copy_to_set();
  }
  // A1 carries |J, 0> of even J; A2 that of odd J; without |J, 0> the parities turn round.
  level.write(level.j_even() == level.zero_present() ? "G1" : "G2");
}

// D3d, half-integer J: G4- (MJ = +-1/2 mod 3) is a Kramers doublet; G5- and G6-, the states
// of MJ = 3/2 mod 3, are complex-conjugate one-dimensional representations that time reversal
// pairs into one level, so the second member takes its partner's label.
void label_d3d(const Level& level) {
  if (level.odd()) {
    const std::string_view own = level.table_label(2);
    level.write(own);
    if (own == "G5-") return level.write_partner("G6-");
    if (own == "G6-") return level.write_partner("G5-");
    return level.write_partner(own);
  }
  if (level.degeneracy() == 2) return level.write_pair("G3+", "G3+");
  if (level.degeneracy() != 1) level.stop(kWrongSymmetry);
  const bool zero = level.zero_modulus() > kDegTol;
  level.write(level.j_even() == zero ? "G1+" : "G2+");
}

}  // namespace

void label_dihedral_family(const Level& level) {
  if (level.odd()) return level.write(level.table_label(1));
  if (level.two_mj() == 0) return level.write(level.table_label(level.j_even() ? 1 : 2));
  // |J, MJ> + |J, -MJ> transforms as variant 1 for even J, as variant 2 for odd J; the
  // antisymmetric combination the other way round; neither: as the symmetric one.
  const int with_parity = level.j_even() ? 1 : 2;
  const int against_parity = 3 - with_parity;
  if (level.symmetric()) return level.write(level.table_label(with_parity));
  if (level.antisymmetric()) return level.write(level.table_label(against_parity));
  level.write(level.table_label(with_parity));
}

void label_table_driven(const Level& level) {
  switch (level.group()) {
    case kC1:
      return level.write(level.table_label(1));
    case kCi: case kC2: case kCs: case kC2h:
      return label_twofold(level);
    case kC4: case kS4:
      level.write(level.table_label(1));
      return write_table_partner(level, kC4Partners);
    case kC6: case kC3h:
      level.write(level.table_label(1));
      return write_table_partner(level, kC6Partners);
    case kC3:
      return label_c3(level);
    case kD3: case kC3v:
      return label_d3(level);
    default:  // D3d
      return label_d3d(level);
  }
}

}  // namespace quorvel::symmetry::detail
