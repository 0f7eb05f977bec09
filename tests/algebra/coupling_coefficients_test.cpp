// Coupling coefficients: quoted values to the last printed digit, selection rules, the
// program's rounding of near-whole arguments, and orthogonality sums that hold for any
// correct 3j and 6j symbol.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "algebra/algebra.hpp"
#include "io/channels.hpp"
#include "io/run_stop.hpp"

namespace qa = quorvel::algebra;
namespace io = quorvel::io;

namespace {

// The values below are quoted with 14 decimals; half a unit of the last one.
constexpr double kLastDigit = 5e-15;

struct ThreeJCase {
  std::array<double, 6> args;
  double value;
};

class ThreeJValues : public ::testing::TestWithParam<ThreeJCase> {};

TEST_P(ThreeJValues, MatchQuotedValue) {
  const auto& [a, v] = GetParam();
  EXPECT_NEAR(qa::THREEJ(a[0], a[1], a[2], a[3], a[4], a[5]), v, kLastDigit);
}

// Quoted values of the coupling-coefficient description; 1/sqrt(6) and -1/sqrt(3) exact.
INSTANTIATE_TEST_SUITE_P(
    Quoted, ThreeJValues,
    ::testing::Values(ThreeJCase{{0, 0, 0, 0, 0, 0}, 1.0},
                      ThreeJCase{{1, 1, 0, 0, 0, 0}, -0.57735026918963},
                      ThreeJCase{{0.5, 0.5, 1, 0.5, -0.5, 0}, 0.40824829046386},
                      ThreeJCase{{3, 2, 3, 0, 0, 0}, 0.19518001458971},
                      ThreeJCase{{3, 4, 3, 0, 0, 0}, -0.16116459280508},
                      ThreeJCase{{3, 6, 3, 0, 0, 0}, 0.18248296715045},
                      // the terms of the sum cancel
                      ThreeJCase{{1, 1, 1, 0, 0, 0}, 0.0},
                      // triangle rule
                      ThreeJCase{{1, 1, 3, 0, 0, 0}, 0.0},
                      // projection sums within and beyond 0.001
                      ThreeJCase{{1, 1, 0, 0.0005, 0, 0}, -0.57735026918963},
                      ThreeJCase{{1, 1, 0, 0.0009, 0, 0}, -0.57735026918963},
                      ThreeJCase{{1, 1, 0, 0.0011, 0, 0}, 0.0},
                      ThreeJCase{{1, 1, 0, 0.002, 0, 0}, 0.0},
                      // |m| > j
                      ThreeJCase{{1, 1, 2, 2, -2, 0}, 0.0}));

TEST(ThreeJ, ArgumentSlightlyBelowWholeCountsAsWhole) {
  EXPECT_EQ(qa::THREEJ(2.99, 2, 3, 0, 0, 0), qa::THREEJ(3, 2, 3, 0, 0, 0));
}

// Orthogonality: sum over m1, m2 of (2 j3 + 1) (j1 j2 j3 / m1 m2 m3)^2 = 1 for each allowed
// j3 and m3 (Edmonds 1957, 3.7.7).
TEST(ThreeJ, OrthogonalitySums) {
  const std::vector<std::array<double, 2>> pairs{{3, 3}, {2.5, 1}, {3.5, 3.5}, {6, 3}, {0.5, 4.5}};
  for (const auto& [j1, j2] : pairs) {
    for (double j3 = std::fabs(j1 - j2); j3 <= j1 + j2 + 1e-9; j3 += 1) {
      for (double m3 = -j3; m3 <= j3 + 1e-9; m3 += 1) {
        double sum = 0;
        for (double m1 = -j1; m1 <= j1 + 1e-9; m1 += 1) {
          const double m2 = -m1 - m3;
          const double t = qa::THREEJ(j1, j2, j3, m1, m2, m3);
          sum += (2 * j3 + 1) * t * t;
        }
        EXPECT_NEAR(sum, 1.0, 1e-13) << j1 << ' ' << j2 << ' ' << j3 << ' ' << m3;
      }
    }
  }
}

struct SixJCase {
  std::array<double, 6> args;
  double value;
};

class SixJValues : public ::testing::TestWithParam<SixJCase> {};

TEST_P(SixJValues, MatchQuotedValue) {
  const auto& [a, v] = GetParam();
  EXPECT_NEAR(qa::SIXJ(a[0], a[1], a[2], a[3], a[4], a[5]), v, kLastDigit);
}

INSTANTIATE_TEST_SUITE_P(Quoted, SixJValues,
                         ::testing::Values(SixJCase{{1, 1, 1, 1, 1, 1}, 1.0 / 6.0},
                                           SixJCase{{2, 2, 2, 2, 2, 2}, -3.0 / 70.0},
                                           SixJCase{{0.5, 0.5, 1, 0.5, 0.5, 0}, 0.5},
                                           SixJCase{{1, 1, 3, 1, 1, 1}, 0.0}));

// Orthogonality: sum over x of (2x + 1)(2f + 1) {a b x / c d f}{a b x / c d f'} = delta(f, f')
// (Edmonds 1957, 6.2.9).
TEST(SixJ, OrthogonalitySums) {
  const std::vector<std::array<double, 4>> quads{{3, 3, 3, 3}, {2.5, 3, 0.5, 3}, {6, 3, 3, 6},
                                                 {3.5, 1, 2.5, 1}};
  for (const auto& [a, b, c, d] : quads) {
    const double fmin = std::max(std::fabs(a - d), std::fabs(c - b));
    const double fmax = std::min(a + d, c + b);
    const double xmin = std::max(std::fabs(a - b), std::fabs(c - d));
    const double xmax = std::min(a + b, c + d);
    for (double f = fmin; f <= fmax + 1e-9; f += 1) {
      for (double g = fmin; g <= fmax + 1e-9; g += 1) {
        double sum = 0;
        for (double x = xmin; x <= xmax + 1e-9; x += 1)
          sum += (2 * x + 1) * (2 * f + 1) * qa::SIXJ(a, b, x, c, d, f) * qa::SIXJ(a, b, x, c, d, g);
        EXPECT_NEAR(sum, f == g ? 1.0 : 0.0, 1e-13) << a << b << c << d << f << g;
      }
    }
  }
}

TEST(Factorials, RunningProduct) {
  qa::fill_FAC();
  EXPECT_EQ(qa::FAC(0), 1.0);
  EXPECT_EQ(qa::FAC(1), 1.0);
  EXPECT_EQ(qa::FAC(2), 2.0);
  EXPECT_EQ(qa::FAC(20), 2432902008176640000.0);
  EXPECT_EQ(qa::FAC(60), qa::FAC(59) * 60.0);
  EXPECT_NEAR(qa::FAC(60) / 8.320987112741392e81, 1.0, 2e-16);
}

// A factorial beyond the table cannot be formed: the run stops with an error line.
TEST(Factorials, ArgumentAboveSixtyStopsTheRun) {
  io::open_text_capture(io::kOutput);
  EXPECT_THROW(qa::THREEJ(31, 31, 0, 0, 0, 0), io::RunStop);
  EXPECT_EQ(io::captured_text(io::kOutput),
            " ERROR: FACTORIAL ARGUMENT OUTSIDE 0 TO 60 IN THE COUPLING COEFFICIENTS\n");
  io::close_channel(io::kOutput);
}

// A basis table of a few states, Fortran order with leading dimension kLd.
constexpr std::int64_t kLd = 4;
struct State {
  std::int64_t l2, s2, j2, m2;
};
std::vector<std::int64_t> basis(std::initializer_list<State> states) {
  std::vector<std::int64_t> t(kLd * 5, 0);
  std::int64_t i = 0;
  for (const State& s : states) {
    t[i] = 1;
    t[i + kLd] = s.l2;
    t[i + 2 * kLd] = s.s2;
    t[i + 3 * kLd] = s.j2;
    t[i + 4 * kLd] = s.m2;
    ++i;
  }
  return t;
}

struct CfCase {
  State bra, ket;
  std::int64_t k, q;
  double value;
};

class CrystalFieldFactor : public ::testing::TestWithParam<CfCase> {};

TEST_P(CrystalFieldFactor, MatchesQuotedValue) {
  const CfCase& c = GetParam();
  const auto ibas = basis({c.bra, c.ket});
  EXPECT_NEAR(qa::CFFAC(ibas.data(), 3, 1, 2, 3.0, c.k, c.q, kLd), c.value, kLastDigit);
}

INSTANTIATE_TEST_SUITE_P(
    Quoted, CrystalFieldFactor,
    ::testing::Values(CfCase{{6, 1, 5, 5}, {6, 1, 5, 5}, 2, 0, -0.18022382768716},
                      CfCase{{6, 1, 5, 5}, {6, 1, 5, 5}, 4, 0, 0.04029927298737},
                      // 5/2, 6, 5/2 fail the triangle rule
                      CfCase{{6, 1, 5, 5}, {6, 1, 5, 5}, 6, 0, 0.0},
                      CfCase{{6, 1, 5, 5}, {6, 1, 5, 3}, 2, 1, 0.19742531164837},
                      CfCase{{6, 1, 7, 7}, {6, 1, 5, 5}, 2, 1, -0.07947123806473}));

struct SoCase {
  State bra, ket;
  double value;
};

class SpinOrbitFactor : public ::testing::TestWithParam<SoCase> {};

TEST_P(SpinOrbitFactor, MatchesQuotedValueInBothOrders) {
  const SoCase& c = GetParam();
  const auto ibas = basis({c.bra, c.ket});
  EXPECT_NEAR(qa::SOFAC(ibas.data(), 1, 2, 3.0, kLd), c.value, kLastDigit);
  EXPECT_NEAR(qa::SOFAC(ibas.data(), 2, 1, 3.0, kLd), c.value, kLastDigit);
}

INSTANTIATE_TEST_SUITE_P(
    Quoted, SpinOrbitFactor,
    ::testing::Values(SoCase{{6, 1, 5, 5}, {6, 1, 5, 5}, -1.63299316185545},
                      SoCase{{6, 1, 7, 7}, {6, 1, 7, 7}, 1.22474487139159},
                      SoCase{{10, 2, 8, 0}, {8, 0, 8, 0}, -1.76383420737639}));

// One f electron: zeta l.s is zeta/2 [J(J+1) - l(l+1) - s(s+1)], i.e. 3/2 for J = 7/2 and
// -2 for J = 5/2, reached with the f1 reduced element sqrt(3/2) of V(11).
TEST(SpinOrbitFactor, SingleElectronSplitting) {
  const auto ibas = basis({{6, 1, 7, 3}, {6, 1, 5, -1}});
  EXPECT_NEAR(qa::SOFAC(ibas.data(), 1, 1, 3.0, kLd) * std::sqrt(1.5), 1.5, 1e-14);
  EXPECT_NEAR(qa::SOFAC(ibas.data(), 2, 2, 3.0, kLd) * std::sqrt(1.5), -2.0, 1e-14);
}

}  // namespace
