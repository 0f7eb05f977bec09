// Angular-overlap factors and the crystal-field coefficient table, checked against spherical
// harmonics, numerical derivatives of the orbital polynomials and rotational invariants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "setup/angular_overlap.hpp"
#include "setup/setup.hpp"
#include "setup_run.hpp"

namespace quorvel::setup {
namespace {

using testing::cfcoef;
using testing::run_setup_text;
using Vec3 = std::array<double, 3>;
using CfTable = std::array<std::complex<double>, 16 * 30>;

constexpr double kPi0 = 3.14159;  // the value of pi the coefficient table is built in
constexpr int kK[16] = {0, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6};
constexpr int kQ[16] = {0, 0, 1, 2, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 6};

double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

// Normalised spherical harmonic with the Condon-Shortley phase; std::assoc_legendre has none.
std::complex<double> Y(int K, int Q, double theta, double phi, double pi) {
  const double norm = std::sqrt((2 * K + 1) / (4 * pi) * factorial(K - Q) / factorial(K + Q));
  const double P = (Q % 2 ? -1.0 : 1.0) * std::assoc_legendre(K, Q, std::cos(theta));
  return norm * P * std::polar(1.0, Q * phi);
}

// The seven real f orbitals as polynomials of the metal-frame coordinates.
double orbital(int k, const Vec3& v) {
  const double x = v[0], y = v[1], z = v[2], r2 = x * x + y * y + z * z;
  switch (k) {
    case 1: return z * (5 * z * z - 3 * r2) / 2;
    case 2: return std::sqrt(3.0 / 8) * x * (5 * z * z - r2);
    case 3: return std::sqrt(3.0 / 8) * y * (5 * z * z - r2);
    case 4: return std::sqrt(15.0) / 2 * z * (x * x - y * y);
    case 5: return std::sqrt(15.0) * x * y * z;
    case 6: return std::sqrt(5.0 / 8) * x * (x * x - 3 * y * y);
    default: return std::sqrt(5.0 / 8) * y * (3 * x * x - y * y);
  }
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 unit(const Vec3& a) {
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// DCOS for a ligand frame given in metal-frame components: DCOS(i,j) = component i of
// ligand axis j.
std::array<double, 9> dcos_of(const Vec3& lx, const Vec3& ly, const Vec3& lz) {
  std::array<double, 9> d{};
  for (int i = 0; i < 3; ++i) {
    d[i] = lx[i];
    d[i + 3] = ly[i];
    d[i + 6] = lz[i];
  }
  return d;
}

// A right-handed ligand frame with z along `u` and a random twist of x about it.
std::array<double, 9> frame_along(const Vec3& u, double twist) {
  const Vec3 z = unit(u);
  const Vec3 helper = std::abs(z[2]) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  const Vec3 x0 = unit(cross(helper, z)), y0 = cross(z, x0);
  const double c = std::cos(twist), s = std::sin(twist);
  const Vec3 x = {c * x0[0] + s * y0[0], c * x0[1] + s * y0[1], c * x0[2] + s * y0[2]};
  return dcos_of(x, cross(z, x), z);
}

// CFCOEF of one ligand of type 1 and weight 1 with this frame.
CfTable coefficients_of(const std::array<double, 9>& dcos, std::array<double, 21>* factors = nullptr) {
  std::array<double, 21> F{};
  angular_overlap_factors(dcos.data(), F.data());
  if (factors) *factors = F;
  std::array<double, kElemSize> ELEM{};
  add_ligand_to_elem(F.data(), 1.0, 1, ELEM.data());
  CfTable cf{};
  std::array<bool, 16> flags{};
  std::int64_t real = 0;
  form_crystal_field_head(ELEM.data(), 1, 0, cf.data(), real, flags.data());
  return cf;
}

TEST(CoefficientTable, BaseValuesAndTheNumberOfEntries) {
  // The doubles nearest to sqrt(12.56636)/7 and sqrt(5 x 12.56636)/14, to three units in the
  // last place.
  for (int k = 1; k <= 7; ++k) EXPECT_NEAR(xmat(1, orbital_pair(k, k)).real(), 0.5064151720975708, 3e-16);
  EXPECT_NEAR(xmat(3, orbital_pair(1, 3)).imag(), 0.5661893748237116, 3e-16);
  EXPECT_EQ(xmat(3, orbital_pair(1, 3)).real(), 0.0);
  int nonzero = 0;
  for (int kq = 1; kq <= 16; ++kq)
    for (int p = 1; p <= 28; ++p) nonzero += xmat(kq, p) != std::complex<double>(0.0, 0.0);
  EXPECT_EQ(nonzero, 116);
}

TEST(OverlapFactors, LigandOnTheMetalZAxis) {
  std::array<double, 21> F{};
  const auto cf = coefficients_of(dcos_of({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), &F);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_DOUBLE_EQ(F[k - 1], k == 1 ? 1.0 : 0.0) << "sigma " << k;
    EXPECT_DOUBLE_EQ(F[k - 1 + 7], k == 2 ? 1.0 : 0.0) << "pi x " << k;
    EXPECT_DOUBLE_EQ(F[k - 1 + 14], k == 3 ? 1.0 : 0.0) << "pi y " << k;
  }
  // Sigma column: XMAT(KQ, p(1,1)), non-zero for K = 0, 2, 4, 6 with Q = 0 only.
  const double sigma[16] = {0.506415, 1.132379, 0, 0, 1.519246, 0, 0, 0, 0, 1.825906, 0, 0, 0, 0, 0, 0};
  for (int kq = 1; kq <= 16; ++kq) {
    EXPECT_NEAR(cf[kq - 1].real(), sigma[kq - 1], 1e-6) << kq;
    EXPECT_EQ(cf[kq - 1].imag(), 0.0) << kq;
  }
}

TEST(OverlapFactors, ZLigandThroughTheSetupFileGivesTheFlagPattern) {
  // Donor on the metal z axis below the metal, xz atom on the metal x axis.
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "M1 0 0 0\nL1 0 0 2\nL2 1 0 0\nL3 0 0 -2\nXREF 2 1 3\n"
                                  "LGND 1 1 4 1 3\nEND\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(run.aomf(1, 1, 1), 1.0, 1e-15);
  EXPECT_NEAR(run.aomf(2, 2, 1), 1.0, 1e-15);
  EXPECT_NEAR(run.aomf(3, 3, 1), 1.0, 1e-15);
  const bool unflagged[16] = {1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0};
  for (int kq = 1; kq <= 16; ++kq)
    EXPECT_EQ(setup_state().KQZERO[static_cast<std::size_t>(kq - 1)], !unflagged[kq - 1]) << kq;
  EXPECT_EQ(setup_state().CFREAL, 1);
  EXPECT_NEAR(cfcoef(2, 1).real(), 1.132379, 1e-6);
}

TEST(OverlapFactors, SigmaColumnIsFourPiOverSevenTimesConjugateHarmonics) {
  // An independent route: the sigma potential of a ligand in direction (theta, phi) is
  // e(sigma) 4 pi / 7 sum_KQ Y*(K,Q)(theta, phi) Y(K,Q). Over 40 directions this fixes every
  // entry of the coefficient table that sigma products reach (all 28 orbital pairs).
  std::mt19937_64 rng(20170501);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    const double theta = std::acos(2 * u(rng) - 1), phi = 2 * M_PI * u(rng);
    const Vec3 dir = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    const auto cf = coefficients_of(frame_along(dir, 2 * M_PI * u(rng)));
    for (int kq = 1; kq <= 16; ++kq) {
      const std::complex<double> expected = 4 * kPi0 / 7 * std::conj(Y(kK[kq - 1], kQ[kq - 1], theta, phi, kPi0));
      EXPECT_NEAR(cf[kq - 1].real(), expected.real(), 1e-12) << trial << " " << kq;
      EXPECT_NEAR(cf[kq - 1].imag(), expected.imag(), 1e-12) << trial << " " << kq;
    }
  }
}

TEST(OverlapFactors, LigandAtTheta07Phi11ThroughTheSetupFile) {
  const double t = 0.7, p = 1.1;
  char text[512];
  std::snprintf(text, sizeof text,
                "TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\nM1 0 0 0\nL1 0 0 2\nL2 1 0 0\n"
                "D %.17g %.17g %.17g\nXREF 2 1 3\nLGND 1 1 4 1 2\nEND\n",
                std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
  const auto run = run_setup_text(text);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(cfcoef(3, 1).real(), -0.309964, 1e-6);
  EXPECT_NEAR(cfcoef(3, 1).imag(), 0.609005, 1e-6);
  EXPECT_EQ(setup_state().CFREAL, 2);
}

TEST(OverlapFactors, PiFactorsAreDerivativesAlongTheLigandAxes) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double h = 1e-5;
  for (int trial = 0; trial < 20; ++trial) {
    const auto d = frame_along({u(rng), u(rng), u(rng)}, 3 * u(rng));
    std::array<double, 21> F{};
    angular_overlap_factors(d.data(), F.data());
    const Vec3 z = {d[6], d[7], d[8]};
    for (int s = 2; s <= 3; ++s) {
      const Vec3 a = {d[3 * (s - 2)], d[3 * (s - 2) + 1], d[3 * (s - 2) + 2]};
      for (int k = 1; k <= 7; ++k) {
        const Vec3 plus = {z[0] + h * a[0], z[1] + h * a[1], z[2] + h * a[2]};
        const Vec3 minus = {z[0] - h * a[0], z[1] - h * a[1], z[2] - h * a[2]};
        const double derivative = (orbital(k, plus) - orbital(k, minus)) / (2 * h) / std::sqrt(6.0);
        EXPECT_NEAR(F[k - 1 + 7 * (s - 1)], derivative, 1e-9) << trial << " s" << s << " k" << k;
      }
      for (int k = 1; k <= 7; ++k) EXPECT_NEAR(F[k - 1], orbital(k, z), 1e-13);
    }
  }
}

// sum over Q = -K..K of |B(K,Q)|^2, with B(K,-Q) = (-1)^Q B(K,Q)*.
double rank_invariant(const CfTable& cf, int column, int K) {
  double sum = 0;
  for (int kq = 1; kq <= 16; ++kq)
    if (kK[kq - 1] == K) sum += (kQ[kq - 1] == 0 ? 1.0 : 2.0) * std::norm(cf[(kq - 1) + 16 * (column - 1)]);
  return sum;
}

TEST(CoefficientTable, EveryRankIsInvariantUnderRotationsOfTheMetalFrame) {
  // Turning the metal frame mixes the Q of one K only; the pi columns thereby check the
  // table entries that sigma products do not reach alone.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 10; ++trial) {
    const auto d = frame_along({u(rng), u(rng), u(rng)}, 3 * u(rng));
    // A random rotation R; the rotated DCOS has metal axis i . ligand axis j = sum_k R(i,k) d(k,j).
    const auto R = frame_along({u(rng), u(rng), u(rng)}, 3 * u(rng));
    std::array<double, 9> rd{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) rd[i + 3 * j] += R[k + 3 * i] * d[k + 3 * j];
    const auto a = coefficients_of(d), b = coefficients_of(rd);
    for (int column = 1; column <= 3; ++column)
      for (int K : {0, 2, 4, 6})
        EXPECT_NEAR(rank_invariant(a, column, K), rank_invariant(b, column, K), 1e-11)
            << trial << " column " << column << " K " << K;
  }
}

TEST(CoefficientTable, OctahedronSigmaColumnHasOnlyCubicComponents) {
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "M 0 0 0\nA 1 0 0\nB -1 0 0\nC 0 1 0\nD 0 -1 0\nE 0 0 1\nF 0 0 -1\n"
                                  "XREF 6 1 2\nLGND 1 1 2 1 6\nLGND 2 1 3 1 6\nLGND 3 1 4 1 6\n"
                                  "LGND 4 1 5 1 6\nLGND 5 1 6 1 2\nLGND 6 1 7 1 2\nEND\n");
  ASSERT_EQ(run.status, 0) << run.output;
  for (int kq = 1; kq <= 16; ++kq) {
    const bool cubic = kq == 1 || kq == 5 || kq == 9 || kq == 10 || kq == 14;
    if (cubic)
      EXPECT_GT(std::abs(cfcoef(kq, 1).real()), 0.1) << kq;
    else
      EXPECT_NEAR(std::abs(cfcoef(kq, 1)), 0.0, 1e-12) << kq;
    EXPECT_NEAR(cfcoef(kq, 1).imag(), 0.0, 1e-12) << kq;
  }
  EXPECT_NEAR(cfcoef(1, 1).real(), 6 * 0.5064151720975708, 1e-14);
  // The cubic ratio B(4,4)/B(4,0) = sqrt(5/14) of an octahedral field.
  EXPECT_NEAR(cfcoef(9, 1).real() / cfcoef(5, 1).real(), std::sqrt(5.0 / 14.0), 1e-12);
  EXPECT_EQ(setup_state().CFREAL, 1);
}

TEST(CoefficientTable, WeightTwoDoublesTheCoefficientsButNotTheFactors) {
  const std::string body = "CELL 1 1 1 90 90 90\n%sM 0 0 0\nL1 0 0 2\nL2 1 0 0\nD 0.3 0.4 0.5\n"
                           "XREF 2 1 3\nLGND 1 1 4 1 2\nEND\n";
  auto text_with = [&](const char* weight) {
    char buf[256];
    std::snprintf(buf, sizeof buf, body.c_str(), weight);
    return "TITLE t\nCONF 3\n" + std::string(buf);
  };
  const auto once = run_setup_text(text_with("MULT 1\n"));
  const CfTable single = setup_state().CFCOEF;
  const auto twice = run_setup_text(text_with("MULT 2\n"));
  for (int i = 0; i < 16 * 30; ++i) {
    EXPECT_NEAR(setup_state().CFCOEF[i].real(), 2 * single[i].real(), 1e-14) << i;
    EXPECT_NEAR(setup_state().CFCOEF[i].imag(), 2 * single[i].imag(), 1e-14) << i;
  }
  EXPECT_EQ(once.AOMF, twice.AOMF);
}

TEST(Flags, ToleranceOfRealAndImaginaryParts) {
  struct Case {
    std::complex<double> value;
    bool flagged;
    std::int64_t cfreal;
  };
  const Case cases[] = {
      {{0.0005, 0.0}, true, 1},     // real part below 0.001: flagged
      {{0.0, 0.0005}, false, 2},    // imaginary part above 0.0001: kept, complex potential
      {{0.001, 0.0}, true, 1},      // the bounds themselves count as zero
      {{0.0, 0.0001}, true, 1},
      {{-0.0011, 0.0}, false, 1},
  };
  for (const Case& c : cases) {
    CfTable cf{};
    cf[4 + 16 * 7] = c.value;  // component 5, parameter 8
    std::array<bool, 16> flags{};
    std::int64_t cfreal = 0;
    flag_components(cf.data(), flags.data(), cfreal);
    EXPECT_EQ(flags[4], c.flagged) << c.value;
    EXPECT_EQ(cfreal, c.cfreal) << c.value;
    for (int kq = 1; kq <= 16; ++kq)
      if (kq != 5) {
        EXPECT_TRUE(flags[static_cast<std::size_t>(kq - 1)]);
      }
  }
}

}  // namespace
}  // namespace quorvel::setup
