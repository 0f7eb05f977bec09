// The small Jacobi eigen-solver, the safe hypotenuse and the cross product.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup {
namespace {

TEST(Eigsym, OrderZeroAndOne) {
  double A[1] = {5.0}, D[1] = {-7.0}, V[1] = {-7.0};
  std::int64_t NROT = 99;
  // With order 0 EIGSYM returns at once with NROT 0 and leaves D and V untouched; with order 1 it
  // copies the single element to D and sets V to 1.
  EIGSYM(A, 0, 1, 0, D, V, NROT);
  EXPECT_EQ(NROT, 0);
  EXPECT_EQ(D[0], -7.0);
  EXPECT_EQ(V[0], -7.0);
  NROT = 99;
  EIGSYM(A, 1, 1, 0, D, V, NROT);
  EXPECT_EQ(NROT, 0);
  EXPECT_EQ(D[0], 5.0);
  EXPECT_EQ(V[0], 1.0);
}

TEST(Eigsym, DiagonalMatrixIsOnlySorted) {
  std::array<double, 9> A = {2, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 3> D{};
  std::array<double, 9> V{};
  std::int64_t NROT = -1;
  // A diagonal matrix needs no rotation; the eigenvalues are only sorted upward, the two equal
  // ones keep their order, so the columns of V become e2, e3, e1.
  EIGSYM(A.data(), 3, 3, 0, D.data(), V.data(), NROT);
  EXPECT_EQ(NROT, 0);
  EXPECT_EQ(D, (std::array<double, 3>{1, 1, 2}));
  // Columns e2, e3, e1.
  EXPECT_EQ(V, (std::array<double, 9>{0, 1, 0, 0, 0, 1, 1, 0, 0}));
}

TEST(Eigsym, TwoByTwoWithEqualDiagonal) {
  std::array<double, 4> A = {1, 2, 2, 1};
  std::array<double, 2> D{};
  std::array<double, 4> V{};
  std::int64_t NROT = 0;
  // Storage is column-major with leading dimension 2: A[2] is the upper element (1, 2) and A[1]
  // the lower (2, 1). A single rotation gives the eigenvalues -1 and 3.
  EIGSYM(A.data(), 2, 2, 0, D.data(), V.data(), NROT);
  EXPECT_EQ(NROT, 1);
  EXPECT_NEAR(D[0], -1.0, 1e-14);
  EXPECT_NEAR(D[1], 3.0, 1e-14);
  const double h = 0.7071067811865479;  // 1/SAFHYP(1,1), as quoted for this rotation
  EXPECT_DOUBLE_EQ(V[0], -h);
  EXPECT_DOUBLE_EQ(V[1], h);
  EXPECT_DOUBLE_EQ(V[2], h);
  EXPECT_DOUBLE_EQ(V[3], h);
  EXPECT_EQ(A[2], 0.0);  // the upper triangle is rotated to zero
  EXPECT_EQ(A[1], 2.0);  // the lower triangle is never written
}

TEST(Eigsym, ThreeByThreeWithEqualOffDiagonals) {
  std::array<double, 9> A = {2, 1, 1, 1, 2, 1, 1, 1, 2};
  std::array<double, 3> D{};
  std::array<double, 9> V{};
  std::int64_t NROT = 0;
  EIGSYM(A.data(), 3, 3, 0, D.data(), V.data(), NROT);
  // Eigenvalues 1, 1 and 4 come after two rotations; the last column, for 4, is (1, 1, 1)/sqrt(3),
  // each entry 0.57735...
  EXPECT_EQ(NROT, 2);
  EXPECT_NEAR(D[0], 1.0, 1e-14);
  EXPECT_NEAR(D[1], 1.0, 1e-14);
  EXPECT_NEAR(D[2], 4.0, 1e-14);
  for (int k = 6; k < 9; ++k) EXPECT_NEAR(V[k], 0.57735027, 5e-9);
}

TEST(Eigsym, WithoutVectorsTheSortStillExchangesColumns) {
  std::array<double, 9> A = {3, 0, 0, 0, 1, 0, 0, 0, 2};
  std::array<double, 3> D{};
  std::array<double, 9> V = {11, 12, 13, 21, 22, 23, 31, 32, 33};
  std::int64_t NROT = 0;
  // The fourth argument 1 leaves V as given, yet the sort still moves its columns: D = (3, 1, 2)
  // becomes (1, 2, 3), so the columns starting 21, 31 and 11 take places 1 to 3.
  EIGSYM(A.data(), 3, 3, 1, D.data(), V.data(), NROT);
  EXPECT_EQ(D, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(V, (std::array<double, 9>{21, 22, 23, 31, 32, 33, 11, 12, 13}));
}

TEST(Eigsym, RandomSymmetricMatricesSatisfyTheEigenEquationAndTrace) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 2 + trial % 5;
    std::array<double, 36> M{}, A{}, V{};
    for (int j = 0; j < n; ++j)
      for (int i = 0; i <= j; ++i) M[i + 6 * j] = M[j + 6 * i] = u(rng);
    A = M;
    std::array<double, 6> D{};
    std::int64_t NROT = 0;
    EIGSYM(A.data(), n, 6, 0, D.data(), V.data(), NROT);
    double trace = 0, sum = 0;
    for (int k = 0; k < n; ++k) {
      trace += M[k + 6 * k];
      sum += D[k];
      if (k > 0) {
        EXPECT_LE(D[k - 1], D[k]);
      }
      for (int i = 0; i < n; ++i) {
        double mv = 0;
        for (int j = 0; j < n; ++j) mv += M[i + 6 * j] * V[j + 6 * k];
        // Rotations stop once every off-diagonal element is below 1e-10 of the smallest |D|.
        EXPECT_NEAR(mv, D[k] * V[i + 6 * k], 1e-8) << trial;
      }
    }
    EXPECT_NEAR(trace, sum, 1e-11) << trial;
  }
}

TEST(Eigsym, NonFiniteElementsEndWithoutLoopingForEver) {
  // Input the orientation check never produces; the solver must still come to an end,
  // either by its convergence tests or by the bound on the number of rotations.
  io::open_text_capture(io::kOutput);
  // A[3] is element (1, 2), so this matrix is not even symmetric; the capture channel lets the
  // stop message be read, and closing all channels afterwards resets them for the tests that
  // follow.
  std::array<double, 9> A = {1, 0, 0, INFINITY, 2, 0, 1, 1, 3};
  std::array<double, 3> D{};
  std::array<double, 9> V{};
  std::int64_t NROT = 0;
  try {
    EIGSYM(A.data(), 3, 3, 0, D.data(), V.data(), NROT);
    EXPECT_LE(NROT, 1000);
  } catch (const io::RunStop&) {
    EXPECT_EQ(io::captured_text(io::kOutput), " ERROR: NO CONVERGENCE OF THE JACOBI ROTATIONS IN EIGSYM\n");
  }
  io::close_all_channels();
}

TEST(Safhyp, QuotedValues) {
  // Two zeros give 0 and only the magnitudes count; 1e300 squared would overflow a double, yet the
  // result stays near 1e300 times sqrt(2). The last bits differ from the exact 5 and sqrt(2).
  EXPECT_EQ(SAFHYP(0, 0), 0.0);
  EXPECT_EQ(SAFHYP(0, 7), 7.0);
  EXPECT_EQ(SAFHYP(3, 4), 5.000000000000002);
  EXPECT_EQ(SAFHYP(1, 1), 1.4142135623730943);
  EXPECT_NEAR(SAFHYP(1e300, 1e300) / 1e300, 1.41421356, 1e-8);
  EXPECT_EQ(SAFHYP(-3, 4), SAFHYP(3, -4));
}

TEST(Safhyp, NonFiniteArgumentsReturn) {
  // An infinite argument gives infinity and a NaN gives NaN; each call returns.
  EXPECT_TRUE(std::isinf(SAFHYP(INFINITY, 1.0)));
  EXPECT_TRUE(std::isinf(SAFHYP(INFINITY, INFINITY)));
  EXPECT_TRUE(std::isnan(SAFHYP(NAN, 1.0)));
}

TEST(Cross, OrderOfTheFactors) {
  double x = 0, y = 0, z = 0;
  // CROSS(a, b) writes a × b to its last three arguments: x × y = z, while y × x = -z.
  CROSS(1, 0, 0, 0, 1, 0, x, y, z);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(z, 1.0);
  CROSS(0, 1, 0, 1, 0, 0, x, y, z);
  EXPECT_EQ(z, -1.0);
}

}  // namespace
}  // namespace quorvel::setup
