// The setup phase: reads the setup file and the configuration's table file, builds the
// operator matrices in the |S L J MJ> basis and writes them to the hand-over channel.
#pragma once

#include <cstdint>

namespace quorvel::operators {

// The setup phase. Arrays are Fortran-ordered (first index fastest), with the extents of the
// main routine: HPACK 6,126,750; IBAS 3500 x 5; ISOL, ICFL 10000 x 11; IROW, JCOL 45,562,500;
// IELL 500 x 7 x 3; J2BAS, M2BAS 3500; AOMF 7 x 3 x 20; LTYP 20. Returns with the hand-over
// file complete (not rewound); ends the run with an error line at bad input.
void RDSET(double* HPACK, std::int64_t* IBAS, std::int64_t* ISOL, std::int64_t* ICFL,
           std::int64_t* IROW, std::int64_t* JCOL, std::int64_t* IELL, std::int64_t* J2BAS,
           std::int64_t* M2BAS, std::int64_t& PRTL, double* AOMF, std::int64_t* LTYP);

}  // namespace quorvel::operators
