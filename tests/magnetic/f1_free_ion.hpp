// Test inputs for the magnetic part: the free f1 ion in its |J MJ> basis, built here from the
// uncoupled |ml ms> states with Clebsch-Gordan coefficients (independent of the program's
// coupling-coefficient routines), and a harness that holds the work storage of a run and
// the channels the magnetic part uses.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::magnetic::testing {

// Basis of f1 as the setup phase orders it: J = 7/2 with MJ = 7/2 .. -7/2 (states 1..8),
// then J = 5/2 with MJ = 5/2 .. -5/2 (states 9..14).
inline constexpr int kStates = 14;
struct BasisState {
  int twice_j;
  int twice_m;
};
BasisState basis_state(int s);  // s = 1..14

// Dense real matrix (row-major, 14 x 14) of one moment record: p = 1 L, 2 the spin term 2S;
// c = 1 z, 2 x, 3 y multiplied by -i (real antisymmetric).
using Dense = std::array<double, kStates * kStates>;
Dense moment_matrix(int p, int c);

// The triplets of one record group: lower triangle, the diagonal ones first, row by row.
struct Triplets {
  std::int64_t ndiag = 0;
  std::vector<std::int64_t> row, col;
  std::vector<double> value;
};
Triplets moment_triplets(int p, int c);

// Writes the six moment record groups (L z, x, y, then 2S z, x, y) to the hand-over channel
// as the setup phase does: lower-triangle triplets, the diagonal ones first. `empty` writes
// groups without triplets; `undefined_x` makes the (L, x) values undefined numbers.
void write_moment_records(int unit, bool empty = false, bool undefined_x = false);

// Work storage and channels of one magnetic calculation. Channel 6 and the scratch text
// channels 7, 8, 10 are captured in memory; channels 2 and 3 are binary scratch files.
// `nbas` states: the f1 basis (14), or more for the size checks, whose records are empty.
struct MagneticHarness {
  explicit MagneticHarness(std::int64_t nbas = kStates);
  ~MagneticHarness();
  std::int64_t NBAS;
  std::int64_t LDV;
  std::vector<double> W;
  std::vector<double> VR2;
  std::vector<std::complex<double>> VC;
  std::vector<double> WKLA = std::vector<double>(2000, 0.0);
  std::vector<double> WKMU1 = std::vector<double>(23814, 0.0);
  std::vector<double> WKMU2 = std::vector<double>(23814, 0.0);
  std::vector<double> WKXTL = std::vector<double>(2000, 0.0);
  std::vector<double> HPACK = std::vector<double>(1000, 0.0);
  std::vector<std::int64_t> IROW = std::vector<std::int64_t>(1000, 0);
  std::vector<std::int64_t> JCOL = std::vector<std::int64_t>(1000, 0);
  std::array<double, 9> AXMAT = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column-major
  std::vector<double> K = {1.0};
  std::vector<double> T = {300.0};
  double VLEC1 = 1.0, VLEC2 = 1.0, VLEC3 = 1.0;
  std::int64_t CFREAL = 1, MOLS = 3, GTEN = 0, LATT = 0;
  std::int64_t NK = 1, NTEMP = 1;
  bool no_temp_line = false;
  // Makes every value of the (L, x) records an undefined number.
  bool undefined_records = false;

  // Eigenvector `level` (1-based column) := basis state `s`, times `factor`.
  void set_vector(int level, int s, std::complex<double> factor = 1.0);
  // Adds `factor` times basis state `s` to eigenvector `level`.
  void add_to_vector(int level, int s, std::complex<double> factor);
  // Writes the moment records (empty ones unless the basis is that of f1) to channel 2,
  // rewinds it and runs VLSETUP with the settings above; NK and NTEMP from K and T.
  void run();
  std::string output() const;
  std::string scratch(int unit) const;
  // WKLA(r, level, col) of the last run with NLEV levels.
  double level_sum(int r, int level, int col, int nlev) const {
    return WKLA[(r - 1) + 6 * (level - 1) + 6 * nlev * (col - 1)];
  }
};

// Free-ion order of the eigenvectors: the six J = 5/2 states (energy 0) first, then the
// eight J = 7/2 states at `splitting` cm-1.
void set_free_ion(MagneticHarness& h, double splitting);

// An axial field's Kramers doublet |5/2, +-MJ> (twice_mj = 1, 3, 5) as levels 1 and 2 at
// energy 0, the other J = 5/2 doublets at 100 and 200 cm-1, J = 7/2 at 3000 cm-1.
void place_doublet(MagneticHarness& h, int twice_mj);

}  // namespace quorvel::magnetic::testing
