// The crystal tables: the molecule's principal susceptibilities projected on the crystal
// axes a, b, c through the metal frame AXMAT (row m = metal axis m in crystal components).
// The molecule is the axial Kramers doublet |5/2, +-1/2> of f1 (chi_z < chi_x = chi_y) or
// |5/2, +-5/2> (chi_x = chi_y = 0), whose principal axes are the metal axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "io/run_stop.hpp"
#include "f1_free_ion.hpp"
#include "table_reading.hpp"

namespace quorvel::magnetic::testing {
namespace {

// Metal frame from its rows x, y, z in crystal components (AXMAT is column-major).
std::array<double, 9> frame(std::array<double, 3> x, std::array<double, 3> y,
                            std::array<double, 3> z) {
  return {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
}

// Printed principal values chi_z, chi_x, chi_y (1e-6 cm3 mol-1) of the first molecular row,
// and the numbers of the crystal rows.
struct Tables {
  std::array<double, 3> molecular{};
  std::vector<std::vector<double>> crystal;
};
Tables tables_of(const std::string& out) {
  Tables t;
  const std::vector<std::string> lines = lines_of(out);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("MU VALUE       1/CHI") == std::string::npos) ++i;
  std::vector<std::vector<double>> rows;
  for (++i; i < lines.size() && lines[i].find("CRYSTAL") == std::string::npos; ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    if (!v.empty()) rows.push_back(v);
  }
  if (rows.size() >= 3) t.molecular = {rows[0][0], rows[1][2], rows[2][0]};
  for (; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    if (v.size() >= 5) t.crystal.push_back(v);
  }
  return t;
}

TEST(CrystalTable, TetragonalClassGivesTheValuesAlongAndAcrossC) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.LATT = 3;
  h.run();
  const Tables t = tables_of(h.output());
  ASSERT_EQ(t.crystal.size(), 1u);
  const auto& row = t.crystal[0];  // T, K, parallel, perpendicular, delta
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0], 300.0);
  EXPECT_EQ(row[1], 1.0);
  EXPECT_NEAR(row[2], t.molecular[0], 1.0);                                // chi_z
  EXPECT_NEAR(row[3], 0.5 * (t.molecular[1] + t.molecular[2]), 1.0);       // (chi_x + chi_y)/2
  EXPECT_NEAR(row[4], row[3] - row[2], 1.0);
}

