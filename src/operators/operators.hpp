// The setup phase: reads the setup file and the configuration's table file, builds the
// operator matrices in the |S L J MJ> basis and writes them to the hand-over channel.
//
// Hand-over file (channel 2), one binary record per item group, in this order:
//   R1  LQN (3), NCONF, TITLE (72 characters)
//   R2  CFCOEF (16 x 30 complex, KQ fastest), CFREAL, KQZERO (16 64-bit flags, all bits set
//       for true), NPACK, NBAS, AXMAT (3 x 3 doubles, first index fastest)
//   E1, E2, E3, SO: packed matrices of NPACK doubles
//   for KQ = 2..16 (K = 2, 4, 6 outer, q = 0..K inner) with KQZERO(KQ) false: the real
//       record (+q and -q parts side by side), and when CFREAL is not 1 and q > 0 the
//       imaginary record (the +q part negated)
//   24 moment records: groups (L,z), (L,x), (L,-iy), (2S,z), (2S,x), (2S,-iy), each a head
//       (NDIAG, IFIRST, NTRIP), NTRIP rows, NTRIP columns, NTRIP values.
// Packed matrix: lower triangle row by row, element (i, j), j <= i, at position
// i(i-1)/2 + j (1-based); real parts symmetric, imaginary parts antisymmetric.
#pragma once

#include <complex>
#include <cstdint>
#include <string_view>

namespace quorvel::operators {

// The setup phase. Arrays are Fortran-ordered (first index fastest), with the extents of the
// main routine: HPACK 6,126,750; IBAS 3500 x 5; ISOL, ICFL 10000 x 11; IROW, JCOL 45,562,500;
// IELL 500 x 7 x 3; J2BAS, M2BAS 3500; AOMF 7 x 3 x 20; LTYP 20. Returns with the hand-over
// file complete (not rewound); ends the run with an error line at bad input.
void RDSET(double* HPACK, std::int64_t* IBAS, std::int64_t* ISOL, std::int64_t* ICFL,
           std::int64_t* IROW, std::int64_t* JCOL, std::int64_t* IELL, std::int64_t* J2BAS,
           std::int64_t* M2BAS, std::int64_t& PRTL, double* AOMF, std::int64_t* LTYP);

// Appends the 24 moment records of L and 2S (spin g-factor 2) to channel 2. HPACK (NHP
// doubles) is work space and ends holding the last component's values; IBAS as above with
// leading dimension LD; IROW, JCOL hold the triplets, capacities NII and NJJ. A component
// with more triplets than the capacities ends the run with the line " NII=... NJJ=... LESS
// THAN NDD2=..." and the stop word NDD2, after its head record.
void ANGMOM(double* HPACK, std::int64_t NHP, const std::int64_t* IBAS, std::int64_t LD,
            std::int64_t NBAS, std::int64_t* IROW, std::int64_t NII, std::int64_t* JCOL,
            std::int64_t NJJ);

// What the hand-over head carries from the setup file: the configuration, the title and
// the crystal-field head of the geometry.
struct SetupHead {
  std::int64_t NCONF = 0;
  std::string_view TITLE;                         // 72 characters
  const std::complex<double>* CFCOEF = nullptr;   // 16 x 30, KQ fastest
  std::int64_t CFREAL = 1;                        // 1 real, 2 complex
  const bool* KQZERO = nullptr;                   // 16 flags: component without a record
  const double* AXMAT = nullptr;                  // 3 x 3 metal frame, first index fastest
};

// The steps of the setup phase after the table file is read: the two head records, the
// electrostatic, spin-orbit and crystal-field records with their print-level-2 listings,
// the crystal-field sums UP2, UP4, UP6, and last ANGMOM. Lists and basis as RDTAB leaves
// them (row counts NSO, NCF, NEL; NBAS states).
void write_hand_over(const SetupHead& head, double* HPACK, const std::int64_t* IBAS,
                     std::int64_t NBAS, const std::int64_t* ISOL, std::int64_t NSO,
                     const std::int64_t* ICFL, std::int64_t NCF, const std::int64_t* IELL,
                     std::int64_t NEL, std::int64_t* IROW, std::int64_t* JCOL, std::int64_t PRTL);

// The matrices of U(2), U(4), U(6) in the basis, for the intensities of the run phase:
// packed layout of the matrix records (6,126,750 doubles each, only the first NPACK used),
// the sum over q of the real crystal-field records of rank k that were built. Positions of
// components flagged in KQZERO stay 0, and nothing of the imaginary records enters. Zero
// before the setup phase.
const double* UP2();
const double* UP4();
const double* UP6();

// Restores the start state of the phase (UP2, UP4, UP6 zero) for a further run in the same
// process.
void reset_operators_state();

}  // namespace quorvel::operators
