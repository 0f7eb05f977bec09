// The Hamiltonian of f^n built in Slater determinants: the one-electron matrix of
// term_matrices.hpp and the Coulomb repulsion from Slater integrals F^k (cm-1).
#pragma once

#include "term_matrices.hpp"

namespace quorvel::tablecheck {

// Eigenvalues, ascending, over the C(14, n) determinants; f[k/2] = F^k for k = 0, 2, 4, 6.
std::vector<double> determinant_spectrum(int n, const FieldParameters& p, const double (&f)[4]);

// Racah's E0 .. E3 of the Slater integrals F^0 .. F^6 (F_k = F^k / D_k, D = 1, 225, 1089,
// 184041/25): E0 = F0 - 10 F2 - 33 F4 - 286 F6, E1 = (70 F2 + 231 F4 + 2002 F6)/9,
// E2 = (F2 - 3 F4 + 7 F6)/9, E3 = (5 F2 + 6 F4 - 91 F6)/3.
void racah_parameters(const double (&f)[4], double (&e)[4]);

}  // namespace quorvel::tablecheck
