// The magnetic set-up: the counts of states and levels, the listing, the size checks of the
// work arrays and the settings that are refused before anything is computed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "io/channels.hpp"
#include "f1_free_ion.hpp"
#include "table_reading.hpp"
#include "magnetic/magnetic.hpp"

namespace quorvel::magnetic::testing {
namespace {

const std::string kNotCalled = "\n\n\n SUBROUTINE VLECK HAS NOT BEEN CALLED \n";

std::string listing(double vlec2, const char* nlev, const char* nstat, double vlec1,
                    const char* nincl) {
  char thermal[16], zeeman[16];
  std::snprintf(thermal, sizeof thermal, "%6.1f", vlec2);
  std::snprintf(zeeman, sizeof zeeman, "%7.1f", vlec1);
  return std::string("\n____________________________________________\n\n") +
         " LISTING OF INTERMEDIATE PARAMETERS USED IN SUSCEPTIBILITYCALCULATIONS \n\n" +
         "\n\n LIMIT TAKEN FOR THERMAL OCCUPANCY IS " + thermal + " CM-1 \n" +
         " NUMBER OF LEVELS CONSIDERED IS " + nlev + "\n" + " NUMBER OF STATES CONSIDERED IS " +
         nstat + "\n\n\n" + " LIMIT TAKEN FOR SECOND ORDER ZEEMAN INTERACTIONS IS " + zeeman +
         " CM-1 \n" + " NUMBER OF STATES INCLUDED IS " + nincl + "\n\n\n\n";
}

// Is the hand-over channel still at the first moment record (nothing read)?
bool moment_records_unread() {
  io::BinaryRecordReader head(io::kHandOver);
  const std::int64_t ndiag = head.get_int();
  const std::int64_t ifirst = head.get_int();
  return ndiag == 14 && ifirst == 15;  // the (L, z) group of f1
}

TEST(MagneticSetup, ListingPrecedesTheCalculation) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.VLEC1 = 5000.0;
  h.VLEC2 = 0.5;
  h.run();
  const std::string out = h.output();
  const std::string expected = listing(0.5, "  1", "  6", 5000.0, " 14");
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  EXPECT_NE(out.find(" COMPONENTS OF CHI(Z,Z) "), std::string::npos);
}

// Energies 0, 0.5, 1.0: a difference that reaches the tolerance opens a level in the count.
struct LevelCountCase {
  double tolerance;
  const char* nlev;
};
class LevelCount : public ::testing::TestWithParam<LevelCountCase> {};

TEST_P(LevelCount, DifferenceReachingTheToleranceOpensALevel) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.W = {0.0, 0.5, 1.0, 100, 100, 100, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000};
  h.VLEC1 = 1.0;
  h.VLEC2 = 1.0;
  h.VLEC3 = GetParam().tolerance;
  h.run();
  const std::string expected = listing(1.0, GetParam().nlev, "  3", 1.0, "  3");
  EXPECT_EQ(h.output().substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, LevelCount,
                         ::testing::Values(LevelCountCase{0.5, "  3"}, LevelCountCase{0.6, "  2"}));

// The eigen-solver leaves the two states of a Kramers doublet a rounding error apart (about
// 1e-12 cm-1 for f1; more for larger matrices of larger norm). Such a pair is one level
// whatever VLEC(3) is: a tolerance of 0 gives the same output, listing, level sums and
// susceptibilities, as a small tolerance that takes the pair together, and the listing
// counts each doublet once. A splitting well above the rounding stays two levels at a
// tolerance of 0.
struct RoundingSplitCase {
  const char* name;
  std::array<double, 3> splits;  // cm-1 between the partners of the three J = 5/2 doublets
  double top;                    // cm-1 of the J = 7/2 states, the largest energy
  const char* nlev;              // levels among the six states considered
};
class RoundingSplit : public ::testing::TestWithParam<RoundingSplitCase> {};

std::string doublets_output(const RoundingSplitCase& c, double vlec3) {
  MagneticHarness h;
  place_doublet(h, 1);
  for (int d = 0; d < 3; ++d) h.W[2 * d + 1] = h.W[2 * d] + c.splits[d];
  for (int s = 7; s <= kStates; ++s) h.W[s - 1] = c.top;
  h.MOLS = 4;
  h.VLEC1 = h.VLEC2 = 250.0;
  h.VLEC3 = vlec3;
  h.K = {1.0, 0.8};
  h.T = {2.0, 20.0, 300.0};
  h.run();
  return h.output();
}

TEST_P(RoundingSplit, ZeroToleranceGroupsAsASmallOne) {
  const RoundingSplitCase& c = GetParam();
  const std::string zero = doublets_output(c, 0.0);
  EXPECT_EQ(zero, doublets_output(c, 1e-4));
  const std::string expected = listing(250.0, c.nlev, "  6", 250.0, "  6");
  EXPECT_EQ(zero.substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Doublets, RoundingSplit,
    ::testing::Values(RoundingSplitCase{"SplitOfF1", {1e-12, 1e-12, 1e-12}, 3000.0, "  3"},
                      // Above 1e-6 cm-1, but below 1e-9 of the largest energy.
                      RoundingSplitCase{"SplitOfALargeSpread", {4e-6, 4e-6, 4e-6}, 1e4, "  3"},
                      // The middle doublet split by 1e-3 cm-1: two levels.
                      RoundingSplitCase{"GenuineSplitBeside", {1e-12, 1e-3, 1e-12}, 3000.0, "  4"}),
    [](const ::testing::TestParamInfo<RoundingSplitCase>& info) { return info.param.name; });

// Size checks: the listing, then the dimensioning lines of every check that fails.
struct SizeCase {
  const char* name;
  std::int64_t nbas;
  std::function<void(MagneticHarness&)> prepare;
  std::string messages;  // empty: all checks pass and the calculation runs
};
class SizeCheck : public ::testing::TestWithParam<SizeCase> {};

// `n` states one cm-1 apart: n levels at a tolerance of 0.5.
void spaced_states(MagneticHarness& h, std::int64_t n) {
  for (std::int64_t k = 0; k < h.NBAS; ++k) h.W[k] = static_cast<double>(k);
  h.VLEC3 = 0.5;
  h.VLEC1 = h.VLEC2 = static_cast<double>(n) - 0.5;
}

TEST_P(SizeCheck, FailedChecksSkipTheCalculation) {
  const SizeCase& c = GetParam();
  MagneticHarness h(c.nbas);
  c.prepare(h);
  h.run();
  const std::string out = h.output();
  const std::size_t listed = out.find(" NUMBER OF STATES INCLUDED IS ");
  ASSERT_NE(listed, std::string::npos);
  const std::string after = out.substr(out.find('\n', listed) + 4);
  if (c.messages.empty()) {
    EXPECT_EQ(out.find("SUBROUTINE VLECK"), std::string::npos);
    EXPECT_NE(after.find(" COMPONENTS OF CHI(Z,Z) "), std::string::npos);
  } else {
    EXPECT_EQ(after, c.messages + kNotCalled);
  }
}

const std::string kDimensioning = "\n\n\nERROR: DIMENSIONING ERROR \n";

INSTANTIATE_TEST_SUITE_P(
    WorkArrays, SizeCheck,
    ::testing::Values(
        SizeCase{"Levels47", 64, [](MagneticHarness& h) { spaced_states(h, 47); }, ""},
        SizeCase{"Levels48", 64, [](MagneticHarness& h) { spaced_states(h, 48); },
                 kDimensioning + " ERROR: NLA IS LESS THAN  2016\n"},
        // 63 states at 0 in one level, a 64th at 10 cm-1.
        SizeCase{"Included63Considered63", 64,
                 [](MagneticHarness& h) {
                   h.W.assign(64, 0.0);
                   h.W[63] = 10.0;
                   h.VLEC1 = h.VLEC2 = 1.0;
                 },
                 ""},
        SizeCase{"Included64Considered63", 64,
                 [](MagneticHarness& h) {
                   h.W.assign(64, 0.0);
                   h.W[63] = 10.0;
                   h.VLEC2 = 1.0;
                   h.VLEC1 = 20.0;
                 },
                 kDimensioning + " ERROR: NLCMU IS LESS THAN 24192\n"},
        // 2001 single-state levels: all three checks fail; 6 x 2001 x 2001 overflows I5.
        SizeCase{"AllThreeFail", 2001, [](MagneticHarness& h) { spaced_states(h, 2001); },
                 kDimensioning + " ERROR: NLA IS LESS THAN 84042\n" + kDimensioning +
                     " ERROR: NXTL IS LESS THAN  2001\n" + kDimensioning +
                     " ERROR: NLCMU IS LESS THAN *****\n"}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(MagneticSetup, CountsTooWideForTheirFieldsPrintAsAsterisks) {
  MagneticHarness h(1000);
  h.VLEC1 = h.VLEC2 = 1.0;
  h.run();
  const std::string expected = listing(1.0, "  1", "***", 1.0, "***");
  EXPECT_EQ(h.output().substr(0, expected.size()), expected);
}

// Settings that give the calculation no meaning: the refusal lines stand where the listing
// would begin, followed by the closing line; the moment records stay unread.
struct RefusalCase {
  const char* name;
  std::function<void(MagneticHarness&)> prepare;
  std::string lines;
};
class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsWrittenInPlaceOfTheListing) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.VLEC1 = 5000.0;
  h.VLEC2 = 1.0;
  h.MOLS = 4;
  GetParam().prepare(h);
  h.run();
  EXPECT_EQ(h.output(), GetParam().lines + kNotCalled);
  EXPECT_TRUE(moment_records_unread());
}

std::string refusal(const std::string& text) { return "\n\n\n" + text + "\n"; }
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Settings, Refusal,
    ::testing::Values(
        RefusalCase{"ConsideredBeyondIncluded",
                    [](MagneticHarness& h) {
                      h.VLEC1 = 1.0;
                      h.VLEC2 = 5000.0;
                    },
                    refusal("ERROR: NUMBER OF STATES CONSIDERED   14 IS LARGER THAN NUMBER OF "
                            "STATES INCLUDED    6")},
        RefusalCase{"NoStateConsidered", [](MagneticHarness& h) { h.VLEC2 = -1.0; },
                    refusal("ERROR: NO STATE WITHIN THE LIMIT FOR THERMAL OCCUPANCY, NUMBER OF "
                            "STATES IS 0")},
        // A Kramers doublet split by 1e-13 cm-1 with VLEC(2) = 0: one state considered, but
        // the level of the sums takes both.
        RefusalCase{"LevelBeyondTheConsideredStates",
                    [](MagneticHarness& h) {
                      h.W = {0.0, 1e-13, 100, 100, 200, 200, 3000, 3000,
                             3000, 3000, 3000, 3000, 3000, 3000};
                      h.VLEC2 = 0.0;
                    },
                    refusal("ERROR: LEVEL OF STATES    1 TO    2 EXTENDS BEYOND THE    1 STATES "
                            "CONSIDERED")},
        RefusalCase{"NegativeTolerance", [](MagneticHarness& h) { h.VLEC3 = -0.1; },
                    refusal("ERROR: VLEC(3) IS NEGATIVE OR NOT A NUMBER")},
        RefusalCase{"UndefinedTolerance", [](MagneticHarness& h) { h.VLEC3 = kNaN; },
                    refusal("ERROR: VLEC(3) IS NEGATIVE OR NOT A NUMBER")},
        RefusalCase{"ZeroTemperature", [](MagneticHarness& h) { h.T = {300.0, 0.0}; },
                    refusal("ERROR: A TEMPERATURE IS NOT ABOVE 0 K")},
        RefusalCase{"NegativeTemperature", [](MagneticHarness& h) { h.T = {-4.0}; },
                    refusal("ERROR: A TEMPERATURE IS NOT ABOVE 0 K")},
        RefusalCase{"UndefinedTemperature", [](MagneticHarness& h) { h.T = {10.0, kNaN}; },
                    refusal("ERROR: A TEMPERATURE IS NOT ABOVE 0 K")},
        RefusalCase{"NoMolsLine", [](MagneticHarness& h) { h.MOLS = kNoMolsLine; },
                    refusal("ERROR: NO MOLS LINE OR MOLS LESS THAN 1")},
        RefusalCase{"NegativeMols", [](MagneticHarness& h) { h.MOLS = -2; },
                    refusal("ERROR: NO MOLS LINE OR MOLS LESS THAN 1")},
        RefusalCase{"GtenWithoutKval",
                    [](MagneticHarness& h) {
                      h.GTEN = 1;
                      h.K.clear();
                    },
                    refusal("ERROR: GTEN IS SET BUT THE RUN FILE HAS NO KVAL LINE")},
        RefusalCase{"NoVlecLine",
                    [](MagneticHarness& h) { h.VLEC1 = h.VLEC2 = h.VLEC3 = kNoVlecLine; },
                    refusal("ERROR: MAGN IS SET BUT THE RUN FILE HAS NO VLEC LINE")},
        RefusalCase{"NoTempLine", [](MagneticHarness& h) { h.no_temp_line = true; },
                    refusal("ERROR: MAGN IS SET BUT THE RUN FILE HAS NO TEMP LINE")},
        RefusalCase{"EveryFailedTestIsListed",
                    [](MagneticHarness& h) {
                      h.MOLS = 0;
                      h.T = {0.0};
                      h.VLEC2 = -1.0;
                    },
                    refusal("ERROR: NO MOLS LINE OR MOLS LESS THAN 1") +
                        refusal("ERROR: A TEMPERATURE IS NOT ABOVE 0 K") +
                        refusal("ERROR: NO STATE WITHIN THE LIMIT FOR THERMAL OCCUPANCY, NUMBER "
                                "OF STATES IS 0")}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Valid edge settings: no KVAL line without GTEN, and no temperatures.
TEST(MagneticSetup, WithoutFactorsOnlyTheLevelSumsAndTheTableHeadAreWritten) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.K.clear();
  h.run();
  const std::string out = h.output();
  const std::string head_end = "MU VALUE       1/CHI\n";
  ASSERT_NE(out.find(head_end), std::string::npos);
  EXPECT_EQ(out.substr(out.find(head_end)), head_end);
  EXPECT_EQ(h.scratch(8), "");
}

TEST(MagneticSetup, WithoutTemperaturesEachFactorWritesItsTwoEmptyLines) {
  MagneticHarness h;
  set_free_ion(h, 3000.0);
  h.K = {1.0, 0.8};
  h.T.clear();
  h.run();
  const std::string out = h.output();
  const std::string head_end = "MU VALUE       1/CHI\n";
  ASSERT_NE(out.find(head_end), std::string::npos);
  EXPECT_EQ(out.substr(out.find(head_end)), head_end + "\n\n\n\n");
}

}  // namespace
}  // namespace quorvel::magnetic::testing
