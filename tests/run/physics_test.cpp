// Physics of the run phase on hand-over records made in the test: the spin-orbit splitting
// of one f electron and its hole twin, the J projections of pure multiplets, the hole sign
// and the 0.75 cm-1 cut of the crystal field, eigenpairs of a random Hamiltonian, and the
// intensities against the literal triple sum over states.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "algebra/lapack.hpp"
#include "run/run_harness.hpp"

namespace quorvel::run::testing {
namespace {

// ZETA only: the 2F term splits into J = 5/2 (six states) at -2 ZETA and J = 7/2 (eight
// states) at +3/2 ZETA (Lande interval rule, ZETA l.s); thirteen electrons invert it.
TEST(SpinOrbit, OneElectronAndItsHole) {
  struct {
    std::int64_t nconf;
    double ground, upper;
    std::int64_t n_ground;
  } const table[] = {{1, -2.0, 1.5, 6}, {13, -1.5, 2.0, 8}};
  const double zeta = 600.0;
  for (const auto& t : table) {
    HandOver h = f1_hand_over();
    h.NCONF = t.nconf;
    const RunResult r = run_mprog(h, "RACA 0 0 0 600.\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<LevelRow> rows = level_rows(r.output);
    ASSERT_EQ(rows.size(), 14u);
    for (std::size_t L = 0; L < 14; ++L) {
      const bool low = L < static_cast<std::size_t>(t.n_ground);
      EXPECT_NEAR(rows[L].energy, (low ? t.ground : t.upper) * zeta, 0.005) << t.nconf << " " << L;
      EXPECT_NEAR(rows[L].relative, low ? 0.0 : (t.upper - t.ground) * zeta, 0.5);
      // A free ion's levels are pure multiplets: weight 1 on their own 2J (5 or 7, columns
      // 3 and 4 of 2J = 1, 3, 5, ...).
      const bool j52 = (t.nconf == 1) == low;
      EXPECT_EQ(rows[L].jp[j52 ? 2 : 3], 1.0);
      EXPECT_EQ(rows[L].intensity, 0.0);  // E1 = 0: no intensity matrices
    }
    // The free-ion block lists ZETA as entered, before the hole sign.
    EXPECT_NE(r.output.find("       0.000       0.000       0.000     600.000"), std::string::npos);
    EXPECT_EQ(r.W[0], 0.0);  // energies above the ground state after the list
  }
}

// One state, one crystal-field record of (K,Q) = (2,0) holding 1: the level lies at the
// crystal-field parameter, with the hole sign for nine electrons; parameters below 0.75 are
// cut (listed as 0.00), 0.75 and -0.75 stay.
TEST(CrystalField, CutAndHoleSign) {
  struct {
    std::int64_t nconf;
    double coefficient;  // CFCOEF(2,0) for e(sigma) = 100
    const char* listed;
    double energy;
  } const table[] = {{1, 2.5, "    2     0                             250.00", 250.0},
                     {9, 2.5, "    2     0                             250.00", -250.0},
                     {1, 0.0074, "    2     0                               0.00", 0.0},
                     {1, 0.0075, "    2     0                               0.75", 0.75},
                     {1, -0.0075, "    2     0                              -0.75", -0.75}};
  for (const auto& t : table) {
    HandOver h;
    h.NCONF = t.nconf;
    h.NBAS = 1;
    h.J2BAS = {t.nconf % 2 == 1 ? 5 : 4};
    h.M2BAS = {h.J2BAS[0]};
    h.set_components({2});
    h.CF_real[2][0] = 1.0;
    h.CFCOEF[1] = t.coefficient;
    h.LTYP = {1};
    h.PRTL = 1;
    const RunResult r = run_mprog(h, "ESIG 100.\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(std::string(t.listed) + "\n"), std::string::npos) << r.output;
    const std::vector<LevelRow> rows = level_rows(r.output);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].energy, t.energy, 1e-9);
  }
}

// Without a print level the crystal-field table is not written, but the cut and the sign
// apply all the same.
TEST(CrystalField, NoTableAtPrintLevelZero) {
  HandOver h;
  h.NCONF = 9;
  h.NBAS = 1;
  h.J2BAS = {5};
  h.M2BAS = {5};
  h.set_components({2});
  h.CF_real[2][0] = 1.0;
  h.CFCOEF[1] = 2.5;
  h.LTYP = {1};
  const RunResult r = run_mprog(h, "ESIG 100.\n");
  EXPECT_EQ(r.output.find("CALCULATED CRYSTAL FIELD PARAMETERS"), std::string::npos);
  EXPECT_NEAR(level_rows(r.output).at(0).energy, -250.0, 1e-9);
}

// A random Hamiltonian of 12 states from every kind of record; real or complex potential,
// even or odd number of electrons.
struct RandomModel {
  HandOver h;
  std::string run;
  // The Hamiltonian the records and parameters define (full, column-major).
  std::vector<std::complex<double>> H;
  std::vector<double> U[3];  // E1 times U(2), U(4), U(6), full symmetric
};

RandomModel random_model(std::int64_t nconf, bool complex_potential, unsigned seed) {
  RandomModel m;
  HandOver& h = m.h;
  const std::int64_t N = 12;
  h.NCONF = nconf;
  h.NBAS = N;
  for (std::int64_t k = 0; k < N; ++k) {
    h.J2BAS.push_back(nconf % 2 == 1 ? 1 + 2 * (k % 4) : 2 * (k % 4));
    h.M2BAS.push_back(0);
  }
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto random_packed = [&] {
    Packed p = h.zero();
    for (double& x : p) x = u(gen);
    return p;
  };
  for (Packed& e : h.E) e = random_packed();
  h.SO = random_packed();
  h.CFREAL = complex_potential ? 2 : 1;
  h.set_components({2, 3, 5, 10});
  for (std::int64_t kq : {2, 3, 5, 10}) h.CF_real[kq] = random_packed();
  // The imaginary part of a Hermitian operator lives off the diagonal (q > 0 couples
  // different MJ).
  h.CF_imag[3] = random_packed();
  for (std::int64_t i = 1; i <= N; ++i) h.CF_imag[3][packed_index(i, i)] = 0.0;
  // B = CFCOEF times e(sigma) = 100: 130, 40 (+50i), 90, -60.
  h.CFCOEF[1] = 1.3;
  h.CFCOEF[2] = complex_potential ? std::complex<double>(0.4, 0.5) : 0.4;
  h.CFCOEF[4] = 0.9;
  h.CFCOEF[9] = -0.6;
  h.LTYP = {1};
  const double E[3] = {90.0, 30.0, 20.0}, zeta = 50.0;
  m.run = "RACA 90. 30. 20. 50.\nESIG 100.\nJOPS 1E-21 2E-21 3E-21\nREFR 1.0\nNVEC 0\n";
  const double sign = nconf > 7 ? -1.0 : 1.0;
  m.H.assign(static_cast<std::size_t>(N * N), 0.0);
  for (auto& x : m.U) x.assign(static_cast<std::size_t>(N * N), 0.0);
  for (std::int64_t i = 1; i <= N; ++i)
    for (std::int64_t j = 1; j <= i; ++j) {
      const std::size_t p = packed_index(i, j);
      std::complex<double> v = E[0] * h.E[0][p] + E[1] * h.E[1][p] + E[2] * h.E[2][p] +
                               sign * zeta * h.SO[p];
      v += sign * (130.0 * h.CF_real[2][p] + 90.0 * h.CF_real[5][p] - 60.0 * h.CF_real[10][p] +
                   40.0 * h.CF_real[3][p]);
      if (complex_potential) v += sign * std::complex<double>(0.0, 50.0 * h.CF_imag[3][p]);
      const auto a = static_cast<std::size_t>((i - 1) + (j - 1) * N);
      const auto b = static_cast<std::size_t>((j - 1) + (i - 1) * N);
      m.H[a] = v;
      m.H[b] = std::conj(v);
      const double uk[3] = {h.CF_real[2][p] + h.CF_real[3][p], h.CF_real[5][p], h.CF_real[10][p]};
      for (int k = 0; k < 3; ++k) m.U[k][a] = m.U[k][b] = E[0] * uk[k];
    }
  return m;
}

struct ModelCase {
  std::int64_t nconf;
  bool complex_potential;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << "f" << c.nconf; }

class RandomHamiltonian : public ::testing::TestWithParam<ModelCase> {};

std::complex<double> coefficient(const RunResult& r, bool cplx, std::int64_t N, std::int64_t a,
                                 std::int64_t L) {
  const auto at = static_cast<std::size_t>(a + L * N);
  return cplx ? r.VC[at] : std::complex<double>(r.VR2[at], 0.0);
}

// Each listed level is an eigenpair of the Hamiltonian the records define: the residual of
// H v - (v'Hv) v vanishes, the vectors are orthonormal, and the Rayleigh quotients above the
// ground state are the relative energies left in W.
TEST_P(RandomHamiltonian, EigenpairsOfTheRecords) {
  const ModelCase c = GetParam();
  const RandomModel m = random_model(c.nconf, c.complex_potential, 7);
  const RunResult r = run_mprog(m.h, m.run);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::int64_t N = m.h.NBAS;
  std::vector<double> rq(static_cast<std::size_t>(N));
  for (std::int64_t L = 0; L < N; ++L) {
    std::vector<std::complex<double>> Hv(static_cast<std::size_t>(N));
    std::complex<double> q = 0.0;
    for (std::int64_t i = 0; i < N; ++i) {
      for (std::int64_t j = 0; j < N; ++j)
        Hv[static_cast<std::size_t>(i)] += m.H[static_cast<std::size_t>(i + j * N)] *
                                           coefficient(r, c.complex_potential, N, j, L);
      q += std::conj(coefficient(r, c.complex_potential, N, i, L)) * Hv[static_cast<std::size_t>(i)];
    }
    rq[static_cast<std::size_t>(L)] = q.real();
    for (std::int64_t i = 0; i < N; ++i)
      EXPECT_LT(std::abs(Hv[static_cast<std::size_t>(i)] -
                         q.real() * coefficient(r, c.complex_potential, N, i, L)), 1e-9);
    for (std::int64_t M = 0; M < N; ++M) {
      std::complex<double> o = 0.0;
      for (std::int64_t i = 0; i < N; ++i)
        o += std::conj(coefficient(r, c.complex_potential, N, i, L)) *
             coefficient(r, c.complex_potential, N, i, M);
      EXPECT_NEAR(std::abs(o), L == M ? 1.0 : 0.0, 1e-12);
    }
  }
  for (std::int64_t L = 0; L < N; ++L)
    EXPECT_NEAR(r.W[static_cast<std::size_t>(L)], rq[static_cast<std::size_t>(L)] - rq[0], 1e-9);
  for (std::int64_t L = 1; L < N; ++L) EXPECT_GT(r.W[static_cast<std::size_t>(L)], r.W[static_cast<std::size_t>(L - 1)]);
}

// The printed intensities against the literal triple sum over a, g and b of
// U_k(b,a) s(a) c*(b,g), with the cut-offs on t(a) and on the matrix elements, evaluated in
// the test from the listed eigenvectors (no degenerate groups occur in a random spectrum).
TEST_P(RandomHamiltonian, IntensitiesAgreeWithTheTripleSum) {
  const ModelCase c = GetParam();
  const RandomModel m = random_model(c.nconf, c.complex_potential, 11);
  const RunResult r = run_mprog(m.h, m.run);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::int64_t N = m.h.NBAS;
  const double omega[3] = {1e-21, 2e-21, 3e-21};
  const bool odd = c.nconf % 2 == 1;
  auto amplitude2 = [&](std::int64_t p, std::int64_t q, int k) {
    std::complex<double> amp = 0.0;
    for (std::int64_t a = 0; a < N; ++a) {
      const std::complex<double> t = coefficient(r, c.complex_potential, N, a, p);
      if (std::abs(t) < 1e-4) continue;
      const std::complex<double> s = q >= 0 ? t + coefficient(r, c.complex_potential, N, a, q) : t;
      for (std::int64_t g = 0; g < 1; ++g)
        for (std::int64_t b = 0; b < N; ++b) {
          const auto ba = static_cast<std::size_t>(b + a * N);
          if (std::abs(m.U[0][ba]) + std::abs(m.U[1][ba]) + std::abs(m.U[2][ba]) < 1e-4) continue;
          amp += m.U[k][ba] * s * std::conj(coefficient(r, c.complex_potential, N, b, g));
        }
    }
    return std::norm(amp);
  };
  const std::vector<LevelRow> rows = level_rows(r.output);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(N));
  double largest = 0.0;
  for (const LevelRow& row : rows) largest = std::max(largest, row.intensity);
  EXPECT_GT(largest, 0.01);  // the model's intensities are not all zero
  for (std::int64_t L = 1; L < N; ++L) {
    double xint = 0.0;
    if (!odd) {
      for (int k = 0; k < 3; ++k) xint += omega[k] * amplitude2(L, -1, k);
    } else if (L >= 2) {
      const std::int64_t p = L % 2 == 0 ? L : L - 1;
      for (int k = 0; k < 3; ++k) xint += 0.25 * omega[k] * amplitude2(p, p + 1, k);
    }
    // Dominant multiplet of the level: largest weight, the smaller 2J on a tie.
    std::vector<double> jp(26, 0.0);
    for (std::int64_t a = 0; a < N; ++a)
      jp[static_cast<std::size_t>(m.h.J2BAS[static_cast<std::size_t>(a)])] +=
          std::norm(coefficient(r, c.complex_potential, N, a, L));
    std::size_t best = 0;
    for (std::size_t t = 1; t < 26; ++t)
      if (jp[t] > jp[best]) best = t;
    const double de = r.W[static_cast<std::size_t>(L)];  // relative energy
    const double fint = 2.1841525649772132e+38 * 9.0 / 9.0 * 1.9864e-23 * de /
                        static_cast<double>(best + 2) * xint;
    EXPECT_NEAR(rows[static_cast<std::size_t>(L)].intensity, fint, 6e-5 + 1e-9 * std::abs(fint))
        << "level " << L + 1;
  }
  EXPECT_EQ(rows[0].intensity, 0.0);
}

// The sort after the solver: for i < j in turn, W(j) <= W(i) exchanges levels i and j, so
// exactly equal eigenvalues (the spin-orbit multiplets of one electron) come out with their
// vectors in an order the test derives from the solver's own output by that exchange rule.
TEST(LevelSort, TiesFollowTheExchangeRule) {
  HandOver h = f1_hand_over();
  const RunResult r = run_mprog(h, "RACA 0 0 0 600.\n");
  ASSERT_EQ(r.status, 0);
  const std::int64_t N = 14;
  std::vector<double> A(static_cast<std::size_t>(N * N), 0.0), W(N);
  for (std::int64_t i = 1; i <= N; ++i)
    for (std::int64_t j = 1; j <= i; ++j)
      A[static_cast<std::size_t>((i - 1) + (j - 1) * N)] = 600.0 * h.SO[packed_index(i, j)];
  std::vector<double> work(static_cast<std::size_t>(2 * N * N + 6 * N + 1));
  std::vector<std::int64_t> iwork(static_cast<std::size_t>(5 * N + 3));
  algebra::DSYEVD('V', 'L', N, A.data(), N, W.data(), work.data(),
                  static_cast<std::int64_t>(work.size()), iwork.data(),
                  static_cast<std::int64_t>(iwork.size()));
  for (std::int64_t i = 0; i + 1 < N; ++i)
    for (std::int64_t j = i + 1; j < N; ++j)
      if (W[static_cast<std::size_t>(j)] <= W[static_cast<std::size_t>(i)]) {
        std::swap(W[static_cast<std::size_t>(i)], W[static_cast<std::size_t>(j)]);
        for (std::int64_t k = 0; k < N; ++k)
          std::swap(A[static_cast<std::size_t>(k + i * N)], A[static_cast<std::size_t>(k + j * N)]);
      }
  for (std::size_t e = 0; e < A.size(); ++e) EXPECT_EQ(r.VR2[e], A[e]) << e;
}

INSTANTIATE_TEST_SUITE_P(Models, RandomHamiltonian,
                         ::testing::Values(ModelCase{2, false}, ModelCase{2, true},
                                           ModelCase{3, false}, ModelCase{3, true},
                                           ModelCase{12, true}),
                         [](const auto& info) {
                           return "f" + std::to_string(info.param.nconf) +
                                  (info.param.complex_potential ? "Complex" : "Real");
                         });

}  // namespace
}  // namespace quorvel::run::testing
