// Angular-momentum algebra of the setup phase: the factorial table, the triangle
// coefficient, Wigner 3j and 6j symbols (Racah 1942, Condon-Shortley phases) and the two
// coupling factors that turn reduced matrix elements of the table file into matrix elements
// between |S L J MJ> states.
//
// Conventions. The symbols take true angular momenta and projections as doubles, half
// integers allowed (J = 5/2 is passed as 2.5). Every whole number that a factorial or a
// sign needs is formed by adding 0.02 and cutting toward zero, and a quantity counts as
// negative when it plus 0.02 is below 0.001; a failed selection rule gives exactly 0. All
// arithmetic is IEEE double, in the order of the Racah sums as written in the source, so
// the values agree to the last bit with the program's historic output.
#pragma once

#include <cstdint>

namespace quorvel::algebra {

// Fills the factorial table: FAC(1) = 1, FAC(n) = FAC(n - 1) * n for n = 2 to 60 as a
// running product in doubles (above 27! the entries are the running product, not the
// nearest double). The table is also filled when the program starts, so the symbols are
// usable before the setup phase; refilling gives the same bits.
void fill_FAC();

// n! from the table, n = 1 to 60; FAC(0) = 1 (the factor that stands for 0!). An argument
// above 60 ends the run with an error line (no coupling coefficient of the program needs
// one; it can only come from arguments outside the shell's range).
double FAC(std::int64_t n);

// Triangle coefficient Delta(a, b, c) = sqrt((a+b-c)! (a-b+c)! (-a+b+c)! / (a+b+c+1)!).
// No triangle test of its own.
double DELTA(double a, double b, double c);

// Wigner 3j symbol (j1 j2 j3 / m1 m2 m3).
double THREEJ(double j1, double j2, double j3, double m1, double m2, double m3);

// Wigner 6j symbol {j1 j2 j3 / j4 j5 j6}.
double SIXJ(double j1, double j2, double j3, double j4, double j5, double j6);

// Crystal-field coupling factor <S L J M| sum_i Y(k,q)(i) |S L' J' M'> per unit reduced
// element <S L||U(k)||S L'>, with 12.56636 standing for 4 pi. IBAS: basis table,
// Fortran order with leading dimension LD (state index fastest; columns 1 index, 2 2L,
// 3 2S, 4 2J, 5 2MJ); i is the bra state, j the ket state (1-based); l the shell's orbital
// quantum number as an integer (LQN) and as a double (XL); k the rank, q the component.
double CFFAC(const std::int64_t* IBAS, std::int64_t LQN, std::int64_t i, std::int64_t j,
             double XL, std::int64_t k, std::int64_t q, std::int64_t LD);

// Spin-orbit coupling factor between bra state i and ket state j (same IBAS layout) per
// unit spin-orbit parameter and per unit reduced element of V(11); XL is l as a double.
// Only meaningful for states of equal 2J and 2MJ (not tested).
double SOFAC(const std::int64_t* IBAS, std::int64_t i, std::int64_t j, double XL,
             std::int64_t LD);

}  // namespace quorvel::algebra
