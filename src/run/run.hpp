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
// AOMF 7 x 3 x 20; LTYP 20. Returns when the run is complete; ends the run with an error
// line at bad input.
void MPROG(double* HR, double* HI, double* VR, double* VI, double* HPACK, double* VR2, double* W,
           std::complex<double>* VC, double* WKLA, double* WKMU1, double* WKMU2, double* WKXTL,
           std::int64_t* IROW, std::int64_t* JCOL, std::int64_t* J2BAS, std::int64_t* M2BAS,
           std::int64_t& PRTL, double* AOMF, std::int64_t* LTYP);

}  // namespace quorvel::run
