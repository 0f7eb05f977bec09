// The Hamiltonian of f^n in the |S L J MJ> basis built from a table text alone (electron
// repulsion, spin-orbit coupling and a ligand field in Wybourne's normalisation), and the
// same one-electron problem in the 14 spin-orbitals. Energies in cm-1.
#pragma once

#include "table_checker.hpp"

#include <complex>
#include <vector>

namespace quorvel::tablecheck {

// B(k,q) for k = 2, 4, 6 and q = 0..k (b[k/2-1][q]); B(k,-q) = (-1)^q conj(B(k,q)).
struct FieldParameters {
  double e[4] = {0, 0, 0, 0};  // E0 .. E3
  double zeta = 0;
  std::complex<double> b[3][7] = {};
};

// Eigenvalues, ascending, of the |S L J MJ> matrix of the table's terms (2J from |2L-2S| to
// 2L+2S, MJ from J down to -J).
std::vector<double> term_spectrum(const Table& t, const FieldParameters& p);

// Eigenvalues, ascending, of the one-electron problem (14 x 14).
std::vector<double> one_electron_spectrum(const FieldParameters& p);

// One-electron matrix <m' s'|h|m s> over spin-orbitals i = (m + 3) + 7 (1 for spin down).
std::vector<std::complex<double>> one_electron_matrix(const FieldParameters& p);

// Eigenvalues, ascending, of a Hermitian matrix given in full (column-major, n x n).
std::vector<double> hermitian_eigenvalues(std::vector<std::complex<double>> a, int n);

// Wigner 3j and 6j symbols, arguments doubled.
double three_j(int j1, int j2, int j3, int m1, int m2, int m3);
double six_j(int j1, int j2, int j3, int j4, int j5, int j6);

}  // namespace quorvel::tablecheck
