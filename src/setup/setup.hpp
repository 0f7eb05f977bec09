// The setup file, the structure geometry, the angular-overlap coefficients of the ligand
// field and the orientation check of the molecule.
//
// Order of a setup phase: read_setup_head (title, print level, configuration), then
// write_geometry_announcement, then GEOM (cell, weight, atoms, metal frame, ligands, END line,
// crystal-field coefficient table). ORIENT is called later by the run phase.
//
// Storage conventions: arrays are Fortran-ordered (first index fastest), indices in comments
// are 1-based. Lengths are in the unit of the cell (usually Angstrom), angles in radians
// unless stated.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>

#include "io/capacities.hpp"

namespace quorvel::setup {

inline constexpr std::int64_t NKQ = 16;    // crystal-field components (K,Q), K = 0,2,4,6, 0 <= Q <= K
inline constexpr std::int64_t NLPAR = 30;  // ligand parameters: e(sigma), e(pi x), e(pi y) of 10 types
inline constexpr std::size_t kTitleLength = 72;
inline constexpr std::size_t kAtomNameLength = 5;

// What the setup phase leaves for the later phases. One instance per process
// (setup_state()); reset_setup_state() restores the start values.
struct SetupState {
  // Head of the setup file.
  std::string TITLE = std::string(kTitleLength, ' ');  // 72 characters, blank-padded
  std::int64_t PRTL = 0;   // print level (copy of the value handed back to the caller)
  std::int64_t NCONF = 0;  // number of f electrons, 1 to 13
  std::int64_t KR = 0;     // 1 - (NCONF mod 2): 1 for an even electron count (for the table reader)

  // Cell: a, b, c in length units; alpha, beta, gamma in radians (after the cell listing).
  std::array<double, 6> CELL{};
  // Weight of every ligand line in the crystal-field sums; 2 marks a centrosymmetric molecule.
  std::int64_t MULT = 0;

  // Atom table: NAT atoms in file order; names of 5 characters, blank-padded; orthogonal
  // coordinates (first axis along a, second in the ab plane, third along a x b).
  std::int64_t NAT = 0;
  std::array<std::string, NATMAX> ATNAM;
  std::array<double, NATMAX> XC{}, YC{}, ZC{};

  // Metal frame: AXMAT(i,j) at [(i-1) + (j-1)*3] is the component along orthogonal crystal
  // axis j of metal axis i (1 x, 2 y, 3 z); every row is a unit vector.
  std::array<double, 9> AXMAT{};

  // Ligands: NLIG is the number of ligands (numbered 1..NLIG in file order); NTYP the largest
  // ligand type named.
  std::int64_t NLIG = 0;
  std::int64_t NTYP = 0;

  // Crystal-field head. CFCOEF(KQ,c) at [(KQ-1) + (c-1)*16]: coefficient of ligand parameter c
  // (c = s + 3(t-1); s = 1 sigma, 2 pi x, 3 pi y; t the ligand type) in B(K,Q), the
  // coefficient of the normalised Y(K,Q) in the potential; KQ = (K/2)^2 + Q + 1.
  // KQZERO(KQ): every coefficient of component KQ vanishes. CFREAL: 1 real, 2 complex.
  std::array<std::complex<double>, NKQ * NLPAR> CFCOEF{};
  std::int64_t CFREAL = 1;
  std::array<bool, NKQ> KQZERO{};

  SetupState();
};

SetupState& setup_state();
void reset_setup_state();

// Reads the head of the setup file from channel 5: the title line, the optional PRTL line and
// the configuration line. PRTL := 0, then the value of a PRTL line. Fills TITLE, PRTL, NCONF,
// KR of the state. Ends the run with an error line when the configuration number is not 1..13.
void read_setup_head(std::int64_t& PRTL);

// Writes the four lines that announce the configuration and the title (channel 6).
void write_geometry_announcement();

// Reads the body of the setup file (cell line to END line) from channel 5, builds the atom
// table, the metal frame, every ligand frame and the angular-overlap factors, writes the
// structure listings to channel 6 and forms the crystal-field head.
//   CFCOEF  16 x 30 complex, Fortran order (see SetupState), written
//   CFREAL  written: 1 real, 2 complex
//   KQZERO  16 flags, written
//   PRTL    print level, read only
//   AOMF    7 x 3 x 20 doubles, AOMF(k,s,L) at [(k-1) + 7(s-1) + 21(L-1)]: factor of real
//           f orbital k (1 z^3, 2/3 xz^2/yz^2, 4/5 z(x^2-y^2)/xyz, 6/7 x(x^2-3y^2)/y(3x^2-y^2))
//           for overlap kind s (1 sigma, 2 pi x, 3 pi y) of ligand L; weight not included
//   LTYP    20 integers, LTYP(L) = type of ligand L
// The state also keeps a copy of CFCOEF, CFREAL and KQZERO. Ends the run with an error line at
// bad input.
void GEOM(std::complex<double>* CFCOEF, std::int64_t& CFREAL, bool* KQZERO, std::int64_t PRTL,
          double* AOMF, std::int64_t* LTYP);

// C := (A x B) / |A x B|; three doubles each. No test for a zero length.
void UNCROS(const double* A, const double* B, double* C);

// All eigenvalues and eigenvectors of a small real symmetric matrix by cyclic-pivot Jacobi
// rotations. A: LDA x N, column-major; reads the diagonal and the strict upper triangle and
// rotates the latter to zero. NOVEC = 0: V (LDA x N) gets the unit eigenvectors as columns.
// D: eigenvalues ascending. NROT: rotations made. Ends the run with an error line when 1000
// rotations do not converge.
void EIGSYM(double* A, std::int64_t N, std::int64_t LDA, std::int64_t NOVEC, double* D,
            double* V, std::int64_t& NROT);

// sqrt(a^2 + b^2) without forming the squares (Moler and Morrison 1983). Finite arguments.
double SAFHYP(double a, double b);

// (X3,Y3,Z3) := (X1,Y1,Z1) x (X2,Y2,Z2); the results must not share storage with the inputs.
void CROSS(double X1, double Y1, double Z1, double X2, double Y2, double Z2, double& X3,
           double& Y3, double& Z3);

// Checks that the metal z axis lies along the unique principal axis of inertia of the atoms.
// Returns without output when it does; otherwise (also when the inertia tensor overflows and
// its moments are not finite) writes the two axes and an error line and ends the run. An atom
// name that is no element symbol ends the run with its own line.
void ORIENT();

// Atomic number (0 dummy X, 1..103) of a 2-character symbol; a digit in the second place
// becomes a blank first. Ends the run with an error line for an unknown symbol.
std::int64_t ELEMNO(std::string& SYM);

// Upper case in place: bytes 0..31 become blanks, a..z become A..Z.
void UPCASE(std::string& NAME);

}  // namespace quorvel::setup
