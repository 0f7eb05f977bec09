// Physics of the table texts, from the written records alone.
// (a) Without repulsion, a low-symmetry complex ligand field with spin-orbit coupling gives
//     for f^n exactly the sums of n distinct levels of the one-electron problem, n = 1 .. 13
//     (f^n for n > 7 from the text of f^(14-n) with ZETA and every B(k,q) negated). This needs
//     the states behind U(2), U(4), U(6) and V(11) to be one and the same set.
// (b) With repulsion the spectrum is that of the same Hamiltonian built in Slater
//     determinants with the Coulomb operator from Slater integrals, n = 1 .. 7.
#include "determinant_hamiltonian.hpp"
#include "table_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace quorvel::tablecheck;

// All B(k,q) non-zero and complex for q > 0 (cm-1).
FieldParameters low_symmetry_field() {
  FieldParameters p;
  p.zeta = 1350;
  const double re[3][7] = {{410, -230, 160}, {-520, 310, -270, 190, 240}, {330, -150, 280, -210, 170, -120, 260}};
  const double im[3][7] = {{0, 140, -95}, {0, -180, 120, 210, -90}, {0, 110, -160, 75, -130, 205, -60}};
  for (int s = 0; s < 3; ++s)
    for (int q = 0; q <= 2 * s + 2; ++q) p.b[s][q] = {re[s][q], im[s][q]};
  return p;
}

FieldParameters negated(FieldParameters p) {
  p.zeta = -p.zeta;
  for (auto& row : p.b)
    for (auto& b : row) b = -b;
  return p;
}

Table read(int n) {
  std::vector<std::string> problems;
  Table t = read_table(committed_text(n), n, problems);
  EXPECT_TRUE(problems.empty());
  return t;
}

// Sums of n distinct one-electron levels, ascending.
std::vector<double> level_sums(const std::vector<double>& e, int n) {
  std::vector<double> out;
  for (unsigned mask = 0; mask < (1u << 14); ++mask) {
    if (__builtin_popcount(mask) != n) continue;
    double s = 0;
    for (int i = 0; i < 14; ++i)
      if (mask >> i & 1u) s += e[static_cast<std::size_t>(i)];
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void expect_same_spectrum(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  double worst = 0;
  for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
  EXPECT_LT(worst, tolerance);
}

class OneElectronSumRule : public ::testing::TestWithParam<int> {};

TEST_P(OneElectronSumRule, LevelsAreSumsOfOneElectronLevels) {
  const int n = GetParam();
  const FieldParameters p = low_symmetry_field();
  const std::vector<double> e = one_electron_spectrum(p);
  // Ligand field and spin-orbit coupling are traceless, so the hole rule needs no shift.
  const std::vector<double> got = n <= 7 ? term_spectrum(read(n), p) : term_spectrum(read(14 - n), negated(p));
  // Reference: exact sums of the 14 one-electron levels; tolerance for double rounding of
  // matrices of up to 3432 states with elements up to ~5000 cm-1.
  expect_same_spectrum(got, level_sums(e, n), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Tables, OneElectronSumRule, ::testing::Range(1, 14));

class DeterminantHamiltonian : public ::testing::TestWithParam<int> {};

TEST_P(DeterminantHamiltonian, SpectrumWithRepulsionMatchesSlaterDeterminants) {
  const int n = GetParam();
  FieldParameters p = low_symmetry_field();
  const double f[4] = {0, 81200, 56300, 40700};  // F^0 .. F^6, cm-1
  racah_parameters(f, p.e);
  expect_same_spectrum(term_spectrum(read(n), p), determinant_spectrum(n, p, f), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Tables, DeterminantHamiltonian, ::testing::Range(1, 8));

}  // namespace
