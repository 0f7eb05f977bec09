// Head and body of the setup file: title, print level, configuration, cell conversion, metal
// and ligand frames, names and listings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "setup/setup.hpp"
#include "setup_run.hpp"

namespace quorvel::setup {
namespace {

using testing::axmat;
using testing::cfcoef;
using testing::run_setup_text;

// A metal at the origin of a unit cube cell, one ligand on the metal z axis at (0, 0, 2).
std::string one_ligand(const std::string& head = "TITLE test\nCONF 3\n",
                       const std::string& weight = "MULT 1\n") {
  // The atoms count from 1 in the order listed (M1, L1, L2), which is how the XREF and LGND
  // numbers refer to them; callers swap the head or weight lines to vary title, print level,
  // configuration or MULT while the geometry stays fixed.
  return head + "CELL 1 1 1 90 90 90\n" + weight +
         "M1 0 0 0\nL1 0 0 2\nL2 1 0 0\nXREF 2 1 3\nLGND 1 1 2 1 3\nEND\n";
}

// The n-th line (from 0) of a listing.
std::string line_of(const std::string& text, int n) {
  // Each pass moves at just past the next newline: for "a\nbc\n" and n = 1, at becomes 2, the
  // following newline is at 4 and the result is "bc".
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
  return text.substr(at, text.find('\n', at) - at);
}

bool has_line(const std::string& text, const std::string& line) {
  // The leading newline lets the first line match, and the trailing one makes only a whole line
  // match, not a prefix; a last line without its own newline is never found.
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(SetupHead, TitleKeywordTakesTheRestOfTheLineAndPlainLineIsTheWholeTitle) {
  run_setup_text(one_ligand("TITLE Nd(III) complex\nCONF 3\n"));
  // The title field is 72 characters: the 15 characters after TITLE get 57 blanks, and an
  // 80-character line without the keyword is cut to its first 72.
  EXPECT_EQ(setup_state().TITLE, "Nd(III) complex" + std::string(72 - 15, ' '));
  const std::string long_title(80, 'q');
  run_setup_text(one_ligand(long_title + "\nCONF 3\n"));
  EXPECT_EQ(setup_state().TITLE, std::string(72, 'q'));
}

TEST(SetupHead, SecondLineWithoutPrtlIsTheConfigurationLine) {
  // The line "7" carries no PRTL keyword, so it is read as the configuration and the print level
  // stays 0.
  const auto run = run_setup_text(one_ligand("TITLE t\n7\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.PRTL, 0);
  EXPECT_EQ(setup_state().NCONF, 7);
  EXPECT_EQ(setup_state().KR, 0);
  const auto with_prtl = run_setup_text(one_ligand("TITLE t\nPRTL 1\nCONF 12\n"));
  EXPECT_EQ(with_prtl.PRTL, 1);
  EXPECT_EQ(setup_state().NCONF, 12);
  EXPECT_EQ(setup_state().KR, 1);
}

TEST(SetupHead, AnnouncementLines) {
  const auto run = run_setup_text(one_ligand("TITLE abc\nCONF 12\n"));
  // The title shows as its full 72-character field ("abc" plus 69 blanks), and the configuration
  // fills two columns after the F: 12 gives F12 and 7 gives F 7.
  EXPECT_EQ(line_of(run.output, 0), " GEOMETRY DEFINED FOR THE F12 CONFIGURATION OF abc" + std::string(69, ' '));
  EXPECT_EQ(line_of(run.output, 1), " " + std::string(75, '_'));
  EXPECT_EQ(line_of(run.output, 2), "");
  EXPECT_EQ(line_of(run.output, 3), "");
  const auto f7 = run_setup_text(one_ligand("TITLE abc\nCONF 7\n"));
  EXPECT_EQ(line_of(f7.output, 0).substr(0, 30), " GEOMETRY DEFINED FOR THE F 7 ");
}

TEST(Cell, GammaOf120DegreesMapsTheCellAxes) {
  run_setup_text("TITLE t\nCONF 3\nCELL 2 3 4 90 90 120\nMULT 1\n"
                 "A 1 0 0\nB 0 1 0\nC 0 0 1\nXREF 3 1 2\nEND\n");
  const SetupState& st = setup_state();
  // Degrees to radians; a runs along x, so b of length 3 lies in the xy plane at (3 cos g, 3 sin
  // g, 0), about (-1.5, 2.598, 0).
  const double g = 120.0 * 0.017453292519943295;
  EXPECT_NEAR(st.XC[0], 2.0, 1e-14);
  EXPECT_NEAR(st.YC[0], 0.0, 1e-14);
  EXPECT_NEAR(st.ZC[0], 0.0, 1e-14);
  EXPECT_NEAR(st.XC[1], 3.0 * std::cos(g), 1e-14);
  EXPECT_NEAR(st.YC[1], 3.0 * std::sin(g), 1e-14);
  EXPECT_NEAR(st.ZC[1], 0.0, 1e-14);
  // The third axis is along a x b: length c, at right angles to the ab plane.
  EXPECT_NEAR(st.XC[2], 0.0, 1e-14);
  EXPECT_NEAR(st.YC[2], 0.0, 1e-14);
  EXPECT_NEAR(st.ZC[2], 4.0, 1e-14);
}

TEST(Cell, UnitCubeKeepsFractionalCoordinatesAndListsAnglesInDegrees) {
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "A 0.1 0.2 0.3\nB 0 0 1\nC 1 0 0\nXREF 2 1 3\nEND\n");
  // With unit lengths and right angles the fractional coordinates come through unchanged.
  EXPECT_NEAR(setup_state().XC[0], 0.1, 1e-15);
  EXPECT_NEAR(setup_state().YC[0], 0.2, 1e-15);
  EXPECT_NEAR(setup_state().ZC[0], 0.3, 1e-15);
  EXPECT_TRUE(has_line(run.output, "               1.00     1.00     1.00     90.0     90.0     90.0"));
}

TEST(Cell, CellLineWithoutKeywordIsReadFromColumnOne) {
  // With no CELL keyword the numbers are read from column one, and a = 2 turns the fractional 0.5
  // of atom A into 1.0.
  const auto run = run_setup_text("TITLE t\nCONF 3\n2 2 2 90 90 90\nMULT 1\n"
                                  "A 0.5 0 0\nB 0.5 0 1\nC 1 0 0\nXREF 2 1 3\nEND\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_DOUBLE_EQ(setup_state().XC[0], 1.0);
}

TEST(MetalFrame, XrefExampleGivesTheUnitMatrix) {
  // M1 at the origin with L1 and L2 on the z and x axes makes the metal frame the Cartesian one,
  // so axmat, indexed from 1, is the unit matrix.
  run_setup_text(one_ligand());
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(axmat(i, j), i == j ? 1.0 : 0.0, 1e-15) << i << j;
}

TEST(LigandFrame, DonorOnTheZAxisGivesLigandZAlongMinusZ) {
  // L1 lies on the z axis above the metal, so the ligand z axis points from the donor towards the
  // metal, along minus z.
  const auto run = run_setup_text(one_ligand("TITLE t\nPRTL 1\nCONF 3\n"));
  ASSERT_EQ(run.status, 0);
  // The cosines of 90 degrees leave rounding residues of the order of 1e-16 whose signs show.
  EXPECT_TRUE(has_line(run.output, "   Z   -0.0000   -0.0000   -1.0000")) << run.output;
  // z(5z^2 - 3r^2)/2 at (0, 0, -1).
  EXPECT_NEAR(run.aomf(1, 1, 1), -1.0, 1e-15);
}

TEST(Names, OnlyFourCharactersShowAndFiveAreStored) {
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "M1 0 0 0\nOXYGE 0 0 2\nLONGNAME 1 0 0\nXREF 2 1 3\n"
                                  "LGND 1 1 2 1 3\nEND\n");
  ASSERT_EQ(run.status, 0);
  // Names keep five characters, so LONGNAME becomes LONGN, while the ligand listing shows only
  // four, OXYG; the 2.000 is the length of (0, 0, 2).
  EXPECT_EQ(setup_state().ATNAM[1], "OXYGE");
  EXPECT_EQ(setup_state().ATNAM[2], "LONGN");
  EXPECT_TRUE(has_line(run.output,
                       " OXYG LIGAND NUMBER   1 AT      0.000     0.000     2.000"
                       "    DISTANCE TO METAL ATOM      2.000"))
      << run.output;
}

TEST(Weight, TwoMarksACentrosymmetricMoleculeAndOtherValuesDoNot) {
  struct Case {
    std::string weight;
    std::string line;
  };
  const Case cases[] = {
      {"MULT 2\n", " MOLECULE IS CENTROSYMMETRIC TO CENTER AT  0.0000 0.0000 0.0000"},
      {"MULT 1\n", " MOLECULE IS NON-CENTROSYMMETRIC, CENTER AT 0.0000 0.0000 0.0000"},
      {"3\n", " MOLECULE IS NON-CENTROSYMMETRIC, CENTER AT 0.0000 0.0000 0.0000"},
      {"MULT -1\n", " MOLECULE IS NON-CENTROSYMMETRIC, CENTER AT 0.0000 0.0000 0.0000"},
  };
  // Only MULT 2 gives the centrosymmetric line; 1, -1 and a bare 3 read without the keyword all
  // give the other one.
  for (const Case& c : cases) {
    const auto run = run_setup_text(one_ligand("TITLE t\nCONF 3\n", c.weight));
    EXPECT_EQ(run.status, 0) << c.weight;
    EXPECT_TRUE(has_line(run.output, c.line)) << c.weight << run.output;
  }
}

TEST(Ligands, EndRightAfterXrefGivesNoLigandsAndAllComponentsFlagged) {
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "M1 0 0 0\nL1 0 0 2\nL2 1 0 0\nXREF 2 1 3\nEND\n");
  ASSERT_EQ(run.status, 0);
  // With END right after XREF, all 16 KQZERO flags are set and all 30 coefficients of each stay
  // zero.
  EXPECT_EQ(setup_state().NLIG, 0);
  EXPECT_EQ(run.output.find("LIGAND NUMBER"), std::string::npos);
  for (int kq = 1; kq <= 16; ++kq) {
    EXPECT_TRUE(setup_state().KQZERO[static_cast<std::size_t>(kq - 1)]) << kq;
    for (int c = 1; c <= 30; ++c) EXPECT_EQ(cfcoef(kq, c), std::complex<double>(0.0, 0.0));
  }
  EXPECT_EQ(setup_state().CFREAL, 1);
}

TEST(Ligands, LinesAfterEndAreNeverRead) {
  const auto run = run_setup_text(one_ligand() + "this is not read\nLGND x\n");
  // Reading stops at END, so the malformed LGND line after it raises no error.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(setup_state().NLIG, 1);
}

TEST(Ligands, TypesAndNumbersReachLtypAndTheState) {
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "M1 0 0 0\nL1 0 0 2\nL2 1 0 0\nL3 0 1 0\nXREF 2 1 3\n"
                                  "LGND 1 3 2 1 3\nLGND 2 1 3 1 2\nLGND 3 2 4 1 2\nEND\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(setup_state().NLIG, 3);
  EXPECT_EQ(setup_state().NTYP, 3);
  // LTYP is indexed by ligand number minus 1: ligands 1 to 3 carry types 3, 1 and 2, and the slot
  // past the last ligand stays 0.
  EXPECT_EQ(run.LTYP[0], 3);
  EXPECT_EQ(run.LTYP[1], 1);
  EXPECT_EQ(run.LTYP[2], 2);
  EXPECT_EQ(run.LTYP[3], 0);
}

TEST(Listings, AxisListingsOnlyFromPrintLevelOne) {
  const auto quiet = run_setup_text(one_ligand());
  // Level 0 lists no direction cosines, level 1 the three axis listings but no matrices, and level
  // 2 also the matrices and the real-coefficient line, each matched as a whole line.
  EXPECT_EQ(quiet.output.find("DIRECTION COSINES"), std::string::npos);
  const auto verbose = run_setup_text(one_ligand("TITLE t\nPRTL 1\nCONF 3\n"));
  EXPECT_NE(verbose.output.find("DIRECTION COSINES OF ORTHOGONALIZED METAL AXES"), std::string::npos);
  EXPECT_NE(verbose.output.find("DIRECTION COSINES OF ORTHOGONALIZED LIGAND AXES"), std::string::npos);
  EXPECT_NE(verbose.output.find("DIRECTION COSINES OF METAL AXES W.R.T. TO LIGAND AXES"),
            std::string::npos);
  EXPECT_EQ(verbose.output.find("ELEM MATRIX"), std::string::npos);
  const auto full = run_setup_text(one_ligand("TITLE t\nPRTL 2\nCONF 3\n"));
  for (const char* title : {"ELEM MATRIX", " CE MATRIX", "     X-MATRIX", " C-F POTENTIAL COEFFICENTS ARE REAL"})
    EXPECT_TRUE(has_line(full.output, title)) << title;
}

TEST(Frames, NearlyCollinearButDistinctFrameAtomsAreAccepted) {
  // A sine of 1e-6 between the z axis and the xz-plane vector still fixes the frame.
  const auto run = run_setup_text("TITLE t\nCONF 3\nCELL 1 1 1 90 90 90\nMULT 1\n"
                                  "M1 0 0 0\nL1 0 0 2\nL2 0.000001 0 1\nXREF 2 1 3\nEND\n");
  EXPECT_EQ(run.status, 0) << run.output;
  // The first frame axis still comes out within 1e-9 of x.
  EXPECT_NEAR(axmat(1, 1), 1.0, 1e-9);
}

}  // namespace
}  // namespace quorvel::setup
