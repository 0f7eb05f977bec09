// The steps of the magnetic calculation, shared by the files of this folder only (other
// phases use magnetic.hpp). Indices in the comments are 1-based, as in the level-sum layout.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>

#include "io/run_stop.hpp"

namespace quorvel::magnetic::detail {

// Radians to degrees as the magnetic tables convert them (not 180/pi).
inline constexpr double kDegrees = 57.2958;

// Stops the run when a value is infinite, or not a number although everything it was
// computed from is finite (`inputs_finite`): an absurd orbital reduction factor overflows
// the g values or susceptibilities, which are then not listed. (Values that are not numbers
// because damaged moment records brought them in go on to the eigen-solver, which reports
// them.)
template <std::size_t n>
void require_finite_results(const std::array<double, n>& values, bool inputs_finite) {
  for (double v : values)
    if (std::isinf(v) || (inputs_finite && std::isnan(v)))
      io::error_stop("ERROR: MAGNETIC RESULTS NOT FINITE, PARAMETERS TOO LARGE");
}

// Angle in degrees between a unit vector and an axis, from the vector's component along the
// axis. The rotations of the eigen-solver can leave a component a rounding error beyond +-1,
// which has no arc cosine; it is taken as +-1.
inline double direction_angle(double cosine) {
  if (cosine > 1.0) cosine = 1.0;
  if (cosine < -1.0) cosine = -1.0;
  return std::acos(cosine) * kDegrees;
}

// Eigenvector rows in the axis order Z, X, Y reordered to x, y, z (new rows 1, 2, 3 = old
// rows 2, 3, 1), in a column-major 3 x 3 matrix.
inline void reorder_rows_to_xyz(std::array<double, 9>& u) {
  for (int j = 0; j < 3; ++j) {
    const double z = u[3 * j];
    u[3 * j] = u[3 * j + 1];
    u[3 * j + 1] = u[3 * j + 2];
    u[3 * j + 2] = z;
  }
}

// The level sums WKLA(6, NLEV, 7): row r = tensor component (1 ZZ, 2 ZX, 3 XX, 4 ZY, 5 XY,
// 6 YY), column 1..3 first-order sums of L.L, L.2S + 2S.L, 2S.2S (times 1.439 once complete),
// 4..6 the second-order sums of the same products (cm), column 7 row 1 = -1.439 times the
// level energy (cm-1 times 1.439 cm K: the exponent times T), row 2 = the number of states.
struct LevelSums {
  double* wkla;
  std::int64_t nlev;
  double& operator()(int r, std::int64_t level, int col) const {
    return wkla[(r - 1) + 6 * (level - 1) + 6 * nlev * (col - 1)];
  }
};

// Are all level sums, exponents and weights finite?
inline bool all_finite(const LevelSums& sums) {
  for (std::int64_t i = 0; i < 42 * sums.nlev; ++i)
    if (!std::isfinite(sums.wkla[i])) return false;
  return true;
}

// The moment matrix elements M_q(b, a) = <b| operator q |a>, q = 3(p-1) + c (p = 1 L, 2 the
// spin term 2S; c = 1 z, 2 x, 3 y), rows b = 1..NINCL, columns a = 1..NSTAT; real and
// imaginary parts in separate arrays of 6 blocks of NINCL x NSTAT. For c = 3 with real
// eigenvectors the real part holds the element divided by the imaginary unit.
struct MomentElements {
  double* re;
  double* im;
  std::int64_t nincl;
  std::int64_t nstat;
  std::int64_t at(int q, std::int64_t b, std::int64_t a) const {
    return (b - 1) + (a - 1) * nincl + (q - 1) * nincl * nstat;
  }
};

// The eigenvectors the elements are formed from: VR2 (CFREAL = 1) or VC (CFREAL = 2), one
// column per level with leading dimension ldv.
struct Eigenvectors {
  std::int64_t cfreal;
  std::int64_t ldv;
  const double* vr2;
  const std::complex<double>* vc;
};

// Last state of the level that begins at state `first`: the following states up to NINCL
// join it while their energy lies within `tolerance` of the first state's energy (a
// difference equal to the tolerance joins).
std::int64_t level_last_state(const double* W, std::int64_t first, std::int64_t nincl,
                              double tolerance);

// One step of the binary128 sum of the y elements: s + (0 x zero_factor - v d) when
// `subtract`, else s + (0 x zero_factor + v d), every operation in IEEE binary128, the result
// rounded to double.
double accumulate_binary128(double s, double v, double d, double zero_factor, bool subtract);

// Reads the six groups of moment records from the hand-over channel (L then 2S, each z, x,
// y) and forms the matrix elements of the groups with c <= MOLS, completed to Hermitian
// blocks. The buffers receive each group's triplets in turn.
void form_moment_elements(const MomentElements& m, const Eigenvectors& v, std::int64_t mols,
                          double* HPACK, std::int64_t NPACK, std::int64_t* IROW,
                          std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL);

// Groups the states into levels (level_last_state) and accumulates the first- and
// second-order sums of every computed tensor component, completes the components that MOLS
// leaves out (isotropic or axial about z) and scales the first-order sums by 1.439.
void accumulate_level_sums(const LevelSums& sums, const MomentElements& m, const double* W,
                           std::int64_t mols, std::int64_t cfreal, double tolerance);

// Boltzmann factors of the levels at temperature T (K), stored in WKXTL, and the partition
// sum over the levels weighted by their numbers of states.
double boltzmann_factors(const LevelSums& sums, double T, double* WKXTL);

// Component r of the molecular susceptibility tensor (cm3 mol-1) for the orbital reduction
// factor k at temperature T, from the Boltzmann factors and partition sum of that T.
double susceptibility_component(const LevelSums& sums, int r, double k, double T,
                                const double* WKXTL, double partition);

// The g-squared tensor of level 1 for the factor k, its principal g values and their axes.
void write_g_tensor(const LevelSums& sums, double k);

// The level-sum tables, the exponential terms and the weighting factors.
void write_level_sum_tables(const LevelSums& sums);

// Principal values (printed scale, 1e6 cm3 mol-1) and unit directions (column j, rows x, y,
// z of the metal frame) of one row of the molecular table.
struct PrincipalAxes {
  std::array<double, 3> chi;
  std::array<double, 9> u;  // column-major 3 x 3
};

// The crystal record of one (k, T) on channel 3, for the crystal class LATT.
void write_crystal_record(std::int64_t LATT, const double* AXMAT, const PrincipalAxes& axes,
                          double k, double T);

// The crystal table from the records of channel 3; LATT outside 1..3 ends the run with
// "GOTO-FEHLER" after the table's title.
void write_crystal_table(std::int64_t LATT, std::int64_t NK, std::int64_t NTEMP,
                         double* HPACK);

// The molecular susceptibility table for every k and T, with the scratch lines and, when
// LATT is not 0, the crystal records. False when the eigen-solver failed: its error line has
// then ended the table.
bool write_molecular_table(const LevelSums& sums, std::int64_t mols, const double* K,
                           std::int64_t NK, const double* T, std::int64_t NTEMP, double* WKXTL,
                           std::int64_t LATT, const double* AXMAT);

}  // namespace quorvel::magnetic::detail
