// Physics of the magnetic part on the free f1 ion, whose moment matrices are built in the
// test from the uncoupled |ml ms> states: Lande limits of the level sums, the Curie moment
// of the J = 5/2 multiplet, the Van Vleck term of J = 7/2, and the g values of the Kramers
// doublets of an axial field. Invariants that no parameter can tune: sums over a level do
// not change when its states are mixed by a unitary matrix or given phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>

#include "f1_free_ion.hpp"
#include "table_reading.hpp"
#include "magnetic/magnetic.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::testing {
namespace {

constexpr double kGj = 6.0 / 7.0;  // Lande factor of 2F5/2
// Within J = 5/2: L = (2 - gJ) J and 2S = 2 (gJ - 1) J; Sum over M of M^2 = 35/2.
constexpr double kLProjection = 2.0 - kGj;
constexpr double kSProjection = 2.0 * (kGj - 1.0);
constexpr double kSumM2 = 17.5;

class FreeIon : public ::testing::TestWithParam<std::int64_t> {};

// mu = 2.828 sqrt(0.26074 x 1.439 x gJ^2 J(J+1)/3) = 2.536 for J = 5/2 at every temperature
// when only the six ground states enter, whatever MOLS is.
TEST_P(FreeIon, GroundMultipletGivesTheLandeMomentAtEveryTemperature) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.MOLS = GetParam();
  h.T = {2.0, 10.0, 77.0, 300.0};
  h.run();
  const double expected = 2.828 * std::sqrt(0.26074 * 1.439 * kGj * kGj * 2.5 * 3.5 / 3.0);
  ASSERT_NEAR(expected, 2.536, 5e-4);
  const auto rows = molecular_rows(h.output());
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& r : rows)
    for (const AxisRow& axis : r) EXPECT_NEAR(axis.mu, expected, 5e-4);
  for (const std::string& line : lines_of(h.scratch(8))) {
    const std::vector<double> v = numbers_of(line);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[2], expected, 5e-4) << line;  // channel 8: the average moment, F13.3
  }
}

// First-order sums of the level, element by element, from the Lande projections (times
// 1.439): L.L = (2 - gJ)^2 Sum M^2, L.2S + 2S.L = 2 (2 - gJ) 2(gJ - 1) Sum M^2,
// 2S.2S = 4 (gJ - 1)^2 Sum M^2 for each diagonal component; no second-order sums.
TEST_P(FreeIon, FirstOrderSumsAreTheLandeProjections) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.MOLS = GetParam();
  h.run();
  const double a = 1.439 * kLProjection * kLProjection * kSumM2;
  const double b = 1.439 * 2.0 * kLProjection * kSProjection * kSumM2;
  const double c = 1.439 * kSProjection * kSProjection * kSumM2;
  for (int r : {1, 3, 6}) {
    EXPECT_NEAR(h.level_sum(r, 1, 1, 1), a, 1e-12 * a) << r;
    EXPECT_NEAR(h.level_sum(r, 1, 2, 1), b, 1e-12 * std::fabs(b)) << r;
    EXPECT_NEAR(h.level_sum(r, 1, 3, 1), c, 1e-12 * c) << r;
    for (int col = 4; col <= 6; ++col) EXPECT_EQ(h.level_sum(r, 1, col, 1), 0.0);
  }
  for (int r : {2, 4, 5})
    for (int col = 1; col <= 6; ++col) EXPECT_NEAR(h.level_sum(r, 1, col, 1), 0.0, 1e-12);
  EXPECT_EQ(h.level_sum(1, 1, 7, 1), 0.0);  // exponent of the ground level
  EXPECT_EQ(h.level_sum(2, 1, 7, 1), 6.0);  // its number of states
}

INSTANTIATE_TEST_SUITE_P(Mols, FreeIon, ::testing::Values(1, 2, 3, 4));

