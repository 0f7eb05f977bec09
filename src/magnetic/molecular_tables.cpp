// The level-sum tables and the molecular susceptibility table: for every orbital reduction
// factor k and temperature T the principal values of the susceptibility tensor, the angles
// of their axes to the metal x, y and z axes, the average, the effective moments
// mu = 2.828 sqrt(chi T) (2.828 = sqrt(3k / N mu_B^2) in these units, per principal value)
// and the inverse average susceptibility. One line per (k, T) also goes to each of the text
// scratch channels 7, 8 and 10.
#include <array>
#include <cmath>
#include <vector>

#include "io/channels.hpp"
#include "magnetic/magnetic.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::detail {

namespace {

constexpr int kAverageChannel = 7;    // the average susceptibility
constexpr int kTemperatureChannel = 8;  // T, average chi, average mu, 1/chi
constexpr int kAxesChannel = 10;      // angles, principal values and moments of the axes

constexpr const char* kComponentTitles[6] = {
    " COMPONENTS OF CHI(Z,Z) ", " COMPONENTS OF CHI(Z,X) ", " COMPONENTS OF CHI(X,X) ",
    " COMPONENTS OF CHI(Z,Y) ", " COMPONENTS OF CHI(X,Y) ", " COMPONENTS OF CHI(Y,Y) "};

// Values of one row of WKLA column 7 (exponents or weights), seven to a line.
void write_level_column(const LevelSums& sums, int row, const char* title) {
  static const io::Format head("(/,/,A,/)");
  static const io::Format values("(7(1PD16.4))");
  io::write_formatted(io::kOutput, head, {title});
  std::vector<io::Value> items;
  items.reserve(static_cast<std::size_t>(sums.nlev));
  for (std::int64_t level = 1; level <= sums.nlev; ++level) items.emplace_back(sums(row, level, 7));
  io::write_formatted(io::kOutput, values, items);
}

void write_table_head() {
  static const io::Format space("(/,/,/)");
  static const io::Format title("(' MOLECULAR SUSCEPTIBILITY DATA ',/,/,/)");
  static const io::Format line1("(40X,' DIRECTIONS OF ')");
  static const io::Format line2(
      "(21X,' PRINCIPAL        PRINCIPAL CHI VALUES     AVERAGE      PRINCIPAL    AVERAGE"
      "       AVERAGE')");
  static const io::Format line3(
      "(1X,'   T         K       CHI VALUES      ALPHA    BETA    GAMMA   CHI VALUES    MU VALUES"
      "    MU VALUE       1/CHI')");
  for (const io::Format* f : {&space, &title, &line1, &line2, &line3})
    io::write_formatted(io::kOutput, *f, {});
}

// Principal values (cm3 mol-1, unscaled) and axes (rows Z, X, Y) of the tensor at (k, T).
// False when the eigen-solver did not converge; ierr then holds its status.
bool principal_axes(const LevelSums& sums, std::int64_t mols, double k, double T,
                    const double* WKXTL, double partition, std::array<double, 3>& d,
                    std::array<double, 9>& u, std::int64_t& ierr) {
  u = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  ierr = 0;
  if (mols >= 4) {
    std::array<double, 6> chi{};
    for (int r = 1; r <= 6; ++r)
      chi[r - 1] = susceptibility_component(sums, r, k, T, WKXTL, partition);
    require_finite_results(chi, std::isfinite(k) && all_finite(sums));
    const std::array<double, 9> tensor = {chi[0], chi[1], chi[3], 0.0, chi[2],
                                          chi[4], 0.0,    0.0,    chi[5]};
    std::array<double, 3> e{};
    TRED2(3, 3, tensor.data(), d.data(), e.data(), u.data());
    TQL2(3, 3, d.data(), e.data(), u.data(), ierr);
    return ierr == 0;
  }
  // Diagonal components ZZ, XX, YY (rows 1, 3, 6) up to component MOLS; the axes are z, x, y.
  constexpr int kDiagonalRow[3] = {1, 3, 6};
  for (std::int64_t c = 1; c <= mols && c <= 3; ++c)
    d[c - 1] = susceptibility_component(sums, kDiagonalRow[c - 1], k, T, WKXTL, partition);
  if (mols == 1) d[1] = d[0];
  if (mols == 1) d[2] = d[0];
  if (mols == 2) d[2] = d[1];
  require_finite_results(d, std::isfinite(k) && all_finite(sums));
  return true;
}

// The three table rows and the scratch lines of one (k, T); `axes` on the printed scale.
void write_rows(const PrincipalAxes& axes, const std::array<double, 3>& mu, double k,
                double T) {
  static const io::Format outer_row("(18X,F14.0,F11.1,F9.1,F9.1,10X,F13.3,/)");
  static const io::Format middle_row(
      "(2X,F7.2,F9.2,F14.0,F11.1,F9.1,F9.1,F10.0,F13.3,F13.3,7X,D11.4)");
  static const io::Format average_line("(E22.10)");
  static const io::Format temperature_line("(F10.4,D13.3,F13.3,D13.3)");
  static const io::Format axes_line("(3(3F6.0,2D13.3))");
  const auto& D = axes.chi;
  std::array<double, 9> angle{};
  for (int n = 0; n < 9; ++n) angle[n] = direction_angle(axes.u[n]);
  const double chi_av = ((D[0] + D[1]) + D[2]) / 3.0;
  const double mu_av = 2.828 * std::sqrt((1.0e-6 * T) * chi_av);
  const double inverse = 1.0 / chi_av;
  io::write_formatted(io::kOutput, outer_row, {D[0], angle[0], angle[1], angle[2], mu[0]});
  io::write_formatted(io::kOutput, middle_row,
                      {T, k, D[1], angle[3], angle[4], angle[5], chi_av, mu[1], mu_av, inverse});
  io::write_formatted(io::kOutput, outer_row, {D[2], angle[6], angle[7], angle[8], mu[2]});
  io::write_formatted(kAverageChannel, average_line, {chi_av});
  io::write_formatted(kTemperatureChannel, temperature_line, {T, chi_av, mu_av, 1.0e6 * inverse});
  std::vector<io::Value> items;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) items.emplace_back(angle[3 * j + i]);
    items.emplace_back(D[j] / 1.0e6);
    items.emplace_back(mu[j]);
  }
  io::write_formatted(kAxesChannel, axes_line, items);
}

}  // namespace

