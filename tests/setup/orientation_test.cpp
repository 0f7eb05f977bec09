// The orientation check: element symbols, masses, principal axes and the comparison with the
// metal z axis.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup {
namespace {

struct Atom {
  std::string name;
  double x, y, z;
};

// Fills the atom table and the metal z axis, runs ORIENT and returns what it wrote, or
// nothing when it passed.
struct OrientResult {
  bool passed;
  std::string output;
};

OrientResult orient(const std::vector<Atom>& atoms, const std::array<double, 3>& zaxis) {
  io::close_all_channels();
  reset_setup_state();
  io::open_text_capture(io::kOutput);
  SetupState& st = setup_state();
  st.NAT = static_cast<std::int64_t>(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    st.ATNAM[i] = atoms[i].name;
    st.ATNAM[i].resize(5, ' ');
    st.XC[i] = atoms[i].x;
    st.YC[i] = atoms[i].y;
    st.ZC[i] = atoms[i].z;
  }
  st.AXMAT[2] = zaxis[0];
  st.AXMAT[5] = zaxis[1];
  st.AXMAT[8] = zaxis[2];
  OrientResult r{true, {}};
  try {
    ORIENT();
  } catch (const io::RunStop&) {
    r.passed = false;
  }
  r.output = io::captured_text(io::kOutput);
  io::close_all_channels();
  return r;
}

TEST(Elements, SymbolsAndDigitRule) {
  struct Case {
    std::string name;
    std::int64_t Z;
  };
  const Case cases[] = {{"nd1", 60}, {"Nd2", 60}, {"ND", 60}, {"O12", 8}, {"Cl3", 17},
                        {"AM1", 95}, {"LR", 103}, {"CO1", 27}, {"CA1", 20}, {"X1", 0}};
  for (const Case& c : cases) {
    std::string name = c.name;
    name.resize(5, ' ');
    UPCASE(name);
    std::string sym = name.substr(0, 2);
    EXPECT_EQ(ELEMNO(sym), c.Z) << c.name;
  }
}

TEST(Elements, UpcaseTurnsControlBytesIntoBlanks) {
  std::string s = std::string("a\tz") + '\x01' + "{";
  UPCASE(s);
  EXPECT_EQ(s, "A Z {");
}

TEST(Elements, FalseSymbolsEndTheRunWithTheirLine) {
  struct Case {
    std::string name, line;
  };
  const Case cases[] = {{"O(1)", " ERROR: FALSE ATOMIC SYMBOL IN SETUP:O(\n"},
                        {"1H", " ERROR: FALSE ATOMIC SYMBOL IN SETUP:1H\n"},
                        {"", " ERROR: FALSE ATOMIC SYMBOL IN SETUP:  \n"},
                        {"Qq", " ERROR: FALSE ATOMIC SYMBOL IN SETUP:QQ\n"}};
  for (const Case& c : cases) {
    const auto r = orient({{"ND1", 0, 0, 0}, {c.name, 1, 0, 0}, {"ZZ", 2, 0, 0}}, {0, 0, 1});
    EXPECT_FALSE(r.passed) << c.name;
    // The first unknown name ends the run; no axes are written.
    EXPECT_EQ(r.output, c.line) << c.name;
  }
}

TEST(Elements, MassesEnterTheTensor) {
  // A dummy atom X has no mass: X atoms across the line do not change the prolate top.
  const auto r = orient({{"ND", 0, 0, 0}, {"O1", 0, 0, 2}, {"O2", 0, 0, -2}, {"X1", 3, 0, 0},
                         {"X2", 0, 3, 0}},
                        {0, 0, 1});
  EXPECT_TRUE(r.passed) << r.output;
}

struct OrientCase {
  const char* name;  // test name
  const char* what;
  std::vector<Atom> atoms;
  std::array<double, 3> zaxis;
  bool passes;
};

void PrintTo(const OrientCase& c, std::ostream* os) { *os << c.what; }

class OrientCases : public ::testing::TestWithParam<OrientCase> {};

TEST_P(OrientCases, ReferenceAxisAgainstMetalZ) {
  const OrientCase& c = GetParam();
  const auto r = orient(c.atoms, c.zaxis);
  EXPECT_EQ(r.passed, c.passes) << c.what << "\n" << r.output;
  if (!c.passes) {
    EXPECT_NE(r.output.find("\nERROR: FALSE AXES DEFINITION, CHANGE Z AXIS!\n"), std::string::npos);
  }
}

const std::vector<Atom> kLine = {{"ND", 0, 0, 0}, {"O", 0, 0, 2}, {"O", 0, 0, -2}};
const std::vector<Atom> kSquare = {{"ND", 0, 0, 0}, {"O", 2, 0, 0}, {"O", -2, 0, 0},
                                   {"O", 0, 2, 0},  {"O", 0, -2, 0}};
const std::vector<Atom> kRectangle = {{"ND", 0, 0, 0}, {"O", 2.4, 0, 0}, {"O", -2.4, 0, 0},
                                      {"O", 0, 2.0, 0}, {"O", 0, -2.0, 0}};
const std::vector<Atom> kOctahedron = {{"ND", 0, 0, 0}, {"O", 2, 0, 0},  {"O", -2, 0, 0},
                                       {"O", 0, 2, 0},  {"O", 0, -2, 0}, {"O", 0, 0, 2},
                                       {"O", 0, 0, -2}};

INSTANTIATE_TEST_SUITE_P(
    Shapes, OrientCases,
    ::testing::Values(
        OrientCase{"LineAlong", "line, z along it", kLine, {0, 0, 1}, true},
        OrientCase{"LineAgainst", "line, z against it", kLine, {0, 0, -1}, true},
        OrientCase{"LineAcross", "line, z across it", kLine, {1, 0, 0}, false},
        OrientCase{"SquareNormal", "square, z along the normal", kSquare, {0, 0, 1}, true},
        OrientCase{"SquareAgainstNormal", "square, z against the normal", kSquare, {0, 0, -1}, true},
        OrientCase{"SquareInPlane", "square, z in the plane", kSquare, {0, 1, 0}, false},
        OrientCase{"RectangleShortArm", "rectangle, z along the 2.0 arm", kRectangle, {0, 1, 0}, true},
        OrientCase{"RectangleNormal", "rectangle, z along the normal", kRectangle, {0, 0, 1}, false},
        OrientCase{"RectangleLongArm", "rectangle, z along the 2.4 arm", kRectangle, {1, 0, 0}, false},
        OrientCase{"OctahedronThirdAxis", "octahedron, z along the third crystal axis", kOctahedron, {0, 0, 1}, true},
        OrientCase{"OctahedronFirstAxis", "octahedron, z along the first crystal axis", kOctahedron, {1, 0, 0}, false},
        OrientCase{"OctahedronSecondAxis", "octahedron, z along the second crystal axis", kOctahedron, {0, 1, 0}, false}),
    [](const ::testing::TestParamInfo<OrientCase>& info) { return std::string(info.param.name); });

TEST(Orient, ToleranceEdgeOfTheCosine) {
  // Square in the xy plane: the tensor is diagonal, the reference axis is exactly -e3, so
  // p = -AXMAT(3,3). 1 - q is exact near 1 but never the double 1e-4 itself: the largest
  // deviation not above 1e-4 passes, the next one fails (the failing comparison is strict).
  double q = 1.0 - 1e-4;
  while (std::abs(std::abs(q) - 1.0) > 1e-4) q = std::nextafter(q, 2.0);
  const double q2 = std::nextafter(q, 0.0);
  ASSERT_GT(std::abs(std::abs(q2) - 1.0), 1e-4);
  EXPECT_TRUE(orient(kSquare, {std::sqrt(1 - q * q), 0, q}).passed);
  EXPECT_FALSE(orient(kSquare, {std::sqrt(1 - q2 * q2), 0, q2}).passed);
}

TEST(Orient, FailureListing) {
  const auto r = orient(kLine, {1, 0, 0});
  ASSERT_FALSE(r.passed);
  // The reference is the axis of the smallest moment, +-e3 for this line.
  const std::string expected_head = "\n CORRECT ORIENTATION";
  EXPECT_EQ(r.output.substr(0, expected_head.size()), expected_head);
  EXPECT_NE(r.output.find("\n   INPUT ORIENTATION    1.0000    0.0000    0.0000\n"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.substr(r.output.size() - 47), "\nERROR: FALSE AXES DEFINITION, CHANGE Z AXIS!\n\n");
}

TEST(Orient, OverflowedTensorConfirmsNoAxis) {
  // Atoms so far apart that the squares of the tensor overflow. With the far atom off the
  // crystal axes no moment and no axis is a number; with it on the first axis two moments are
  // infinite and the axis the comparison picks between them (the second crystal axis, for a
  // molecule stretched along the first) is arbitrary. Neither confirms the metal z axis:
  // the check fails as any other, its reference axis shown as fields that hold no value.
  struct Case {
    const char* what;
    std::vector<Atom> atoms;
    std::array<double, 3> zaxis;
    const char* input_line;
  };
  const Case cases[] = {
      {"axes not numbers", {{"ND", 0, 0, 0}, {"O", 1e200, 1e200, 0}}, {0, 0, 1},
       "   INPUT ORIENTATION    0.0000    0.0000    1.0000"},
      {"two moments infinite", {{"ND", 0, 0, 0}, {"O", 1e200, 0, 0}, {"O", 0, 2, 0}}, {0, 1, 0},
       "   INPUT ORIENTATION    0.0000    1.0000    0.0000"}};
  for (const Case& c : cases) {
    const auto r = orient(c.atoms, c.zaxis);
    EXPECT_FALSE(r.passed) << c.what;
    EXPECT_EQ(r.output, "\n CORRECT ORIENTATION" + std::string(30, '*') + "\n" + c.input_line +
                            "\nERROR: FALSE AXES DEFINITION, CHANGE Z AXIS!\n\n")
        << c.what;
  }
}

TEST(Orient, HalvedMoleculeOfACentrosymmetricComplexKeepsItsAxes) {
  // Listing one atom of each inversion pair halves every moment and keeps the axes.
  const std::vector<Atom> half_square = {{"ND", 0, 0, 0}, {"O", 2, 0, 0}, {"O", 0, 2, 0}};
  EXPECT_TRUE(orient(half_square, {0, 0, 1}).passed);
  EXPECT_FALSE(orient(half_square, {1, 0, 0}).passed);
  const std::vector<Atom> half_rectangle = {{"ND", 0, 0, 0}, {"O", 2.4, 0, 0}, {"O", 0, 2.0, 0}};
  EXPECT_TRUE(orient(half_rectangle, {0, 1, 0}).passed);
  EXPECT_FALSE(orient(half_rectangle, {0, 0, 1}).passed);
}

}  // namespace
}  // namespace quorvel::setup
