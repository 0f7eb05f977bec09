// The magnetic part of a run: Van Vleck susceptibilities of the molecule and of the crystal,
// and the g-squared tensor of the lowest level, from the eigenvectors of the Hamiltonian and
// the angular-momentum records (L and 2S, components z, x, y) that follow the matrix records
// on the hand-over channel.
//
// Conventions shared by all routines here:
// - Arrays are Fortran-ordered (first index fastest), 1-based in the comments: element (i, j)
//   of a matrix with leading dimension LD is at [(i-1) + (j-1)*LD].
// - Energies in cm-1, relative to the ground state (W(1) = 0, ascending); temperatures in K.
// - Magnetic tensors are held in the moment-component order Z, X, Y (c = 1 z, 2 x, 3 y); the
//   six components are numbered 1 ZZ, 2 ZX, 3 XX, 4 ZY, 5 XY, 6 YY. Direction cosines are
//   reordered to x, y, z before angles are printed.
// - Susceptibilities in cm3 mol-1 (printed times 1e6), moments in Bohr magnetons.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>

namespace quorvel::magnetic {

// Values the run phase passes for run-file lines that were never read, so that the magnetic
// part can refuse the calculation with a clear line instead of computing from nothing:
// - no VLEC line: VLEC(1) = VLEC(2) = VLEC(3) = kNoVlecLine (a quiet NaN; a read value is
//   never NaN, the run-file reader refuses it);
// - no TEMP line: NTEMP = kNoTempLine (a TEMP line never gives a negative count);
// - no MOLS line: MOLS = kNoMolsLine (refused like any MOLS below 1);
// - no KVAL line: NK = 0 (a KVAL line always has at least one value).
inline constexpr double kNoVlecLine = std::numeric_limits<double>::quiet_NaN();
inline constexpr std::int64_t kNoTempLine = -1;
inline constexpr std::int64_t kNoMolsLine = 0;

// Entry of the magnetic part, called once after the level list when MAGN is non-zero.
// VLEC1: second-order Zeeman limit (cm-1): states with W <= VLEC1 enter the Van Vleck sums.
// VLEC2: thermal-occupancy limit (cm-1): states with W <= VLEC2 are thermally occupied.
// VLEC3: level-grouping tolerance (cm-1). Whatever it is, states closer than
// max(1e-6 cm-1, 1e-9 times the largest |W|) fall into one level: the eigen-solver leaves
// the partners of a degenerate level about that far apart.
// WKLA (NLA doubles), WKMU1 and WKMU2 (NLCMU doubles each), WKXTL (NXTL doubles): work.
// W: NBAS energies above the ground state, ascending. LDV: leading dimension (3500) of VC
// (complex eigenvectors, used when CFREAL = 2) and VR2 (real eigenvectors, CFREAL = 1), one
// column per level. K (NK orbital reduction factors), T (NTEMP temperatures, K).
// HPACK, IROW, JCOL: buffers (of NPACK, NIROW, NJCOL elements) into which the moment records
// are read. LATT: crystal class (0 none, 1 monoclinic, 2 orthorhombic, 3 tetragonal or
// hexagonal). AXMAT (3 x 3): AXMAT(i, j) = cosine between metal axis i (x, y, z) and
// orthogonalised crystal axis j (a, b, c). MOLS: components computed (1 isotropic, 2 axial,
// 3 diagonal, 4 and above the full tensor). GTEN non-zero: the g-squared tensor is printed.
//
// Writes the listing of the counts, or the lines that refuse the calculation, to channel 6.
// A refused or undersized calculation ends with " SUBROUTINE VLECK HAS NOT BEEN CALLED " and
// returns normally; LATT outside 0..3 ends the run (RunStop with "GOTO-FEHLER") after the
// molecular table. Reads channel 2 from its current position (after the last crystal-field
// record); writes channels 3, 7, 8 and 10.
void VLSETUP(double VLEC1, double VLEC2, double VLEC3, double* WKLA, std::int64_t NLA,
             double* WKMU1, std::int64_t NLCMU, const double* W, std::int64_t LDV,
             const std::complex<double>* VC, const double* VR2, const double* K,
             std::int64_t NK, const double* T, std::int64_t NTEMP, double* WKMU2, double* WKXTL,
             std::int64_t NXTL, double* HPACK, std::int64_t NPACK, std::int64_t NBAS,
             std::int64_t* IROW, std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL,
             std::int64_t LATT, const double* AXMAT, std::int64_t CFREAL, std::int64_t MOLS,
             std::int64_t GTEN);

// The magnetic calculation proper, with the counts of VLSETUP: NINCL states in the
// second-order sums, NSTAT thermally considered states (NSTAT <= NINCL), NLEV levels.
// WKMUR and WKMUI receive the real and imaginary parts of the moment matrix elements
// (6 blocks of NINCL x NSTAT each); WKLA the level sums (6 x NLEV x 7); WKXTL the Boltzmann
// factors (NLEV). NPACK, NIROW and NJCOL are the buffer lengths (not needed for the reads).
// VLEC3 is the tolerance of the level sums' grouping: a state stays in the level of the
// states before it while its energy is at most VLEC3 above the level's first state (VLSETUP
// passes the run file's tolerance, raised to just below the degeneracy floor when it lies
// below); the other arguments as for VLSETUP.
void VLECK(std::int64_t NINCL, std::int64_t MOLS, std::int64_t NSTAT, std::int64_t NPACK,
           double* WKLA, double* WKMUR, double* WKMUI, std::int64_t CFREAL, const double* W,
           std::int64_t LDV, const double* VR2, const std::complex<double>* VC, const double* K,
           std::int64_t NK, const double* T, std::int64_t NTEMP, double* WKXTL, double* HPACK,
           std::int64_t* IROW, std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL,
           std::int64_t LATT, const double* AXMAT, std::int64_t NLEV, double VLEC3,
           std::int64_t GTEN);

// Householder reduction of the real symmetric matrix A (NM x N, only its lower triangle is
// read; A is not changed) to tridiagonal form: D the diagonal, E(i) the sub-diagonal element
// between rows i-1 and i (E(1) = 0), Z (NM x N) the orthogonal transformation. EISPACK TRED2
// (Martin, Reinsch and Wilkinson 1968).
void TRED2(std::int64_t NM, std::int64_t N, const double* A, double* D, double* E, double* Z);

// QL iteration with implicit shifts on the output of TRED2: D becomes the eigenvalues, Z the
// eigenvectors (column j belongs to D(j)), E is destroyed. The results are NOT sorted and the
// signs of the vectors are those the rotations leave; the printed principal axes depend on
// both. IERR = 0, or l when eigenvalue l has not converged in 30 iterations. EISPACK TQL2
// (Bowdler, Martin, Reinsch and Wilkinson 1968) with the precision constant 2^-30.
void TQL2(std::int64_t NM, std::int64_t N, double* D, double* E, double* Z, std::int64_t& IERR);

}  // namespace quorvel::magnetic
