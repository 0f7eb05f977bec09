// The labelling frame: degenerate sets, the dominant basis state of every level, the pair
// rotation of C4h and C3i, and the dispatch to the group branches. A level's symmetry is
// read from its largest eigenvector component |J, MJ>: MJ modulo the order of the main axis
// fixes its representation in an axial group; twofold axes perpendicular to it mix |J, MJ>
// and |J, -MJ>, and the parity of the configuration adds "+" or "-" in groups with inversion.
#include <cmath>
#include <string>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "symmetry/labelling_frame.hpp"
#include "symmetry/point_groups.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace detail {

double LabellingCall::modulus(std::int64_t k, std::int64_t col) const {
  const std::size_t at = (k - 1) + (col - 1) * LD;
  if (CFREAL == 1) return std::abs(VR2[at]);
  const double re = VC[at].real();
  const double im = VC[at].imag();
  return std::sqrt(re * re + im * im);
}

bool Level::symmetric() const { return std::abs(vk_ - vp_) < kDegTol; }
bool Level::antisymmetric() const { return std::abs(vk_ + vp_) < kDegTol; }

double Level::coefficient_of(std::int64_t m) const {
  const std::int64_t j = two_j() / 2;
  if (m > j || m < -j) return 0.0;
  return call_.vr2(kmax_ + two_mj() / 2 - m, j_);
}

double Level::vz() const { return coefficient_of(0); }
bool Level::zero_present() const { return std::abs(vz()) > kDegTol; }

double Level::zero_modulus() const { return call_.modulus(kmax_ + two_mj() / 2, j_); }

double Level::window_sum(std::int64_t m) const {
  const std::int64_t j = two_j() / 2;
  if (m > j || m < -j) return 0.0;
  const std::int64_t k = kmax_ + two_mj() / 2 - m;
  double sum = 0.0;
  for (std::int64_t member = j_; member < j_ + degeneracy(); ++member)
    sum += call_.modulus(k, member);
  return sum;
}

std::string_view Level::table_label(int variant) const {
  return IRRTAB(call_.NPGRP, two_mj(), variant);
}

std::string_view Level::label_of(std::int64_t level) const {
  return std::string_view(call_.LEVIRR + 4 * (level - 1), 4);
}

bool Level::label_is(std::string_view text) const {
  std::string_view stored = label();
  while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  return stored == text;
}

void Level::write_at(std::int64_t level, std::string_view text) const {
  char* out = call_.LEVIRR + 4 * (level - 1);
  for (std::size_t c = 0; c < 4; ++c) out[c] = c < text.size() ? text[c] : ' ';
}

void Level::write_partner(std::string_view text) const {
  if (j_ < call_.NBAS) write_at(j_ + 1, text);
}

void Level::copy_to_set() const {
  const std::string label(this->label());
  for (std::int64_t k = j_ + 1; k < j_ + degeneracy(); ++k) write_at(k, label);
}

void Level::write_members(std::int64_t first, std::int64_t last, std::string_view text) const {
  for (std::int64_t k = j_ + first; k <= j_ + last; ++k) write_at(k, text);
}

void Level::stop(std::string_view message) const { io::error_stop(message); }

void Level::warn() const { io::write_list(io::kOutput, {kWrongSymmetry}); }

}  // namespace detail

