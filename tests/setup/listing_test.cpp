// Runs the setup phase as a separate process on small setup files in fresh directories and
// compares the setup listings and the error lines with texts derived from the listing formats.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the directory cannot be made or the program does not end by exit, such as when a
  // signal kills it.
  int status = -1;
  std::vector<std::string> lines;  // the output file, line by line
};

std::string slurp(const fs::path& p) {
  // Reads the whole file as bytes; a missing file gives an empty string, and so no lines.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline; a last line without one is still kept, and a final newline adds no
  // empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the program in a new directory holding this "setup" file and an empty "run" file.
Outcome run_program(const std::string& setup_text) {
  // mkdtemp replaces the six X characters and makes the directory; on failure the default Outcome,
  // status -1 and no lines, is returned.
  char pattern[] = "/tmp/quorvel_setup_XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return {};
  const fs::path d(dir);
  std::ofstream(d / "setup", std::ios::binary) << setup_text;
  std::ofstream(d / "run", std::ios::binary) << "";
  // The binary's path is a string literal joined at compile time. cd puts the program in the new
  // directory, where it finds setup and run and writes OUTPUT; stdin comes from /dev/null and
  // stdout and stderr go to files there, so nothing mixes with the test's own output.
  const std::string cmd = "cd '" + d.string() + "' && '" QUORVEL_SETUP_BINARY "' </dev/null >stdout 2>stderr";
  const int raw = std::system(cmd.c_str());
  Outcome o;
  // WEXITSTATUS only has meaning after a normal exit, hence the WIFEXITED test.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.lines = split_lines(slurp(d / "OUTPUT"));
  // The directory and all in it are removed once OUTPUT has been read.
  fs::remove_all(d);
  return o;
}

std::string with_print_level(std::string text, int prtl) {
  // Only the first "PRTL 2" is replaced, so the stored setup files carry print level 2 and the
  // other levels are derived from them; a file without that text runs unchanged.
  const std::size_t at = text.find("PRTL 2");
  if (at != std::string::npos) text.replace(at, 6, "PRTL " + std::to_string(prtl));
  return text;
}

// ---------------------------------------------------------------------------------------
// Golden listings. The expected files hold the lines from the configuration announcement to
// the end of the angular-overlap listings; lines that follow (the table reader's) are not
// compared. Numbers: the fixed-column layouts of the listings, with values worked out from
// the geometry formulas; "*******" where atom 1's coordinate does not fit F7.4; the signs of
// zeros are those of the IEEE residues of cos(90 degrees), as a Fortran run prints them.

struct GoldenCase {
  const char* folder;
  int prtl;
};

// Lets gtest name a failing parameter by its folder and print level instead of its raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.folder << " PRTL " << c.prtl; }

class GoldenListing : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenListing, MatchesTheExpectedText) {
  const GoldenCase& c = GetParam();
  const fs::path folder = fs::path(QUORVEL_GOLDEN_DIR) / c.folder;
  // Each folder holds one setup file and one expected listing per print level, expected_prtl0 to
  // expected_prtl2.
  const Outcome o = run_program(with_print_level(slurp(folder / "setup"), c.prtl));
  const std::vector<std::string> expected =
      split_lines(slurp(folder / ("expected_prtl" + std::to_string(c.prtl))));
  ASSERT_FALSE(expected.empty());
  // The empty run file gives no ligand parameters, so the run phase may stop after the
  // setup listings; only the listings are compared here.
  std::size_t start = 0;
  while (start < o.lines.size() && o.lines[start].rfind(" GEOMETRY DEFINED FOR THE F", 0) != 0) ++start;
  // The search above skips whatever precedes the first line that begins with the announcement;
  // without such a line the test stops here.
  ASSERT_LT(start, o.lines.size()) << "no announcement line";
  // At least as many output lines must follow the announcement as the expected file holds, so the
  // indexing below stays in range; lines beyond that count are not compared.
  ASSERT_GE(o.lines.size() - start, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(o.lines[start + i], expected[i]) << c.folder << " PRTL " << c.prtl << " line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Setups, GoldenListing,
    ::testing::Values(GoldenCase{"octahedron", 0}, GoldenCase{"octahedron", 1},
                      GoldenCase{"octahedron", 2}, GoldenCase{"low_symmetry", 0},
                      GoldenCase{"low_symmetry", 1}, GoldenCase{"low_symmetry", 2}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
      // Test names such as octahedron_prtl1 come from the folder and the print level.
      return std::string(info.param.folder) + "_prtl" + std::to_string(info.param.prtl);
    });

// ---------------------------------------------------------------------------------------
// Bad setup files: the error line is the last line of the output file and the run ends with
// status 1; failures left to the file layer end with status 2.

std::string head(const std::string& conf = "CONF 3") { return "TITLE t\n" + conf + "\n"; }
// Shared pieces for the error cases: a unit cube with right angles, a metal at the origin with
// atoms on the z and x axes, and a metal frame over atoms 2, 1 and 3.
const std::string kCell = "CELL 1 1 1 90 90 90\n";
const std::string kAtoms = "M1 0 0 0\nL1 0 0 2\nL2 1 0 0\n";
const std::string kXref = "XREF 2 1 3\n";

std::string setup_file(const std::string& h, const std::string& cell, const std::string& weight,
                       const std::string& atoms, const std::string& xref,
                       const std::string& ligands) {
  // The pieces are joined in the order head, cell, weight, atoms, XREF, ligands, and END closes
  // the file; cases that must run out of input build their text without this helper.
  return h + cell + weight + atoms + xref + ligands + "END\n";
}

std::string with_ligands(const std::string& ligands, const std::string& atoms = kAtoms) {
  // Only the ligand lines, and when needed the atoms, vary; every other line is the valid default.
  return setup_file(head(), kCell, "MULT 1\n", atoms, kXref, ligands);
}

std::string many_atoms(int n) {
  std::string s;
  // Names O0, O1 and so on with small x coordinates; only the count matters: with the three atoms
  // of kAtoms, 98 of these make 101, one above the limit of 100.
  for (int i = 0; i < n; ++i) s += "O" + std::to_string(i) + " 0." + std::to_string(i + 1) + " 0 0\n";
  return s;
}

std::string many_ligands(int n) {
  std::string s;
  // Ligand numbers run 1 to n in order with the same valid type and atoms, so only the count can
  // fail: with n = 21 the 21st line is the first out of range.
  for (int i = 1; i <= n; ++i) s += "LGND " + std::to_string(i) + " 1 2 1 3\n";
  return s;
}

struct ErrorCase {
  const char* name;
  std::string setup;
  std::string line;  // expected last line of the output file; empty: none
  int status;
  bool announced;  // the announcement lines come before the error
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class BadSetup : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BadSetup, StopsWithItsErrorLine) {
  const ErrorCase& c = GetParam();
  const Outcome o = run_program(c.setup);
  // The status is always compared, the last line only when the case names one, because failures
  // left to the file layer write no error line.
  EXPECT_EQ(o.status, c.status);
  if (!c.line.empty()) {
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines.back(), c.line);
  }
  bool announced = false;
  // The announcement is sought anywhere in the output: configuration errors and a PRTL line
  // without a value stop before it is written, all other cases after it.
  for (const std::string& l : o.lines) announced |= l.rfind(" GEOMETRY DEFINED FOR THE F", 0) == 0;
  EXPECT_EQ(announced, c.announced);
}

