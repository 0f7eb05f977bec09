// The steps of the run phase and the data they hand on to each other (internal to run/).
// Energies and parameters in cm-1. Matrices column-major with leading dimension NBMAX;
// basis states and levels are numbered from 1 in comments, from 0 in the arrays.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "io/capacities.hpp"
#include "io/large_array.hpp"
#include "magnetic/magnetic.hpp"

namespace quorvel::run {

inline constexpr std::int64_t kComponents = 16;   // (K,Q), K = 0,2,4,6, 0 <= Q <= K
inline constexpr std::int64_t kCoefColumns = 30;  // 3 bond kinds x 10 ligand types
inline constexpr std::int64_t kMaxTypes = 10;
inline constexpr std::int64_t kMaxTwoJ = 25;

// Rank K and component Q of crystal-field component KQ = (K/2)^2 + Q + 1 (1-based).
inline std::int64_t rank_of(std::int64_t KQ) { return KQ == 1 ? 0 : KQ <= 4 ? 2 : KQ <= 9 ? 4 : 6; }
inline std::int64_t component_of(std::int64_t KQ) {
  const std::int64_t h = rank_of(KQ) / 2;
  return KQ - h * h - 1;
}

// The two head records of the hand-over file.
struct HandOverHead {
  std::int64_t LQN = 3;
  std::int64_t NCONF = 0;
  std::string TITLE;
  // CFCOEF(KQ, j) at [(KQ-1) + (j-1)*16]: coefficient of ligand parameter j (e(sigma), e(pi x),
  // e(pi y) of type t in columns 3t-2, 3t-1, 3t) in B(K,Q).
  std::array<std::complex<double>, kComponents * kCoefColumns> CFCOEF{};
  std::int64_t CFREAL = 1;  // 1 real potential, otherwise complex
  std::array<bool, kComponents> KQZERO{};
  std::int64_t NPACK = 0;
  std::int64_t NBAS = 0;
  std::array<double, 9> AXMAT{};  // AXMAT(i, j) at [(i-1) + (j-1)*3]
};

// The settings of the run file. Lines that are missing leave these values.
struct RunSettings {
  std::int64_t NVEC = 0, EORF = 0, MAGN = 0, GTEN = 0, NPGRP = 0, MOLS = 0, LATT = 0;
  bool MOLS_read = false, VLEC_read = false;
  std::int64_t NT = 0;      // ligand types of the ESIG line
  std::vector<double> P;    // 3*NT+4: E1, E2, E3, ZETA, then e(sigma), e(pi x), e(pi y) per type
  bool P_reserved = false;
  std::array<double, 3> VLEC{magnetic::kNoVlecLine, magnetic::kNoVlecLine, magnetic::kNoVlecLine};
  std::int64_t NTEMP = 0;
  std::vector<double> T;    // temperatures, K
  bool T_reserved = false;
  std::int64_t NK = 0;
  std::vector<double> K;    // orbital reduction factors
  bool K_reserved = false;
};

// Static storage of the run phase that lives across the whole program run.
struct RunStatics {
  std::array<std::array<double, 3>, 13> OMEGA{};  // row N-1: Omega2, Omega4, Omega6 (cm2)
  double REFIND = 1.8;
  std::array<double, 4> FIPAR{};
  bool LSYML = false;
  std::array<double, 3> FSLAT{};
  std::array<double, kComponents> BKQR{}, BKQI{};
  std::array<double, NLIGMAX> ESIGL{}, EPIXL{}, EPIYL{};
  std::array<std::int64_t, NBMAX> JDOM{};
  std::array<double, NBMAX> XINT{};
  std::array<std::int64_t, NBMAX> LEVGRP{};
  // E1 times U(2), U(4), U(6) in the basis (symmetric), packed as the matrix records: the
  // lower triangle row by row, NPACK of NPMAX elements used.
  io::LargeArray<double> UK2, UK4, UK6;
};
RunStatics& statics();

// Arrays handed by the main routine, with the counts that describe them.
struct RunArrays {
  double *HR, *HI, *VR, *VI, *HPACK, *VR2, *W;
  std::complex<double>* VC;
  double *WKLA, *WKMU1, *WKMU2, *WKXTL;
  std::int64_t *IROW, *JCOL, *J2BAS, *M2BAS;
  std::int64_t PRTL;
  double* AOMF;
  std::int64_t* LTYP;
};

// Column-major element (i, j), 0-based, of an NBMAX x NBMAX matrix.
inline std::size_t at(std::int64_t i, std::int64_t j) {
  return static_cast<std::size_t>(i + j * NBMAX);
}

// --- hand-over file and run file (run_file.cpp) ---------------------------------------
// Rewinds channel 2 and reads the two head records; checks their counts against the
// capacities (a damaged file is a file-layer failure).
HandOverHead read_head_records();
// Reads the run file on channel 12 to its end; ends the run at a bad line.
RunSettings read_run_file(std::int64_t NCONF);
// Checks the settings against the setup: ligand types against the ESIG values.
void check_ligand_types(const RunSettings& s, std::int64_t NLIG, const std::int64_t* LTYP);

// --- parameters and their listings (parameters.cpp) ----------------------------------
// Completes P, forms B(K,Q), writes the parameter listings and applies the hole rule.
void form_parameters(RunSettings& s, const HandOverHead& h, const RunArrays& a,
                     std::int64_t NLIG);

// --- Hamiltonian (hamiltonian.cpp) ----------------------------------------------------
// Rewinds channel 2, adds every matrix record into HR/HI with its parameter and fills
// UK2, UK4, UK6 (E1 times the real crystal-field records of each rank).
void assemble_hamiltonian(const RunSettings& s, const HandOverHead& h, const RunArrays& a);
// Diagonalises and sorts: W ascending, VR2 and (complex potential) VC, one column per level.
// A solver failure writes its error line and ends the run.
void diagonalise(const HandOverHead& h, const RunArrays& a);

// --- listing phase (eigenvectors.cpp, intensities.cpp, level_list.cpp) ----------------
// JP(t, L) at [t + 26*(L-1)]: weight of the multiplets with 2J = t in level L.
std::vector<double> j_projections(const HandOverHead& h, const RunArrays& a);
void set_dominant_multiplets(const std::vector<double>& JP, std::int64_t NBAS);
void write_eigenvectors(const RunSettings& s, const HandOverHead& h, const RunArrays& a);
// XINT of every state, averaged over degenerate groups.
void prepare_intensities(const HandOverHead& h, const RunArrays& a);
// The printed intensity of level L (1-based) while W still holds absolute energies.
double printed_intensity(std::int64_t L, const double* W);
void write_level_list(const RunSettings& s, const HandOverHead& h, const RunArrays& a,
                      const std::vector<double>& JP);
// The J-projection header numbers of the plain list and one row's 13 values, by the
// parity of NCONF.
void write_j_header(std::int64_t NCONF);
std::array<double, 13> j_values(const std::vector<double>& JP, std::int64_t L,
                                std::int64_t NCONF);

// --- neighbouring phases (neighbour_phases.cpp) ---------------------------------------
std::int64_t ligand_count();  // NLIG of the setup phase
void check_orientation();     // the setup phase's orientation check; may end the run
// The point-group range test and the labelling call; may rotate degenerate pairs of VR2/VC.
void label_levels(const RunArrays& a, const HandOverHead& h, std::int64_t NPGRP);
std::string level_label(std::int64_t L);  // 4 characters, blank when unlabelled
bool product_flag(std::int64_t NPGRP, const std::string& ground, const std::string& level);
// The labelled form of the level list: its header with the J numbers, and one row (JPROW
// the row's 13 J-projection values).
void write_labelled_header(std::int64_t NCONF);
void write_labelled_row(std::int64_t L, const std::string& label, bool flag, double FINT,
                        double W_abs, double W_rel, const double* JPROW);
void run_magnetic_part(const RunSettings& s, const HandOverHead& h, const RunArrays& a);

}  // namespace quorvel::run