namespace {

using namespace detail;

// Groups whose later members of a degenerate set are labelled by the first member's branch
// (C1 and the dihedral family label every level by itself).
bool labels_first_member_only(std::int64_t g) {
  switch (g) {
    case kC1: case kD2: case kC2v: case kD4: case kC4v: case kD2d: case kD6: case kC6v:
    case kD3h:
      return false;
    default:
      return true;
  }
}

// Degenerate sets: level i joins the set of level i-1 when their energies differ by less
// than the tolerance (each level compared with the one below it only).
void find_degenerate_sets(LabellingCall& call, const double* W) {
  call.LEVDEG.assign(call.NBAS, 1);
  call.LEVPOS.assign(call.NBAS, 1);
  for (std::int64_t i = 2; i <= call.NBAS; ++i) {
    if (!(std::abs(W[i - 1] - W[i - 2]) < kDegTol)) continue;
    const std::int64_t m = call.LEVPOS[i - 2] + 1;
    call.LEVPOS[i - 1] = m;
    for (std::int64_t k = i - m + 1; k <= i; ++k) call.LEVDEG[k - 1] = m;
  }
}

void fill_moduli(LabellingCall& call, std::int64_t j) {
  call.wabs.resize(call.NBAS);
  for (std::int64_t k = 1; k <= call.NBAS; ++k) call.wabs[k - 1] = call.modulus(k, j);
}

std::int64_t largest_component(const std::vector<double>& wabs) {
  std::int64_t best = 1;
  for (std::size_t k = 1; k < wabs.size(); ++k)
    if (wabs[k] > wabs[best - 1]) best = static_cast<std::int64_t>(k) + 1;
  return best;
}

// The dominant basis state of level j: the largest component whose multiplet has J >= 4,
// tried in order of weight. A component of smaller J is set to zero and the next largest is
// tried; level j >= 2 makes at most j - 1 attempts and then keeps the last state tried, level
// 1 has no such limit. When the weight runs out first (no component above the tolerance is
// left: f1 and f13 have no J >= 4 at all), the level keeps its largest component: a state
// that the level does not hold names no label.
std::int64_t dominant_state(LabellingCall& call, std::int64_t j) {
  const std::int64_t largest = largest_component(call.wabs);
  std::int64_t kmax = largest;
  for (std::int64_t attempt = 1;; ++attempt) {
    if (call.J2BAS[kmax - 1] >= 8) return kmax;
    call.wabs[kmax - 1] = 0.0;
    if (attempt + 1 == j) return kmax;
    kmax = largest_component(call.wabs);
    if (!(call.wabs[kmax - 1] > kDegTol)) return largest;
  }
}

void label_level(const Level& level) {
  switch (level.group()) {
    case kD2: case kC2v: case kD4: case kC4v: case kD2d: case kD6: case kC6v: case kD3h:
      return label_dihedral_family(level);
    case kD2h: case kC4h: case kD4h: case kC3i: case kC6h: case kD6h:
      return label_axial_literal(level);
    case kT: case kTh: case kO: case kTd: case kOh:
      return label_cubic(level);
    default:
      return label_table_driven(level);
  }
}

}  // namespace

void SYMLAB(double* VR2, std::complex<double>* VC, std::int64_t NBAS, const std::int64_t* J2BAS,
            const std::int64_t* M2BAS, std::int64_t LD, std::int64_t NPGRP, char* LEVIRR,
            std::int64_t* IPRDTB, std::int64_t* IPRDSG, const double* W, std::int64_t CFREAL) {
  LabellingCall call{VR2, VC, NBAS, J2BAS, M2BAS, LD, NPGRP, LEVIRR, CFREAL, {}, {}, {}};
  find_degenerate_sets(call, W);
  for (std::int64_t c = 0; c < 4 * NBAS; ++c) LEVIRR[c] = ' ';
  for (std::int64_t j = 1; j <= NBAS; ++j) {
    if (labels_first_member_only(NPGRP) && call.LEVPOS[j - 1] > 1) continue;
    fill_moduli(call, j);
    const std::int64_t kmax = dominant_state(call, j);
    const double vk = call.vr2(kmax, j);
    const double vp = call.vr2(kmax + M2BAS[kmax - 1], j);
    if (call.LEVDEG[j - 1] == 2 && (NPGRP == kC4h || NPGRP == kC3i)) rotate_pair(call, j, kmax);
    label_level(Level(call, j, kmax, vk, vp));
  }
  fill_product_tables(IPRDTB, IPRDSG);
}

}  // namespace quorvel::symmetry