// A single valid ligand line, used wherever the fault lies elsewhere.
const std::string kOneLigand = "LGND 1 1 2 1 3\n";

// The configuration line is checked first: head("") leaves an empty line that reads as
// configuration 0, while a line without CONF must hold one digit in column 1, so 12 and a digit in
// column 2 both fail. Several faults share one message: a short, unknown or missing line before
// XREF or END is reported as an error reading the atomic coordinates.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadSetup,
    ::testing::Values(
        // Configuration: checked before the announcement.
        ErrorCase{"Conf14", setup_file(head("CONF 14"), kCell, "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CONFIGURATION NUMBER 14 OUTSIDE 1 TO 13", 1, false},
        ErrorCase{"Conf0", setup_file(head("CONF 0"), kCell, "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CONFIGURATION NUMBER 0 OUTSIDE 1 TO 13", 1, false},
        ErrorCase{"ConfBlankColumnOne", setup_file(head(""), kCell, "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CONFIGURATION NUMBER 0 OUTSIDE 1 TO 13", 1, false},
        ErrorCase{"ConfTwoDigitsWithoutKeyword", setup_file(head("12"), kCell, "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CONFIGURATION LINE WITHOUT CONF MUST HOLD ONE DIGIT IN COLUMN 1", 1, false},
        ErrorCase{"ConfDigitInColumnTwo", setup_file(head(" 7"), kCell, "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CONFIGURATION LINE WITHOUT CONF MUST HOLD ONE DIGIT IN COLUMN 1", 1, false},
        // Weight.
        ErrorCase{"Mult0", setup_file(head(), kCell, "MULT 0\n", kAtoms, kXref, kOneLigand),
                  " ERROR: MULT 0 WOULD REMOVE THE WHOLE LIGAND FIELD", 1, true},
        ErrorCase{"MultBlankColumnOne", setup_file(head(), kCell, " 2\n", kAtoms, kXref, kOneLigand),
                  " ERROR: MULT 0 WOULD REMOVE THE WHOLE LIGAND FIELD", 1, true},
        ErrorCase{"MultWithoutValue", setup_file(head(), kCell, "MULT\n", kAtoms, kXref, kOneLigand),
                  " ERROR: NO VALUE ON THE MULT LINE", 1, true},
        // Cell.
        ErrorCase{"CellFiveNumbers", setup_file(head(), "CELL 1 1 1 90 90\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR READING CELL PARAMETERS", 1, true},
        ErrorCase{"CellZeroLength", setup_file(head(), "CELL 1 0 1 90 90 90\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CELL LENGTHS A, B, C MUST BE POSITIVE", 1, true},
        ErrorCase{"CellNegativeLength", setup_file(head(), "CELL -1 1 1 90 90 90\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CELL LENGTHS A, B, C MUST BE POSITIVE", 1, true},
        ErrorCase{"CellGammaZero", setup_file(head(), "CELL 1 1 1 90 90 0\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CELL ANGLES ALPHA, BETA, GAMMA DEFINE NO CELL", 1, true},
        ErrorCase{"CellGamma180", setup_file(head(), "CELL 1 1 1 90 90 180\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CELL ANGLES ALPHA, BETA, GAMMA DEFINE NO CELL", 1, true},
        ErrorCase{"CellFlat", setup_file(head(), "CELL 1 1 1 120 120 120\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  " ERROR: CELL ANGLES ALPHA, BETA, GAMMA DEFINE NO CELL", 1, true},
        // Atoms and the metal frame.
        ErrorCase{"EndOfFileBeforeXref", head() + kCell + "MULT 1\n" + kAtoms,
                  " ERROR READING ATOMIC COORDINATES", 1, true},
        ErrorCase{"AtomLineTooShort", setup_file(head(), kCell, "MULT 1\n", kAtoms + "O9 0.5 0.5\n", kXref, kOneLigand),
                  " ERROR READING ATOMIC COORDINATES", 1, true},
        ErrorCase{"MoreThan100Atoms", setup_file(head(), kCell, "MULT 1\n", kAtoms + many_atoms(98), kXref, kOneLigand),
                  " ERROR: MORE THAN 100 ATOMS IN THE SETUP FILE", 1, true},
        ErrorCase{"XrefAtomAboveCount", setup_file(head(), kCell, "MULT 1\n", kAtoms, "XREF 4 1 3\n", kOneLigand),
                  " ERROR: ATOM NUMBER 4 ON THE XREF LINE OUTSIDE 1 TO 3", 1, true},
        ErrorCase{"XrefAtomZero", setup_file(head(), kCell, "MULT 1\n", kAtoms, "XREF 2 0 3\n", kOneLigand),
                  " ERROR: ATOM NUMBER 0 ON THE XREF LINE OUTSIDE 1 TO 3", 1, true},
        ErrorCase{"XrefCoincidentAtoms", setup_file(head(), kCell, "MULT 1\n", kAtoms, "XREF 1 1 3\n", kOneLigand),
                  " ERROR: XREF ATOMS DEFINE NO METAL FRAME", 1, true},
        ErrorCase{"XrefCollinearAtoms", setup_file(head(), kCell, "MULT 1\n", kAtoms + "L3 0 0 5\n", "XREF 2 1 4\n", kOneLigand),
                  " ERROR: XREF ATOMS DEFINE NO METAL FRAME", 1, true},
        ErrorCase{"XrefNotFinite", setup_file(head(), kCell, "MULT 1\n", kAtoms + "L3 1e300 1e300 0\n", "XREF 2 1 4\n", kOneLigand),
                  " ERROR: XREF ATOMS DEFINE NO METAL FRAME", 1, true},
        // Ligand lines.
        ErrorCase{"EndOfFileBeforeEnd", head() + kCell + "MULT 1\n" + kAtoms + kXref + kOneLigand,
                  " ERROR READING ATOMIC COORDINATES", 1, true},
        ErrorCase{"LigandLineTooShort", with_ligands("LGND 1 1 2 1\n"), " ERROR READING ATOMIC COORDINATES", 1, true},
        ErrorCase{"NeitherLgndNorEnd", head() + kCell + "MULT 1\n" + kAtoms + kXref + "LIGAND 1 1 2 1 3\nEND\n",
                  " ERROR READING ATOMIC COORDINATES", 1, true},
        ErrorCase{"LigandNumber21", with_ligands("LGND 21 1 2 1 3\n"), " ERROR: LIGAND NUMBER 21 OUTSIDE 1 TO 20", 1, true},
        ErrorCase{"LigandNumber0", with_ligands("LGND 0 1 2 1 3\n"), " ERROR: LIGAND NUMBER 0 OUTSIDE 1 TO 20", 1, true},
        ErrorCase{"TwentyOneLigands", with_ligands(many_ligands(21)), " ERROR: LIGAND NUMBER 21 OUTSIDE 1 TO 20", 1, true},
        ErrorCase{"LigandRepeated", with_ligands("LGND 1 1 2 1 3\nLGND 1 1 3 1 2\n"),
                  " ERROR: LIGAND NUMBER 1 OUT OF ORDER, 2 EXPECTED", 1, true},
        ErrorCase{"LigandGap", with_ligands("LGND 1 1 2 1 3\nLGND 3 1 3 1 2\n"),
                  " ERROR: LIGAND NUMBER 3 OUT OF ORDER, 2 EXPECTED", 1, true},
        ErrorCase{"LigandNotFirst", with_ligands("LGND 2 1 2 1 3\nLGND 1 1 3 1 2\n"),
                  " ERROR: LIGAND NUMBER 2 OUT OF ORDER, 1 EXPECTED", 1, true},
        ErrorCase{"LigandType11", with_ligands("LGND 1 11 2 1 3\n"), " ERROR: LIGAND TYPE 11 OUTSIDE 1 TO 10", 1, true},
        ErrorCase{"LigandType0", with_ligands("LGND 1 0 2 1 3\n"), " ERROR: LIGAND TYPE 0 OUTSIDE 1 TO 10", 1, true},
        ErrorCase{"LigandAtomAboveCount", with_ligands("LGND 1 1 9 1 3\n"),
                  " ERROR: ATOM NUMBER 9 ON LIGAND LINE 1 OUTSIDE 1 TO 3", 1, true},
        ErrorCase{"LigandDonorIsMetal", with_ligands("LGND 1 1 1 1 3\n"),
                  " ERROR: ATOMS OF LIGAND 1 DEFINE NO LIGAND FRAME", 1, true},
        ErrorCase{"LigandXzOnTheBond", with_ligands("LGND 1 1 2 1 4\n", kAtoms + "L3 0 0 -3\n"),
                  " ERROR: ATOMS OF LIGAND 1 DEFINE NO LIGAND FRAME", 1, true},
        ErrorCase{"LigandXzNotFinite", with_ligands("LGND 1 1 2 1 4\n", kAtoms + "L3 1e300 1e300 0\n"),
                  " ERROR: ATOMS OF LIGAND 1 DEFINE NO LIGAND FRAME", 1, true},
        // Left to the file layer: no error line, status 2.
        ErrorCase{"CellValueNotANumber", setup_file(head(), "CELL 1 1 x 90 90 90\n", "MULT 1\n", kAtoms, kXref, kOneLigand),
                  "", 2, true},
        ErrorCase{"PrtlWithoutValue", setup_file("TITLE t\nPRTL\nCONF 3\n", kCell, "MULT 1\n", kAtoms, kXref, kOneLigand),
                  "", 2, false}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
