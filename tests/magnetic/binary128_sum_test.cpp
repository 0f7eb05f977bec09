// One step of the binary128 sum of the y elements against the step written out in binary128:
// bit for bit on random operands over a wide range of magnitudes, signed zeros, values near
// the midpoints between doubles (where rounding twice differs from rounding once), tiny and
// non-finite values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::detail {
namespace {

double literal(double s, double v, double d, double zero_factor, bool subtract) {
  const __float128 z = static_cast<__float128>(0.0) * zero_factor;
  const __float128 p = static_cast<__float128>(v) * d;
  return static_cast<double>(static_cast<__float128>(s) + (subtract ? z - p : z + p));
}

void expect_same(double s, double v, double d, double f, bool subtract) {
  const double got = accumulate_binary128(s, v, d, f, subtract);
  const double want = literal(s, v, d, f, subtract);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << s << ' ' << v << ' ' << d;
    return;
  }
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
      << std::hexfloat << s << ' ' << v << ' ' << d << ' ' << f << ' ' << subtract;
}

TEST(Binary128Step, RandomOperandsOfManyMagnitudes) {
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-60, 60);
  for (int n = 0; n < 200000; ++n) {
    const double s = std::ldexp(mantissa(g), exponent(g));
    const double v = std::ldexp(mantissa(g), exponent(g) / 2);
    const double d = std::ldexp(mantissa(g), exponent(g) / 2);
    expect_same(s, v, d, mantissa(g), (n & 1) != 0);
  }
}

// s + p with p = -(v d) just beside the midpoint between s and its neighbour: the sum lies
// 2^-149 above the midpoint 1 + 2^-53, which binary128 cannot hold, so the binary128 step
// rounds to the midpoint and then to even (1), while one rounding would give 1 + 2^-52.
TEST(Binary128Step, SumsNearAMidpointRoundTwice) {
  const double s = 1.0 + 0x1p-52;
  const double v = 0x1p-53 + 0x1p-101;
  const double d = 1.0 - 0x1p-48;
  EXPECT_EQ(literal(s, v, d, 0.5, true), 1.0);
  EXPECT_NE(std::fma(-v, d, s), 1.0);
  expect_same(s, v, d, 0.5, true);
  for (int k = 1; k <= 60; ++k) {
    expect_same(s, v, d + std::ldexp(1.0, -k), 0.5, true);
    expect_same(1.0, 0x1p-53, 1.0 + std::ldexp(1.0, -k), -0.5, false);  // near 1 + 2^-53
    expect_same(1.0, 0x1p-53, 1.0 - std::ldexp(1.0, -k), -0.5, false);
    expect_same(std::ldexp(1.0, k), 0x1p-54, 1.0, 1.0, true);             // at a power of two
  }
}

TEST(Binary128Step, SignedZerosKeepTheirSigns) {
  for (double s : {0.0, -0.0, 1.5})
    for (double v : {0.0, -0.0, 2.0})
      for (double d : {0.0, -0.0, -3.0})
        for (double f : {0.0, -0.0, 1.0, -1.0})
          for (bool subtract : {false, true}) expect_same(s, v, d, f, subtract);
}

TEST(Binary128Step, TinyHugeAndUndefinedOperands) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double denorm = std::numeric_limits<double>::denorm_min();
  const double values[] = {0x1p-1000, -0x1p-520, denorm, 0x1p+600, -0x1p+1020, inf, -inf, nan, 1.0};
  for (double s : values)
    for (double v : values)
      for (double d : values)
        for (bool subtract : {false, true}) expect_same(s, v, d, 0.25, subtract);
}

}  // namespace
}  // namespace quorvel::magnetic::detail
