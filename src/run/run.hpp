// The run phase: reads the run file, builds and diagonalises the Hamiltonian from the
// hand-over records and writes the parameter listings, eigenvectors, level list and the
// magnetic results.
#pragma once

#include <complex>
#include <cstdint>

namespace quorvel::run {

// The run phase. Arrays are Fortran-ordered (first index fastest) with the extents of the
// main routine: HR, HI, VR, VI, VR2 3500 x 3500; HPACK 6,126,750; W 3500; VC 3500 x 3500
// complex; WKLA, WKXTL 2000; WKMU1, WKMU2 23814; IROW, JCOL 45,562,500; J2BAS, M2BAS 3500;
// AOMF 7 x 3 x 20; LTYP 20. Expects channel 2 to hold the complete hand-over record stream,
// channel 12 open on the run file at its first line, and channels 6, 8 and 9 open for
// writing. Returns when the run is complete; on bad input or a failed eigen-solver it writes
// its error line to channel 6 and ends the run (io::RunStop).
// On return: W(1..NBAS) energies above the ground state (cm-1, ascending), VR2 the real parts
// of the eigenvectors (one column per level), VC the complex eigenvectors (complex potential
// only; in the real problem VC is not written).
void MPROG(double* HR, double* HI, double* VR, double* VI, double* HPACK, double* VR2, double* W,
           std::complex<double>* VC, double* WKLA, double* WKMU1, double* WKMU2, double* WKXTL,
           std::int64_t* IROW, std::int64_t* JCOL, std::int64_t* J2BAS, std::int64_t* M2BAS,
           std::int64_t& PRTL, double* AOMF, std::int64_t* LTYP);

// Restores the run phase's static settings (intensity parameters, refractive index, free-ion
// parameters, the SYML flag) to their values at program start. For tests and fuzzers that
// run the phase several times in one process.
void reset_run_state();

}  // namespace quorvel::run
