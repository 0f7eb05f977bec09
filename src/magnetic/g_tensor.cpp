// The g-squared tensor of the lowest level and its principal g values. For an effective
// spin 1/2 the first-order Zeeman sum of the level is Sum |<a|k L + 2S|b>|^2 = g^2 / 2 per
// component, so G2 = 2 (k^2 A + k B + C) with A, B, C the sums of L.L, L.2S + 2S.L and 2S.2S;
// the first-order sums carry the factor 1.439 already, hence the division by 2.878 and the
// factor 4.
#include <array>
#include <cmath>

#include "io/channels.hpp"
#include "magnetic/magnetic.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::detail {

namespace {

constexpr const char* kG2Titles[6] = {" G2(Z,Z)", " G2(Z,X)", " G2(X,X)",
                                      " G2(Z,Y)", " G2(X,Y)", " G2(Y,Y)"};

void write_principal_g_values(const std::array<double, 6>& g2) {
  static const io::Format head("(/,/,/,' PRINCIPAL G VALUES   DIRECTIONS OF PRINCIPAL G VALUES')");
  static const io::Format columns("(22X,'ALPHA    BETA    GAMMA')");
  static const io::Format row("(F10.3,12X,F5.1,5X,F5.1,5X,F5.1)");
  static const io::Format failed(
      "('ERROR: PRINCIPAL G VALUES NOT FOUND, TQL2 NOT CONVERGED FOR EIGENVALUE',I2)");
  // Lower triangle in the axis order Z, X, Y; the upper triangle stays zero.
  const std::array<double, 9> tensor = {g2[0], g2[1], g2[3], 0.0, g2[2], g2[4], 0.0, 0.0, g2[5]};
  std::array<double, 3> d{};
  std::array<double, 3> e{};
  std::array<double, 9> u{};
  std::int64_t ierr = 0;
  TRED2(3, 3, tensor.data(), d.data(), e.data(), u.data());
  TQL2(3, 3, d.data(), e.data(), u.data(), ierr);
  io::write_formatted(io::kOutput, head, {});
  io::write_formatted(io::kOutput, columns, {});
  if (ierr != 0) {
    io::write_formatted(io::kOutput, failed, {ierr});
    return;
  }
  reorder_rows_to_xyz(u);
  for (int j = 0; j < 3; ++j) {
    // An eigenvalue within rounding of zero is a vanishing g value, not an undefined one.
    const double dj = std::fabs(d[j]) < 1e-12 ? 0.0 : d[j];
    io::write_formatted(io::kOutput, row,
                        {std::sqrt(dj), direction_angle(u[3 * j]), direction_angle(u[3 * j + 1]),
                         direction_angle(u[3 * j + 2])});
  }
}

}  // namespace

void write_g_tensor(const LevelSums& sums, double k) {
  static const io::Format component("(/,/,A,/,/,F9.3)");
  std::array<double, 6> g2{};
  for (int r = 1; r <= 6; ++r)
    g2[r - 1] = (((k * k) * sums(r, 1, 1) + k * sums(r, 1, 2)) + sums(r, 1, 3)) / 2.878 * 4.0;
  require_finite_results(g2, std::isfinite(k) && all_finite(sums));
  for (int r = 1; r <= 6; ++r)
    io::write_formatted(io::kOutput, component, {kG2Titles[r - 1], g2[r - 1]});
  write_principal_g_values(g2);
}

}  // namespace quorvel::magnetic::detail