// Metal z along a, x along b, y along c: crystal a sees chi_z, b chi_x, c chi_y.
TEST(CrystalTable, ProjectionFollowsTheMetalAxesIntoTheCrystal) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.AXMAT = frame({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  h.LATT = 2;
  h.run();
  const Tables t = tables_of(h.output());
  ASSERT_EQ(t.crystal.size(), 1u);
  const auto& row = t.crystal[0];  // T, K, CHI(1), CHI(2), CHI(3), (2)-(3), (1)-(3), (2)-(1)
  ASSERT_EQ(row.size(), 8u);
  ASSERT_LT(t.molecular[0], t.molecular[1]);
  EXPECT_NEAR(row[2], t.molecular[0], 1.0);  // smaller in the a-c plane: chi_z along a
  EXPECT_NEAR(row[3], t.molecular[2], 1.0);  // chi_y along c
  EXPECT_NEAR(row[4], t.molecular[1], 1.0);  // along b: chi_x
  EXPECT_NEAR(row[5], row[3] - row[4], 1.0);
  EXPECT_NEAR(row[6], row[2] - row[4], 1.0);
  EXPECT_NEAR(row[7], row[3] - row[2], 1.0);
}

// An orthorhombic crystal holds the molecule and its images under the twofold rotations
// about a, b and c; the crystal's tensor is the mean of the four molecules' tensors, and its
// values along a, b and c are what a single crystal shows. Here the tensor of the molecule
// (principal values chi_z, chi_x, chi_y along the metal axes) is turned into the crystal
// frame and averaged over the four rotations in the test; the metal frame is turned about
// all three crystal axes, so that the molecule alone couples a with b, a with c and b with c.
TEST(CrystalTable, OrthorhombicClassGivesTheMeanOverTheTwofoldRotations) {
  // Metal axes in crystal components: rotations by 35 degrees about c, 25 about b and 50
  // about a, applied in this order.
  auto rotation = [](int axis, double degrees) {
    const double t = degrees * 3.141592653589793 / 180.0, c = std::cos(t), s = std::sin(t);
    std::array<std::array<double, 3>, 3> r{};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r[axis][axis] = 1.0;
    r[i][i] = c, r[i][j] = -s, r[j][i] = s, r[j][j] = c;
    return r;
  };
  auto product = [](const auto& a, const auto& b) {
    std::array<std::array<double, 3>, 3> p{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
    return p;
  };
  // Column m of q: metal axis m (x, y, z) in crystal components.
  const auto q = product(rotation(0, 50.0), product(rotation(1, 25.0), rotation(2, 35.0)));
  MagneticHarness h;
  place_doublet(h, 1);
  h.AXMAT = frame({q[0][0], q[1][0], q[2][0]}, {q[0][1], q[1][1], q[2][1]},
                  {q[0][2], q[1][2], q[2][2]});
  h.LATT = 2;
  h.run();
  const Tables t = tables_of(h.output());
  ASSERT_EQ(t.crystal.size(), 1u);
  // Tensor of the molecule in the crystal frame, from its printed principal values.
  const double chi_metal[3] = {t.molecular[1], t.molecular[2], t.molecular[0]};  // x, y, z
  double molecule[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int m = 0; m < 3; ++m) molecule[i][j] += q[i][m] * chi_metal[m] * q[j][m];
  ASSERT_GT(std::fabs(molecule[0][2]), 100.0);  // the molecule alone couples a and c
  ASSERT_GT(std::fabs(molecule[0][1]), 100.0);
  ASSERT_GT(std::fabs(molecule[1][2]), 100.0);
  // The mean over the identity and the twofold rotations about a, b and c.
  const double signs[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  double crystal[3][3] = {};
  for (const auto& r : signs)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) crystal[i][j] += 0.25 * r[i] * molecule[i][j] * r[j];
  EXPECT_NEAR(crystal[0][1], 0.0, 1e-9);
  EXPECT_NEAR(crystal[0][2], 0.0, 1e-9);
  EXPECT_NEAR(crystal[1][2], 0.0, 1e-9);
  const auto& row = t.crystal[0];  // T, K, CHI(1), CHI(2), CHI(3), (2)-(3), (1)-(3), (2)-(1)
  ASSERT_EQ(row.size(), 8u);
  EXPECT_EQ(row[0], 300.0);
  EXPECT_NEAR(row[2], std::min(crystal[0][0], crystal[2][2]), 1.0);
  EXPECT_NEAR(row[3], std::max(crystal[0][0], crystal[2][2]), 1.0);
  EXPECT_NEAR(row[4], crystal[1][1], 1.0);
  EXPECT_NEAR(row[5], row[3] - row[4], 1.0);
  EXPECT_NEAR(row[6], row[2] - row[4], 1.0);
  EXPECT_NEAR(row[7], row[3] - row[2], 1.0);
}

// The metal frame turned by 30 degrees about b (metal z = (sin 30, 0, cos 30)): the axis of
// the smaller value chi_z lies 60 degrees from a towards c.
TEST(CrystalTable, MonoclinicAngleIsThatOfTheSmallerValueFromATowardsC) {
  MagneticHarness h;
  place_doublet(h, 1);
  const double s = 0.5, c = std::sqrt(0.75);
  h.AXMAT = frame({c, 0, -s}, {0, 1, 0}, {s, 0, c});
  h.LATT = 1;
  h.run();
  const Tables t = tables_of(h.output());
  ASSERT_EQ(t.crystal.size(), 1u);
  const auto& row = t.crystal[0];
  ASSERT_EQ(row.size(), 9u);
  EXPECT_NEAR(row[2], t.molecular[0], 1.0);
  EXPECT_NEAR(row[3], t.molecular[1], 1.0);
  EXPECT_NEAR(row[4], t.molecular[2], 1.0);
  EXPECT_EQ(row[5], 60.0);
}

// With the metal axes along a, b, c there is no coupling in the a-c plane: PHI is 90 when
// CHI(1) is the value along c, and the marker 1e10 when it is the value along a already.
struct MarkerCase {
  int twice_mj;
  const char* phi;
};
class MonoclinicMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MonoclinicMarker, UncoupledPlaneGivesNinetyOrTheMarker) {
  MagneticHarness h;
  place_doublet(h, GetParam().twice_mj);
  h.LATT = 1;
  h.run();
  const std::vector<std::string> lines = lines_of(h.output());
  ASSERT_FALSE(lines.empty());
  const std::string& row = lines.back();
  ASSERT_GE(row.size(), 74u);
  EXPECT_EQ(row.substr(48, 13), GetParam().phi) << row;  // the F13.0 field of PHI
}

INSTANTIATE_TEST_SUITE_P(Doublets, MonoclinicMarker,
                         ::testing::Values(MarkerCase{1, "          90."},
                                           MarkerCase{5, " 10000000000."}));

// Records are written K outer, T inner, and read back in the same order.
TEST(CrystalTable, EveryFactorAndTemperatureHasItsRowInTableOrder) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.LATT = 3;
  h.K = {1.0, 0.8};
  h.T = {10.0, 100.0, 300.0};
  h.run();
  const Tables t = tables_of(h.output());
  ASSERT_EQ(t.crystal.size(), 6u);
  for (std::size_t n = 0; n < 6; ++n) {
    EXPECT_EQ(t.crystal[n][0], h.T[n % 3]);
    EXPECT_EQ(t.crystal[n][1], h.K[n / 3]);
  }
}

TEST(CrystalTable, NoClassWritesNoCrystalLines) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.LATT = 0;
  h.run();
  EXPECT_EQ(h.output().find("CRYSTAL"), std::string::npos);
}

// A class outside 1..3: the whole molecular table, the title of the crystal table, then the
// stop word.
class WrongClass : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(WrongClass, StopsWithTheStopWordAfterTheTitle) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.LATT = GetParam();
  h.T = {10.0, 300.0};
  try {
    h.run();
    FAIL() << "no stop";
  } catch (const io::RunStop& stop) {
    EXPECT_EQ(stop.word(), "GOTO-FEHLER");
  }
  const std::string out = h.output();
  const std::string title = "\n\n CRYSTAL SUSCEPTIBILITY DATA \n\n\n\n";
  ASSERT_GE(out.size(), title.size());
  EXPECT_EQ(out.substr(out.size() - title.size()), title);
  EXPECT_EQ(lines_of(h.scratch(7)).size(), 2u);  // both molecular rows were written
}

INSTANTIATE_TEST_SUITE_P(Classes, WrongClass, ::testing::Values(4, -1));

}  // namespace
}  // namespace quorvel::magnetic::testing
