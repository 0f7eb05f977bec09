// The labelled level list: the point-group check, the representation numbers of the labels,
// the product flag, and the exact line layouts of the heading and the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

// Builds a run of n spaces, so the expected lines give their padding as counts instead of literal
// blanks.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Sends the output channel into a text capture before each test and closes it afterwards; output()
// returns everything written to it since SetUp.
class OutputCapture : public ::testing::Test {
 protected:
  void SetUp() override { io::open_text_capture(io::kOutput); }
  void TearDown() override { io::close_channel(io::kOutput); }
  std::string output() const { return io::captured_text(io::kOutput); }
};

using PointGroupCheck = OutputCapture;

TEST_F(PointGroupCheck, StopsOutsideOneToThirtyTwo) {
  for (std::int64_t g : {0, -1, 33}) {
    // Closing and reopening the capture empties it, so each value is checked only against the
    // message it wrote itself.
    io::close_channel(io::kOutput);
    io::open_text_capture(io::kOutput);
    EXPECT_THROW(check_point_group(g), io::RunStop) << g;
    // The same error line is expected for 0, -1 and 33, both below and above the range.
    EXPECT_EQ(output(), " ERROR: NUMBER OF POINT GROUP NUMBER" + blanks(19) +
                            "IS LARGER THEN 32 OR IS 0\n");
  }
}

TEST_F(PointGroupCheck, AcceptsEveryGroup) {
  for (std::int64_t g = 1; g <= 32; ++g) EXPECT_NO_THROW(check_point_group(g));
  // Valid groups must write nothing at all, not even a blank line.
  EXPECT_EQ(output(), "");
}

struct IndexCase {
  std::int64_t group;
  std::string label;
  std::int64_t index;
};

class RepresentationIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(RepresentationIndex, ReadsTheLabel) {
  const IndexCase& c = GetParam();
  EXPECT_EQ(representation_index(c.group, c.label), c.index) << c.group << " '" << c.label << "'";
}

// A blank label gives 0, and so does a label the group lacks, such as G9 in group 30. Minus labels
// come after the plus ones: in group 32, G1- is 9 and G6- is 14, an offset of 8; in group 23, G10-
// is 22, an offset of 12.
INSTANTIATE_TEST_SUITE_P(
    Labels, RepresentationIndex,
    ::testing::Values(IndexCase{32, "G3+ ", 3}, IndexCase{32, "G6- ", 14}, IndexCase{32, "G1- ", 9},
                      IndexCase{23, "G10-", 22}, IndexCase{23, "G12+", 12}, IndexCase{23, "G1+ ", 1},
                      IndexCase{2, "G2- ", 4}, IndexCase{12, "G5  ", 5}, IndexCase{21, "G12 ", 12},
                      IndexCase{1, "G2  ", 2}, IndexCase{32, "    ", 0}, IndexCase{30, "    ", 0},
                      IndexCase{30, "G9  ", 0}, IndexCase{32, "G9+ ", 0}));

struct FlagCase {
  std::int64_t group;
  std::string ground;
  std::string level;
  bool flag;
};

class ProductFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ProductFlag, ReadsTheTables) {
  // The static lambda fills both tables once for the whole suite, at the sizes kProductTableSize
  // and kFlagTableSize.
  static const auto tables = [] {
    std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>> t{
        std::vector<std::int64_t>(kProductTableSize), std::vector<std::int64_t>(kFlagTableSize)};
    fill_product_tables(t.first.data(), t.second.data());
    return t;
  }();
  const FlagCase& c = GetParam();
  // Both labels go through representation_index first, so an empty label reaches
  // level_product_flag as index 0 and must give false.
  EXPECT_EQ(level_product_flag(tables.first.data(), tables.second.data(), c.group,
                               representation_index(c.group, c.ground),
                               representation_index(c.group, c.level)),
            c.flag)
      << c.group << " " << c.ground << " " << c.level;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ProductFlag,
    ::testing::Values(FlagCase{30, "G1", "G1", true}, FlagCase{30, "G1", "G3", true},
                      FlagCase{30, "G1", "G5", true}, FlagCase{30, "G1", "G2", false},
                      FlagCase{30, "G1", "G4", false}, FlagCase{12, "G1", "G2", false},
                      FlagCase{12, "G1", "G3", true}, FlagCase{21, "G2", "G6", true},
                      FlagCase{22, "G2", "G6", true}, FlagCase{32, "G6-", "G6-", true},
                      FlagCase{32, "G1+", "G4+", false}, FlagCase{10, "G2", "G2", false},
                      // An unlabelled level, or an unlabelled ground level, shows F.
                      FlagCase{30, "G1", "", false}, FlagCase{30, "", "G1", false},
                      FlagCase{32, "G1+", "", false}, FlagCase{32, "", "G1+", false}));