// With J = 7/2 included, the second-order sums of each component are
// Sum over a in J = 5/2, b in J = 7/2 of 2 <a|O1|b><b|O2|a> / (E_b - E_a), which the test
// forms from its dense matrices.
TEST(FreeIonVanVleck, SecondOrderSumsCoupleTheExcitedMultiplet) {
  MagneticHarness h;
  const double splitting = 3000.0;
  set_free_ion(h, splitting);
  h.VLEC1 = 5000.0;
  h.MOLS = 3;
  h.run();
  const int rows_of_c[4] = {0, 1, 3, 6};
  for (int c = 1; c <= 3; ++c) {
    const Dense l = moment_matrix(1, c);
    const Dense s = moment_matrix(2, c);
    double ll = 0.0, ls = 0.0, ss = 0.0;
    for (int a = 9; a <= 14; ++a)
      for (int b = 1; b <= 8; ++b) {
        const double lb = l[(b - 1) * kStates + (a - 1)];
        const double sb = s[(b - 1) * kStates + (a - 1)];
        ll += 2.0 * lb * lb / splitting;
        ls += 2.0 * 2.0 * lb * sb / splitting;
        ss += 2.0 * sb * sb / splitting;
      }
    ASSERT_GT(ll, 0.0);
    const int r = rows_of_c[c];
    EXPECT_NEAR(h.level_sum(r, 1, 4, 1), ll, 1e-13) << c;
    EXPECT_NEAR(h.level_sum(r, 1, 5, 1), ls, 1e-13) << c;
    EXPECT_NEAR(h.level_sum(r, 1, 6, 1), ss, 1e-13) << c;
  }
}

// The temperature-independent Van Vleck term: chi T = C + chi_VV T, with
// chi_VV = 0.26074 x (second-order sum) / 6, read from the printed principal values.
TEST(FreeIonVanVleck, AddsATemperatureIndependentSusceptibility) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.VLEC1 = 5000.0;
  h.MOLS = 1;
  h.T = {10.0, 1000.0};
  h.run();
  const auto rows = molecular_rows(h.output());
  ASSERT_EQ(rows.size(), 2u);
  const double second = h.level_sum(1, 1, 4, 1) + h.level_sum(1, 1, 5, 1) + h.level_sum(1, 1, 6, 1);
  const double chi_vv = 1e6 * 0.26074 * second / 6.0;
  ASSERT_GT(chi_vv, 10.0);
  const double slope = (rows[1][0].chi * 1000.0 - rows[0][0].chi * 10.0) / 990.0;
  EXPECT_NEAR(slope, chi_vv, 0.02 * chi_vv);  // the printed values are rounded to units
}

// Kramers doublets |5/2, +-MJ> of an axial field: g parallel = 2 gJ |MJ|, g perpendicular
// = gJ (J + 1/2) for |MJ| = 1/2 and 0 otherwise; rows in the order z, x, y.
struct DoubletCase {
  int twice_mj;
  double g_parallel;
  double g_perpendicular;
};
class KramersDoublet : public ::testing::TestWithParam<DoubletCase> {};

TEST_P(KramersDoublet, GivesTheAxialGValuesInTheOrderZXY) {
  for (std::int64_t mols : {3, 4}) {
    MagneticHarness h;
    place_doublet(h, GetParam().twice_mj);
    h.MOLS = mols;
    h.GTEN = 1;
    h.run();
    const auto rows = g_rows(h.output());
    ASSERT_EQ(rows.size(), 3u) << h.output();
    const double expected[3] = {GetParam().g_parallel, GetParam().g_perpendicular,
                                GetParam().g_perpendicular};
    const double angles[3][3] = {{90, 90, 0}, {0, 90, 90}, {90, 0, 90}};
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(rows[j].g, expected[j], 5e-4) << "MOLS " << mols << " row " << j;
      EXPECT_EQ(rows[j].alpha, angles[j][0]);
      EXPECT_EQ(rows[j].beta, angles[j][1]);
      EXPECT_EQ(rows[j].gamma, angles[j][2]);
    }
  }
}

// The same doublet mixed by a unitary 2 x 2 matrix with complex entries and given phases,
// solved on the complex path: the g-squared tensor is a trace over the level and keeps its
// principal values.
TEST_P(KramersDoublet, MixingTheDoubletOnTheComplexPathKeepsTheGValues) {
  MagneticHarness h;
  place_doublet(h, GetParam().twice_mj);
  const int up = 9 + (5 - GetParam().twice_mj) / 2;
  const int down = 9 + (5 + GetParam().twice_mj) / 2;
  const std::complex<double> a = std::polar(std::cos(0.4), 0.3);
  const std::complex<double> b = std::polar(std::sin(0.4), -1.1);
  h.set_vector(1, up, a);
  h.add_to_vector(1, down, b);
  h.set_vector(2, up, -std::conj(b));
  h.add_to_vector(2, down, std::conj(a));
  for (int level = 3; level <= 14; ++level) {
    for (int s = 1; s <= kStates; ++s) h.VC[(s - 1) + (level - 1) * h.LDV] *= std::polar(1.0, 0.7 * level);
  }
  h.CFREAL = 2;
  h.MOLS = 4;
  h.GTEN = 1;
  h.run();
  const auto rows = g_rows(h.output());
  ASSERT_EQ(rows.size(), 3u) << h.output();
  std::vector<double> g = {rows[0].g, rows[1].g, rows[2].g};
  std::sort(g.begin(), g.end());
  std::vector<double> expected = {GetParam().g_parallel, GetParam().g_perpendicular,
                                  GetParam().g_perpendicular};
  std::sort(expected.begin(), expected.end());
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(g[j], expected[j], 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Doublets, KramersDoublet,
                         ::testing::Values(DoubletCase{1, 2 * kGj * 0.5, kGj * 3.0},
                                           DoubletCase{3, 2 * kGj * 1.5, 0.0},
                                           DoubletCase{5, 2 * kGj * 2.5, 0.0}));

// MOLS = 1 takes the tensor as isotropic: three equal principal values along z, x, y.
TEST(MolecularTable, IsotropicTensorListsTheAxesZXY) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.MOLS = 1;
  h.run();
  const auto rows = molecular_rows(h.output());
  ASSERT_EQ(rows.size(), 1u);
  const double angles[3][3] = {{90, 90, 0}, {0, 90, 90}, {90, 0, 90}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(rows[0][j].chi, rows[0][0].chi);
    EXPECT_EQ(rows[0][j].alpha, angles[j][0]);
    EXPECT_EQ(rows[0][j].beta, angles[j][1]);
    EXPECT_EQ(rows[0][j].gamma, angles[j][2]);
  }
}

