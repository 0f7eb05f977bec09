// TRED2 + TQL2 on 3 x 3 tensors in the axis order Z, X, Y, as the magnetic part calls them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "magnetic/magnetic.hpp"

namespace {

using quorvel::magnetic::TQL2;
using quorvel::magnetic::TRED2;

struct Solution {
  std::array<double, 3> d{};
  std::array<double, 9> z{};  // column-major, column j = eigenvector of d[j]
  std::int64_t ierr = -1;
};

// Lower triangle rows (1,1); (2,1) (2,2); (3,1) (3,2) (3,3); `upper` fills the upper triangle.
Solution solve(double a11, double a21, double a22, double a31, double a32, double a33,
               double upper = 0.0) {
  std::array<double, 9> a = {a11, a21, a31, upper, a22, a32, upper, upper, a33};
  Solution s;
  std::array<double, 3> e{};
  TRED2(3, 3, a.data(), s.d.data(), e.data(), s.z.data());
  TQL2(3, 3, s.d.data(), e.data(), s.z.data(), s.ierr);
  return s;
}

double z(const Solution& s, int i, int j) { return s.z[(i - 1) + 3 * (j - 1)]; }

TEST(SmallEigensolver, DiagonalInputNeedsNoIterationAndIsNotSorted) {
  const Solution s = solve(4.0, 0.0, 1.0, 0.0, 0.0, 9.0);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.d[0], 4.0);
  EXPECT_EQ(s.d[1], 1.0);
  EXPECT_EQ(s.d[2], 9.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(z(s, i, j), i == j ? 1.0 : 0.0) << i << ' ' << j;
}

TEST(SmallEigensolver, EqualEigenvaluesKeepTheUnitVectors) {
  const Solution s = solve(1.0, 0.0, 4.0, 0.0, 0.0, 4.0);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.d[0], 1.0);
  EXPECT_EQ(s.d[1], 4.0);
  EXPECT_EQ(s.d[2], 4.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(z(s, i, j), i == j ? 1.0 : 0.0);
}

// Lower triangle 4; 0.5, 1; 0.2, 0.3, 9. Eigenvalues in the solver's order about 4.0690,
// 0.9102, 9.0208; the vector of 0.9102 has an X component (row 2 before the callers'
// reordering to x, y, z) of about -0.987.
TEST(SmallEigensolver, FullTensorGivesUnsortedEigenvaluesAndSignedVectors) {
  const Solution s = solve(4.0, 0.5, 1.0, 0.2, 0.3, 9.0);
  ASSERT_EQ(s.ierr, 0);
  EXPECT_NEAR(s.d[0], 4.0690, 5e-5);
  EXPECT_NEAR(s.d[1], 0.9102, 5e-5);
  EXPECT_NEAR(s.d[2], 9.0208, 5e-5);
  EXPECT_NEAR(z(s, 2, 2), -0.987, 5e-4);
  EXPECT_GT(std::acos(z(s, 2, 2)) * 57.2958, 90.0);
  // Each column is a unit eigenvector: A z_j = d_j z_j, to the solver's convergence bound
  // (2^-30 times the size of the tridiagonal elements, about 1e-8 here).
  const double a[3][3] = {{4.0, 0.5, 0.2}, {0.5, 1.0, 0.3}, {0.2, 0.3, 9.0}};
  for (int j = 1; j <= 3; ++j) {
    double norm = 0.0;
    for (int i = 1; i <= 3; ++i) {
      double az = 0.0;
      for (int k = 1; k <= 3; ++k) az += a[i - 1][k - 1] * z(s, k, j);
      EXPECT_NEAR(az, s.d[j - 1] * z(s, i, j), 1e-8);
      norm += z(s, i, j) * z(s, i, j);
    }
    EXPECT_NEAR(norm, 1.0, 1e-14);
  }
}

TEST(SmallEigensolver, UpperTriangleIsIgnored) {
  const Solution clean = solve(4.0, 0.5, 1.0, 0.2, 0.3, 9.0);
  const Solution dirty = solve(4.0, 0.5, 1.0, 0.2, 0.3, 9.0, 123.0);
  EXPECT_EQ(clean.d, dirty.d);
  EXPECT_EQ(clean.z, dirty.z);
}

TEST(SmallEigensolver, UndefinedInputIsReportedAsNotConverged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Solution s = solve(1.0, nan, 2.0, 0.0, 0.5, 3.0);
  EXPECT_NE(s.ierr, 0);
}

TEST(SmallEigensolver, OrderOneIsItsOwnEigenvalue) {
  const double a = 2.5;
  double d = 0.0, e = 7.0, zz = 0.0;
  std::int64_t ierr = -1;
  TRED2(1, 1, &a, &d, &e, &zz);
  TQL2(1, 1, &d, &e, &zz, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(zz, 1.0);
}

}  // namespace