void write_level_sum_tables(const LevelSums& sums) {
  static const io::Format head("(/,/,A,/)");
  static const io::Format sums_line("(6(1PD16.4))");
  for (int r = 1; r <= 6; ++r) {
    io::write_formatted(io::kOutput, head, {kComponentTitles[r - 1]});
    for (std::int64_t level = 1; level <= sums.nlev; ++level) {
      io::write_formatted(io::kOutput, sums_line,
                          {sums(r, level, 1), sums(r, level, 2), sums(r, level, 3),
                           sums(r, level, 4), sums(r, level, 5), sums(r, level, 6)});
    }
  }
  write_level_column(sums, 1, " EXPONENTIAL TERMS ");
  write_level_column(sums, 2, " WEIGHTING FACTORS ");
}

bool write_molecular_table(const LevelSums& sums, std::int64_t mols, const double* K,
                           std::int64_t NK, const double* T, std::int64_t NTEMP, double* WKXTL,
                           std::int64_t LATT, const double* AXMAT) {
  static const io::Format block_space("(/)");
  static const io::Format failed(
      "('ERROR: PRINCIPAL CHI VALUES NOT FOUND, TQL2 NOT CONVERGED FOR EIGENVALUE',I2,"
      "' AT T =',F7.1,', K =',F6.2)");
  write_table_head();
  for (std::int64_t ik = 0; ik < NK; ++ik) {
    const double k = K[ik];
    io::write_formatted(io::kOutput, block_space, {});
    for (std::int64_t it = 0; it < NTEMP; ++it) {
      const double t = T[it];
      const double partition = boltzmann_factors(sums, t, WKXTL);
      PrincipalAxes axes{};
      std::array<double, 3> d{};
      std::int64_t ierr = 0;
      if (!principal_axes(sums, mols, k, t, WKXTL, partition, d, axes.u, ierr)) {
        io::write_formatted(io::kOutput, failed, {ierr, t, k});
        return false;
      }
      reorder_rows_to_xyz(axes.u);
      std::array<double, 3> mu{};
      for (int j = 0; j < 3; ++j) {
        mu[j] = 2.828 * std::sqrt(t * d[j]);
        axes.chi[j] = 1.0e6 * d[j];
      }
      write_rows(axes, mu, k, t);
      if (LATT != 0) write_crystal_record(LATT, AXMAT, axes, k, t);
    }
  }
  return true;
}

}  // namespace quorvel::magnetic::detail