// MOLS = 2 is axial about z: the third principal value repeats the second (x); MOLS = 3
// gives z, x, y as formed (here x = y by symmetry of the doublet).
TEST(MolecularTable, AxialTensorRepeatsTheXValueForY) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.MOLS = 2;
  h.run();
  const auto rows = molecular_rows(h.output());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2].chi, rows[0][1].chi);
  EXPECT_LT(rows[0][0].chi, rows[0][1].chi);  // g parallel 0.857 < g perpendicular 2.571
}

// An undefined tensor: the solver does not converge; the g-squared rows and the molecular
// table end with their error lines, and nothing follows (no crystal table).
TEST(MolecularTable, SolverFailureEndsTheMagneticPartWithItsLine) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.MOLS = 4;
  h.GTEN = 1;
  h.LATT = 2;
  h.undefined_records = true;
  h.run();
  const std::string out = h.output();
  const auto after_g = lines_after(out, "ALPHA    BETA    GAMMA");
  ASSERT_FALSE(after_g.empty());
  EXPECT_EQ(after_g[0].rfind("ERROR: PRINCIPAL G VALUES NOT FOUND, TQL2 NOT CONVERGED", 0), 0u)
      << after_g[0];
  EXPECT_NE(out.find(" COMPONENTS OF CHI(Z,Z) "), std::string::npos);
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "ERROR: PRINCIPAL CHI VALUES NOT FOUND, TQL2 NOT CONVERGED FOR EIGENVALUE 1 AT T ="
            "  300.0, K =  1.00");
  EXPECT_EQ(h.scratch(7), "");
}

// The y elements with complex eigenvectors: every step of the sum, the product i v D and its
// addition, in binary128 and rounded to double; compared bit for bit with that sum written
// out here, on vectors with exact and negative zeros among their components.
TEST(MomentElements, ImaginaryComponentSumsStepByStepInBinary128) {
  MagneticHarness h;
  std::uint64_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5;
  };
  for (std::int64_t n = 0; n < h.LDV * h.LDV; ++n) {
    double re = next(), im = next();
    if (n % 5 == 0) re = 0.0;
    if (n % 7 == 0) im = -0.0;
    h.VC[n] = {re, im};
  }
  // States 3 and 5 absent from every vector: their triplets give D = 0, signed zeros.
  for (std::int64_t a = 0; a < h.LDV; ++a) {
    h.VC[2 + a * h.LDV] = {0.0, -0.0};
    h.VC[4 + a * h.LDV] = {-0.0, 0.0};
  }
  h.CFREAL = 2;
  h.MOLS = 3;
  h.VLEC1 = h.VLEC2 = h.VLEC3 = 1.0;  // all 14 states at 0: one level, 14 x 14 elements
  h.run();
  for (int p = 1; p <= 2; ++p) {
    const Triplets t = moment_triplets(p, 3);
    const int q = 3 * (p - 1) + 3;
    for (int a = 1; a <= kStates; ++a)
      for (int b = a; b <= kStates; ++b) {
        const std::complex<double>* va = &h.VC[(a - 1) * h.LDV];
        const std::complex<double>* vb = &h.VC[(b - 1) * h.LDV];
        double sre = 0.0, sim = 0.0;
        for (std::size_t k = static_cast<std::size_t>(t.ndiag); k < t.row.size(); ++k) {
          const auto i = t.row[k] - 1, j = t.col[k] - 1;
          const std::complex<double> x = std::conj(vb[i]) * va[j];
          const std::complex<double> y = std::conj(vb[j]) * va[i];
          const double dre = x.real() - y.real(), dim = x.imag() - y.imag();
          const __float128 zero = 0, v = t.value[k];
          const __float128 pre = zero * dre - v * dim, pim = zero * dim + v * dre;
          sre = static_cast<double>(static_cast<__float128>(sre) + pre);
          sim = static_cast<double>(static_cast<__float128>(sim) + pim);
        }
        const std::size_t at = static_cast<std::size_t>((b - 1) + (a - 1) * kStates +
                                                        (q - 1) * kStates * kStates);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(h.WKMU2[at]), std::bit_cast<std::uint64_t>(sre))
            << p << ' ' << a << ' ' << b;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(h.WKMU1[at]), std::bit_cast<std::uint64_t>(sim))
            << p << ' ' << a << ' ' << b;
      }
  }
}