using LevelListLines = OutputCapture;

TEST_F(LevelListLines, HeadingForAnOddNumberOfElectrons) {
  write_labelled_level_header(3);
  std::string numbers = blanks(58);
  // Each number is right-aligned in a 7-wide field: 6 blanks before 1 to 9 and 5 before 11 to 19.
  // Odd electron counts list the odd values 1 to 19.
  for (int n = 1; n <= 19; n += 2) numbers += blanks(n < 10 ? 6 : 5) + std::to_string(n);
  EXPECT_EQ(output(), " LEVEL IRR. REPR." + blanks(7) + "INTEN." + blanks(9) + "ENERGY" + blanks(5) +
                          "RELATIVE ENERGY" + blanks(12) + "J PROJECTION 2J\n\n" + numbers + "\n");
}

TEST_F(LevelListLines, HeadingNumbersForAnEvenNumberOfElectrons) {
  write_labelled_level_header(2);
  std::string numbers = blanks(58);
  for (int n = 0; n <= 10; ++n) numbers += blanks(n < 10 ? 6 : 5) + std::to_string(n);
  const std::string out = output();
  // Only the number row after the blank line is checked; an even count lists 0 to 10 in eleven
  // fields.
  EXPECT_EQ(out.substr(out.find("\n\n") + 2), numbers + "\n");
}

TEST_F(LevelListLines, RowWithLabelFlagAndIntensity) {
  const double jp[13] = {1.0, 0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5};
  write_labelled_level_row(5, "G3  ", true, 0.0123, 1234.5678, 234.4, jp);
  std::string tail = "   1.00   0.25";
  for (int t = 0; t < 10; ++t) tail += "   0.00";
  tail += "   0.50";
  // The intensity gets four decimals and the energy is 15 wide with two decimals. The relative
  // energy 234.4 prints as "234." with no decimals. The 13 J projections follow, each 7 wide with
  // two decimals.
  EXPECT_EQ(output(), "    5" + blanks(5) + "G3  " + blanks(3) + " T" + blanks(4) + "  0.0123" +
                          " " + "        1234.57" + "         234." + tail + "\n");
}

TEST_F(LevelListLines, GroundRowHasNoFlagAndNoIntensity) {
  const double jp[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  write_labelled_level_row(1, "G12-", true, 99.0, -1000.0, 0.0, jp);
  write_labelled_level_row(2, "    ", false, 0.0, -999.5, 0.5, jp);
  std::string tail;
  for (int t = 0; t < 13; ++t) tail += "   0.00";
  const std::string out = output();
  // Level 1 prints no flag and no intensity, although it is given true and 99.0; 18 blanks stand
  // in their place.
  const std::string ground = "    1" + blanks(5) + "G12-" + blanks(18) + "       -1000.00" +
                             blanks(11) + "0." + tail + "\n";
  ASSERT_EQ(out.substr(0, ground.size()), ground);
  const std::string second = out.substr(ground.size());
  // The energy column starts in the same column in both rows.
  EXPECT_EQ(second.find("-999.50"), ground.find("-1000.00") + 1);
  // The 32 characters are 5 + 5 + 4 + 3 + 2 + 4 + 8 + 1: a blank label still takes its four
  // columns, and the flag F and a zero intensity are shown.
  EXPECT_EQ(second.substr(0, 32), "    2" + blanks(5) + blanks(4) + blanks(3) + " F" + blanks(4) +
                                      "  0.0000" + " ");
}

}  // namespace
}  // namespace quorvel::symmetry
