// The table reader: reads the table file of the run's configuration back and builds the
// basis of |S L J MJ> states and the lists of exact reduced matrix elements.
#pragma once

#include <cstdint>

namespace quorvel::tables {

// Reads f_NCONF.out on channel 13 (opened here, left open) up to its end record "ZZ".
// All tables are Fortran-ordered, row index fastest, 64-bit integers:
//   ISOL (10000 x 11): V(11) rows: 1 bra index, 2 bra 2L, 3 bra 2S, 4 ket index, 5 ket 2L,
//        6 ket 2S, 7 A, 8 B, 9 C; value A sqrt(B/C). NSO rows.
//   ICFL (10000 x 11): U(k) rows of the U(2), U(4), U(6) sections in file order: columns 1
//        to 6 as ISOL, 7 k, 8 A, 9 B, 10 C; value A sqrt(B/C). NCF rows.
//   IBAS (3500 x 5): basis states: 1 running index ("SENIORITY"), 2 2L, 3 2S, 4 2J, 5 2MJ;
//        terms in the order of the basis line, 2J descending within a term, 2MJ descending
//        within a multiplet. NBAS states; J2BAS, M2BAS (3500) repeat columns 4 and 5.
//   IELL (500 x 7 x 3): electrostatic rows, plane k = 1..LQN the coefficient of Ek:
//        1 bra index, 2 ket index, 3 2L, 4 2S, 5 A, 6 B, 7 C; value (A/B) sqrt(C). NEL rows.
// LQN: planes of IELL to fill (3). KR = 1 - NCONF mod 2 (basis listing only). PRTL >= 2
// echoes the file and lists the basis on channel 6. A missing file is a failure of the
// file layer; a file that breaks the table format, or whose headers name another
// configuration than f^min(NCONF, 14 - NCONF), ends the run with an error line naming the
// file, before anything is stored out of bounds.
void RDTAB(std::int64_t* ISOL, std::int64_t* ICFL, std::int64_t& NSO, std::int64_t& NCF,
           std::int64_t* IBAS, std::int64_t& NBAS, std::int64_t* IELL, std::int64_t& NEL,
           std::int64_t LQN, std::int64_t KR, std::int64_t NCONF, std::int64_t* J2BAS,
           std::int64_t* M2BAS, std::int64_t PRTL);

}  // namespace quorvel::tables