// A single state tilted between |5/2, 1/2> and |5/2, 3/2>: with MOLS = 4 and real vectors
// the ZX sums are formed (here from the dense matrices: Re <a|Lz|a> <a|Lx|a> and so on),
// while ZY and XY, products with the imaginary y elements, stay zero.
TEST(LevelSums, RealVectorsFormZXButNotZYOrXY) {
  MagneticHarness h;
  place_doublet(h, 1);
  const double ca = std::cos(0.3), sa = std::sin(0.3);
  h.set_vector(1, 11, ca);          // |5/2, 1/2>
  h.add_to_vector(1, 10, sa);       // |5/2, 3/2>
  h.set_vector(2, 11, -sa);
  h.add_to_vector(2, 10, ca);
  h.W[1] = 50.0;                    // state 2 is a level of its own
  h.MOLS = 4;
  h.VLEC1 = h.VLEC2 = 1.0;          // one state: level 1 alone, no second-order terms
  h.run();
  auto expectation = [&](int p, int c) {
    const Dense m = moment_matrix(p, c);
    double e = 0.0;
    for (int i = 0; i < kStates; ++i)
      for (int j = 0; j < kStates; ++j) e += h.VR2[i] * m[i * kStates + j] * h.VR2[j];
    return e;
  };
  const double lz = expectation(1, 1), lx = expectation(1, 2);
  const double sz = expectation(2, 1), sx = expectation(2, 2);
  ASSERT_GT(std::fabs(lz * lx), 0.1);
  EXPECT_NEAR(h.level_sum(2, 1, 1, 1), 1.439 * lz * lx, 1e-12);
  EXPECT_NEAR(h.level_sum(2, 1, 2, 1), 1.439 * (lz * sx + sz * lx), 1e-12);
  EXPECT_NEAR(h.level_sum(2, 1, 3, 1), 1.439 * sz * sx, 1e-12);
  for (int r : {4, 5})
    for (int col = 1; col <= 6; ++col) EXPECT_EQ(h.level_sum(r, 1, col, 1), 0.0) << r;
}

// A difference equal to the tolerance opens a level in the listed count but keeps the state
// in the level of the sums: two levels are listed, the sums form one level of both states,
// and the second level's sums, exponent and weight stay zero.
TEST(LevelSums, DifferenceEqualToTheToleranceJoinsTheLevelOfTheSums) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.W[1] = 0.5;
  h.VLEC1 = h.VLEC2 = 0.5;
  h.VLEC3 = 0.5;
  h.run();
  EXPECT_NE(h.output().find(" NUMBER OF LEVELS CONSIDERED IS   2\n"), std::string::npos);
  EXPECT_EQ(h.level_sum(2, 1, 7, 2), 2.0);  // level 1 holds both states
  EXPECT_GT(h.level_sum(1, 1, 1, 2), 0.0);
  for (int r = 1; r <= 6; ++r)
    for (int col = 1; col <= 7; ++col) EXPECT_EQ(h.level_sum(r, 2, col, 2), 0.0) << r << col;
}

// Direction angles: a unit-vector component that rounding puts just beyond +-1 is an angle
// of 0 or 180 degrees, not an undefined number.
TEST(DirectionAngle, ComponentsJustBeyondOneAreAxes) {
  EXPECT_EQ(detail::direction_angle(std::nextafter(1.0, 2.0)), 0.0);
  EXPECT_NEAR(detail::direction_angle(std::nextafter(-1.0, -2.0)), 180.0, 1e-3);
  EXPECT_EQ(detail::direction_angle(0.0), 0.5 * 3.141592653589793 * 57.2958);
}

}  // namespace
}  // namespace quorvel::magnetic::testing
