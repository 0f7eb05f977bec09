// The fixed label tables: the number of representations of every double group, the parity
// labels of the groups with inversion and the labels of single states |J, MJ> by the residue
// of 2MJ modulo the period of the main axis.
#include <array>
#include <string>

#include "symmetry/point_groups.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

using namespace detail;

constexpr std::array<std::int64_t, 32> kNirr = {2,  4, 4, 4,  8, 5, 5,  10, 8, 8, 16,
                                                7,  7, 7, 14, 6, 12, 6, 6,  12, 12, 12,
                                                24, 9, 9, 9,  18, 7, 14, 8, 8,  16};

// One group family's labels by residue r = 2MJ mod period: variant 1 (the state, or the
// symmetric combination with |J, -MJ>) and variant 2 (the antisymmetric combination, or the
// odd-parity label). Empty entries are never read.
struct ResidueLabels {
  int period;
  std::array<const char*, 12> variant1;
  std::array<const char*, 12> variant2;
};

const ResidueLabels kNone = {1, {}, {}};
const ResidueLabels kC1Labels = {2, {"G1", "G2"}, {}};
const ResidueLabels kCiLabels = {2, {"G1+", ""}, {"", "G2-"}};
const ResidueLabels kC2Labels = {4, {"G1", "G3", "G2", "G4"}, {}};
const ResidueLabels kC2hLabels = {4, {"G1+", "", "G2+", ""}, {"", "G3-", "", "G4-"}};
const ResidueLabels kD2Labels = {4, {"G1", "G5", "G2", "G5"}, {"G3", "", "G4", ""}};
const ResidueLabels kC4Labels = {8, {"G1", "G5", "G3", "G8", "G2", "G7", "G4", "G6"}, {}};
const ResidueLabels kD4Labels = {8,
                                 {"G1", "G6", "G5", "G7", "G3", "G7", "G5", "G6"},
                                 {"G2", "", "G5", "", "G4", "", "G5", ""}};
const ResidueLabels kC3Labels = {6, {"", "G4", "", "G6", "", "G5"}, {}};
// r = 3 of D3, C3v, D3d depends on the sign of 2MJ (handled below).
const ResidueLabels kD3Labels = {6, {"", "G4", "", "G5", "", "G4"}, {}};
const ResidueLabels kD3dLabels = {6, {}, {"", "G4-", "", "G5-", "", "G4-"}};
const ResidueLabels kC6Labels = {
    12, {"G1", "G7", "G5", "G12", "G3", "G10", "G4", "G9", "G2", "G11", "G6", "G8"}, {}};
const ResidueLabels kD6Labels = {
    12,
    {"G1", "G7", "G5", "G9", "G6", "G8", "G3", "G8", "G6", "G9", "G5", "G7"},
    {"G2", "", "G5", "", "G6", "", "G4", "", "G6", "", "G5", ""}};

const ResidueLabels& residue_labels(std::int64_t g) {
  switch (g) {
    case kC1: return kC1Labels;
    case kCi: return kCiLabels;
    case kC2: case kCs: return kC2Labels;
    case kC2h: return kC2hLabels;
    case kD2: case kC2v: return kD2Labels;
    case kC4: case kS4: return kC4Labels;
    case kD4: case kC4v: case kD2d: return kD4Labels;
    case kC3: return kC3Labels;
    case kD3: case kC3v: return kD3Labels;
    case kD3d: return kD3dLabels;
    case kC6: case kC3h: return kC6Labels;
    case kD6: case kC6v: case kD3h: return kD6Labels;
    default: return kNone;
  }
}

// IRRLAB of the groups with inversion, built once: "1+" .. "h+", "1-" .. "h-".
const std::array<std::array<std::string, 24>, 32>& parity_labels() {
  static const auto table = [] {
    std::array<std::array<std::string, 24>, 32> t;
    for (std::int64_t g = 1; g <= 32; ++g) {
      for (auto& s : t[g - 1]) s = "    ";
      if (!has_inversion(g)) continue;
      const std::int64_t h = kNirr[g - 1] / 2;
      for (std::int64_t m = 1; m <= 2 * h; ++m) {
        std::string s = std::to_string(m <= h ? m : m - h) + (m <= h ? "+" : "-");
        s.resize(4, ' ');
        t[g - 1][m - 1] = s;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

std::int64_t NIRR(std::int64_t g) { return (g >= 1 && g <= 32) ? kNirr[g - 1] : 0; }

bool has_inversion(std::int64_t g) {
  switch (g) {
    case kCi: case kC2h: case kD2h: case kC4h: case kD4h: case kC3i: case kD3d: case kC6h:
    case kD6h: case kTh: case kOh:
      return true;
    default:
      return false;
  }
}

std::string_view IRRLAB(std::int64_t g, std::int64_t m) {
  if (g < 1 || g > 32 || m < 1 || m > 24) return "    ";
  return parity_labels()[g - 1][m - 1];
}

std::string_view IRRTAB(std::int64_t g, std::int64_t two_mj, int variant) {
  const ResidueLabels& t = residue_labels(g);
  const int r = static_cast<int>(((two_mj % t.period) + t.period) % t.period);
  if (g == kD3 || g == kC3v || g == kD3d) {
    if (r == 3) {
      if (g == kD3d) return variant == 2 ? (two_mj > 0 ? "G5-" : "G6-") : "";
      return variant == 1 ? (two_mj > 0 ? "G5" : "G6") : "";
    }
  }
  const char* s = (variant == 1 ? t.variant1 : t.variant2)[r];
  return s == nullptr ? std::string_view() : std::string_view(s);
}

}  // namespace quorvel::symmetry
