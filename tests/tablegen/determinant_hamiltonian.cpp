/*
 * Builds the Hamiltonian of f^n over every determinant of 14 spin-orbitals and returns its
 * eigenvalues, and converts Slater integrals to Racah's E parameters. A determinant is a 14-bit
 * mask whose set bits are the occupied spin-orbitals, and a 16384-entry index turns a mask back
 * into its basis position. The antisymmetrised Coulomb integrals are tabulated once from the
 * Slater integrals. Each determinant column is then filled by applying the one-electron and
 * two-electron operators in second quantisation, with signs from sign_below, before
 * hermitian_eigenvalues diagonalises the matrix.
 */
#include "determinant_hamiltonian.hpp"

#include <bit>
#include <cmath>

namespace quorvel::tablecheck {
namespace {

// Spin-orbital i = (m + 3) + 7 sigma.
int m_of(int i) { return i % 7 - 3; }
// Orbitals 0..6 carry spin 0 and 7..13 spin 1; for example i = 10 has spin 1 and m = 0.
int spin_of(int i) { return i / 7; }

// Condon-Shortley c^k(m, m') = (-1)^m (2l+1) (3 k 3; 0 0 0) (3 k 3; -m m-m' m').
double ck(int k, int m, int mp) { return (m % 2 ? -1.0 : 1.0) * 7.0 * three_j(6, 2 * k, 6, 0, 0, 0) * three_j(6, 2 * k, 6, -2 * m, 2 * (m - mp), 2 * mp); }

// <ab|1/r12|cd> with a, c electron 1 and b, d electron 2.
double coulomb(int a, int b, int c, int d, const double (&f)[4]) {
  // The operator is spin-free, so each electron must keep its spin from bra to ket.
  if (spin_of(a) != spin_of(c) || spin_of(b) != spin_of(d)) return 0;
  // The total m must be conserved, or every c^k product vanishes.
  if (m_of(a) + m_of(b) != m_of(c) + m_of(d)) return 0;
  double v = 0;
  // Only even k from 0 to 6 contribute, and f[k/2] holds F^k.
  for (int k = 0; k <= 6; k += 2) v += ck(k, m_of(a), m_of(c)) * ck(k, m_of(d), m_of(b)) * f[k / 2];
  return v;
}

// Gives (-1) to the number of occupied orbitals below i; for d = 0b1011 and i = 3, bits 0 and 1
// are counted, which gives +1.
int sign_below(unsigned d, int i) { return std::popcount(d & ((1u << i) - 1u)) % 2 ? -1 : 1; }

}  // namespace

void racah_parameters(const double (&f)[4], double (&e)[4]) {
  // These are the scaled F_k = F^k / D_k, which the E formulas below are written in.
  const double f0 = f[0], f2 = f[1] / 225.0, f4 = f[2] / 1089.0, f6 = f[3] * 25.0 / 184041.0;
  e[0] = f0 - 10 * f2 - 33 * f4 - 286 * f6;
  e[1] = (70 * f2 + 231 * f4 + 2002 * f6) / 9;
  e[2] = (f2 - 3 * f4 + 7 * f6) / 9;
  e[3] = (5 * f2 + 6 * f4 - 91 * f6) / 3;
}

std::vector<double> determinant_spectrum(int n, const FieldParameters& p, const double (&f)[4]) {
  std::vector<unsigned> dets;
  // Masks with the wrong electron count keep -1, and dets is built in ascending mask order.
  std::vector<int> index(1u << 14, -1);
  for (unsigned d = 0; d < (1u << 14); ++d)
    if (std::popcount(d) == n) index[d] = static_cast<int>(dets.size()), dets.push_back(d);
  // Antisymmetrised <ab|v|cd> - <ab|v|dc>.
  std::vector<double> v2(14 * 14 * 14 * 14);
  // Element (a, b, c, d) is stored at ((a*14 + b)*14 + c)*14 + d, the same layout read at the
  // two-electron step.
  for (int a = 0; a < 14; ++a)
    for (int b = 0; b < 14; ++b)
      for (int c = 0; c < 14; ++c)
        for (int dd = 0; dd < 14; ++dd)
          v2[static_cast<std::size_t>(((a * 14 + b) * 14 + c) * 14 + dd)] = coulomb(a, b, c, dd, f) - coulomb(a, b, dd, c, f);
  const auto size = dets.size();
  const auto h1 = one_electron_matrix(p);
  // Column-major storage: element (row, col) sits at row + size*col.
  std::vector<std::complex<double>> h(size * size);
  // H = sum h1_ij a+_i a_j + sum over a<b, c<d of (<ab|v|cd> - <ab|v|dc>) a+_a a+_b a_d a_c.
  for (std::size_t col = 0; col < size; ++col) {
    const unsigned d = dets[col];
    for (int j = 0; j < 14; ++j) {
      // The case i == j is allowed because r has j cleared, and it gives the diagonal one-electron
      // term.
      if (!(d >> j & 1u)) continue;
      const unsigned r = d & ~(1u << j);
      for (int i = 0; i < 14; ++i) {
        if (r >> i & 1u) continue;
        const std::complex<double> x = h1[static_cast<std::size_t>(i + 14 * j)];
        if (x == 0.0) continue;
        const unsigned t = r | 1u << i;
        // The sign of removing j from d times the sign of adding i to what remains.
        h[static_cast<std::size_t>(index[t]) + size * col] += double(sign_below(d, j) * sign_below(r, i)) * x;
      }
    }
    for (int c = 0; c < 14; ++c)
      for (int dd = c + 1; dd < 14; ++dd) {
        if (!(d >> c & 1u) || !(d >> dd & 1u)) continue;
        // a_d a_c removes c first (rightmost), then d.
        const int s1 = sign_below(d, c);
        const unsigned r1 = d & ~(1u << c);
        const int s2 = sign_below(r1, dd);
        const unsigned r = r1 & ~(1u << dd);
        for (int a = 0; a < 14; ++a)
          for (int b = a + 1; b < 14; ++b) {
            // Both created orbitals must be empty after c and d are removed, or the term vanishes.
            if (r >> a & 1u || r >> b & 1u) continue;
            const double v = v2[static_cast<std::size_t>(((a * 14 + b) * 14 + c) * 14 + dd)];
            if (v == 0) continue;
            // a+_a a+_b: b created first, then a.
            const int s3 = sign_below(r, b);
            const unsigned r3 = r | 1u << b;
            const int s4 = sign_below(r3, a);
            const unsigned t = r3 | 1u << a;
            h[static_cast<std::size_t>(index[t]) + size * col] += double(s1 * s2 * s3 * s4) * v;
          }
      }
  }
  return hermitian_eigenvalues(std::move(h), static_cast<int>(size));
}

}  // namespace quorvel::tablecheck
