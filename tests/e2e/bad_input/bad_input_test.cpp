// Bad setup and run files through the real program: for each case the error line that ends
// the output file (or the report on standard error) and the exit status. Every case also
// checks what no run may do: die of a signal or hang, leave a scratch file behind, change an
// input file, or print a NaN or an infinity the input did not hold.
//
// Cases of a phase that the program does not carry yet are skipped; a probe run tells
// whether the setup file and the run file are read at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "io/fortran_format.hpp"
#include "program_run.hpp"
#include "valid_inputs.hpp"

namespace {

using quorvel::e2e::last_line;
using quorvel::e2e::only_expected_files;
using quorvel::e2e::ProgramRun;
using quorvel::e2e::run_program;
using quorvel::e2e::kAddressSanitizer;
using quorvel::e2e::kOctahedron;
using quorvel::e2e::kRun;
using quorvel::e2e::text;

// The octahedron with line n (1-based) replaced; an empty replacement removes the line.
std::string setup_with(int n, const std::string& line) {
  std::vector<std::string> lines = kOctahedron;
  if (line.empty())
    lines.erase(lines.begin() + (n - 1));
  else
    lines[static_cast<std::size_t>(n - 1)] = line;
  return text(lines);
}

// The octahedron with `extra` inserted before line n.
std::string setup_inserting(int n, const std::vector<std::string>& extra) {
  std::vector<std::string> lines = kOctahedron;
  lines.insert(lines.begin() + (n - 1), extra.begin(), extra.end());
  return text(lines);
}

// The octahedron behind a first atom `first` in the cell `cell`: atom 1 is the centre that
// the listing shows, and every atom number of the octahedron moves up by one.
std::string octahedron_behind(const std::string& cell, const std::string& first) {
  std::vector<std::string> lines(kOctahedron.begin(), kOctahedron.begin() + 12);
  lines[3] = cell;
  lines.insert(lines.begin() + 5, first);
  for (const char* l : {"XREF 7 2 3", "LGND 1 1 3 2 5", "LGND 2 1 4 2 5", "LGND 3 1 5 2 3",
                        "LGND 4 1 6 2 3", "LGND 5 1 7 2 3", "LGND 6 1 8 2 3", "END"})
    lines.push_back(l);
  return text(lines);
}

// The first n lines of the octahedron.
std::string setup_head_lines(int n) {
  return text(std::vector<std::string>(kOctahedron.begin(), kOctahedron.begin() + n));
}

// One error line as the program writes it: a free-format line of one text.
std::string line(const std::string& message) { return " " + message; }

enum class Needs { SetupPhase, RunPhase };

struct BadInput {
  std::string name;
  Needs needs;
  std::string setup;
  std::string run;
  int status;              // 0 complete, 1 after an error line, 2 after a file-layer report
  std::string last;        // the last non-empty line of the output file exactly; "" when not checked
  std::string report;      // a text standard error must hold; "" when it must be empty
  std::string holds = {};  // a text the output file must hold; "" when not checked
  bool exhausts_memory = false;  // the run asks for more memory than any machine has
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// The text with carriage return and line feed at every line end.
std::string crlf(const std::string& t) {
  std::string out;
  for (const char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string garbage() {
  std::string g;
  for (int i = 0; i < 600; ++i) g += static_cast<char>((i * 37 + 11) % 256);
  return g;
}

const std::string kRunText = text(kRun);
const std::string kSetupText = text(kOctahedron);

std::vector<BadInput> setup_cases() {
  const Needs S = Needs::SetupPhase;
  const std::string cell_error = line("ERROR READING CELL PARAMETERS");
  const std::string coordinates_error = line("ERROR READING ATOMIC COORDINATES");
  std::vector<std::string> many_atoms;
  for (int i = 0; i < 94; ++i) many_atoms.push_back("O" + std::to_string(i) + " 0.1 0.2 0.3");
  return {
      // The file as a whole.
      {"EmptyFile", S, "", kRunText, 2, "", "read past end of file"},
      {"TitleOnly", S, setup_head_lines(1), kRunText, 2, "", "read past end of file"},
      {"EndsAfterHead", S, setup_head_lines(3), kRunText, 2, "", "read past end of file"},
      {"EndsAfterCell", S, setup_head_lines(4), kRunText, 2, "", "read past end of file"},
      {"BinaryGarbage", S, garbage(), kRunText, 2, "", "setup file"},
      {"CutInTheMiddleOfALigandLine", S, setup_head_lines(15) + "LGND 3 1", kRunText, 1,
       coordinates_error, ""},
      {"CutInTheMiddleOfTheCellLine", S, setup_head_lines(3) + "CELL 10.0 10.0", kRunText, 1,
       cell_error, ""},
      // The head.
      {"ConfigurationZero", S, setup_with(3, "CONF 0"), kRunText, 1,
       line("ERROR: CONFIGURATION NUMBER 0 OUTSIDE 1 TO 13"), ""},
      {"ConfigurationFourteen", S, setup_with(3, "CONF 14"), kRunText, 1,
       line("ERROR: CONFIGURATION NUMBER 14 OUTSIDE 1 TO 13"), ""},
      {"ConfigurationNegative", S, setup_with(3, "CONF -2"), kRunText, 1,
       line("ERROR: CONFIGURATION NUMBER -2 OUTSIDE 1 TO 13"), ""},
      {"KeywordlessConfigurationOfTwoDigits", S, setup_with(3, "12"), kRunText, 1,
       line("ERROR: CONFIGURATION LINE WITHOUT CONF MUST HOLD ONE DIGIT IN COLUMN 1"), ""},
      {"KeywordlessConfigurationBlank", S, setup_with(3, "   "), kRunText, 1,
       line("ERROR: CONFIGURATION NUMBER 0 OUTSIDE 1 TO 13"), ""},
      {"ConfigurationLetters", S, setup_with(3, "CONF TWO"), kRunText, 2, "", "configuration"},
      {"ConfigurationWithoutValue", S, setup_with(3, "CONF"), kRunText, 2, "", "configuration"},
      {"ConfigurationTooLargeForItsInteger", S, setup_with(3, "CONF 99999999999999999999"),
       kRunText, 2, "", "configuration"},
      {"PrintLevelWithoutValue", S, setup_with(2, "PRTL"), kRunText, 2, "", "print level"},
      {"PrintLevelNaN", S, setup_with(2, "PRTL NaN"), kRunText, 2, "", "print level"},
      // A head line is cut after column 72: a keyword beyond it is not seen, and the line
      // is read as a configuration line without its keyword.
      {"HeadLineKeywordBeyondColumn72", S, setup_with(3, std::string(72, ' ') + "CONF 2"),
       kRunText, 1, line("ERROR: CONFIGURATION NUMBER 0 OUTSIDE 1 TO 13"), ""},
      // The cell and the weight.
      {"CellWithFiveValues", S, setup_with(4, "CELL 10.0 10.0 10.0 90.0 90.0"), kRunText, 1,
       cell_error, ""},
      {"CellNaN", S, setup_with(4, "CELL 10.0 NaN 10.0 90.0 90.0 90.0"), kRunText, 2, "", "cell"},
      {"CellInfinity", S, setup_with(4, "CELL 10.0 10.0 Inf 90.0 90.0 90.0"), kRunText, 2, "", "cell"},
      {"CellOverflowingDouble", S, setup_with(4, "CELL 1.0E400 10.0 10.0 90.0 90.0 90.0"),
       kRunText, 2, "", "cell"},
      {"CellLetter", S, setup_with(4, "CELL 10.0 1O.0 10.0 90.0 90.0 90.0"), kRunText, 2, "", "cell"},
      {"CellLengthZero", S, setup_with(4, "CELL 0.0 10.0 10.0 90.0 90.0 90.0"), kRunText, 1,
       line("ERROR: CELL LENGTHS A, B, C MUST BE POSITIVE"), ""},
      {"CellLengthNegative", S, setup_with(4, "CELL 10.0 10.0 -10.0 90.0 90.0 90.0"), kRunText, 1,
       line("ERROR: CELL LENGTHS A, B, C MUST BE POSITIVE"), ""},
      {"CellGammaZero", S, setup_with(4, "CELL 10.0 10.0 10.0 90.0 90.0 0.0"), kRunText, 1,
       line("ERROR: CELL ANGLES ALPHA, BETA, GAMMA DEFINE NO CELL"), ""},
      {"CellFlatAngles", S, setup_with(4, "CELL 10.0 10.0 10.0 120.0 120.0 120.0"), kRunText, 1,
       line("ERROR: CELL ANGLES ALPHA, BETA, GAMMA DEFINE NO CELL"), ""},
      {"MultZero", S, setup_with(5, "MULT 0"), kRunText, 1,
       line("ERROR: MULT 0 WOULD REMOVE THE WHOLE LIGAND FIELD"), ""},
      {"KeywordlessMultBlank", S, setup_with(5, " "), kRunText, 1,
       line("ERROR: MULT 0 WOULD REMOVE THE WHOLE LIGAND FIELD"), ""},
      {"MultWithoutValue", S, setup_with(5, "MULT"), kRunText, 1,
       line("ERROR: NO VALUE ON THE MULT LINE"), ""},
      {"MultLetters", S, setup_with(5, "MULT ONE"), kRunText, 2, "", "MULT"},
      // Atoms.
      {"AtomWithTwoCoordinates", S, setup_with(8, "CL2   -0.27  0.00"), kRunText, 1,
       coordinates_error, ""},
      {"AtomCoordinateBeyondColumn120", S, setup_with(8, "CL2   -0.27  0.00" + std::string(110, ' ') + "0.0"),
       kRunText, 1, coordinates_error, ""},
      {"AtomCoordinateLetter", S, setup_with(8, "CL2   -0.27  0.00  O.00"), kRunText, 2, "", "atom"},
      {"AtomCoordinateNaN", S, setup_with(8, "CL2   nan  0.00  0.00"), kRunText, 2, "", "atom"},
      {"NoXrefLine", S, setup_head_lines(12), kRunText, 1, coordinates_error, ""},
      {"MoreThan100Atoms", S, setup_inserting(13, many_atoms), kRunText, 1,
       line("ERROR: MORE THAN 100 ATOMS IN THE SETUP FILE"), ""},
      // A first atom so far outside the cell that its orthogonal coordinates overflow; the
      // error line names it as the atom table does, by the first five characters.
      {"FirstAtomOverflowingTheOrthogonalFrame", S,
       octahedron_behind("CELL 10.0 10.0 10.0 90.0 90.0 90.0", "FARAWAY  1.0E308  0.00  0.00"),
       kRunText, 1, line("ERROR: COORDINATES OF ATOM FARAW OVERFLOW THE ORTHOGONAL FRAME"), ""},
      // In a hexagonal cell the first coordinate a x + b cos(gamma) y is infinity minus infinity.
      {"FirstAtomNotANumberInTheOrthogonalFrame", S,
       octahedron_behind("CELL 1000.0 1000.0 10.0 90.0 90.0 120.0", "X1  1.0E306  1.0E306  0.00"),
       kRunText, 1, line("ERROR: COORDINATES OF ATOM X1 OVERFLOW THE ORTHOGONAL FRAME"), ""},
      // The metal frame.
      {"XrefAtomBeyondTheAtoms", S, setup_with(13, "XREF 9 1 2"), kRunText, 1,
       line("ERROR: ATOM NUMBER 9 ON THE XREF LINE OUTSIDE 1 TO 7"), ""},
      {"XrefAtomZero", S, setup_with(13, "XREF 6 0 2"), kRunText, 1,
       line("ERROR: ATOM NUMBER 0 ON THE XREF LINE OUTSIDE 1 TO 7"), ""},
      {"XrefWithTwoValues", S, setup_with(13, "XREF 6 1"), kRunText, 2, "", "XREF"},
      {"XrefCollinearAtoms", S, setup_with(13, "XREF 6 1 7"), kRunText, 1,
       line("ERROR: XREF ATOMS DEFINE NO METAL FRAME"), ""},
      {"XrefZeroLengthAxis", S, setup_with(13, "XREF 1 1 2"), kRunText, 1,
       line("ERROR: XREF ATOMS DEFINE NO METAL FRAME"), ""},
      // Ligands.
      {"LigandLineWithFourValues", S, setup_with(15, "LGND 2 1 3 1"), kRunText, 1,
       coordinates_error, ""},
      {"NoEndLine", S, setup_head_lines(19), kRunText, 1, coordinates_error, ""},
      {"LineAfterXrefNeitherLigandNorEnd", S, setup_with(16, "LIGAND 3 1 4 1 2"), kRunText, 1,
       coordinates_error, ""},
      {"LigandNumber21", S, setup_inserting(20, {"LGND 21 1 2 1 4"}), kRunText, 1,
       line("ERROR: LIGAND NUMBER 21 OUTSIDE 1 TO 20"), ""},
      {"LigandNumberGap", S, setup_with(15, "LGND 3 1 3 1 4"), kRunText, 1,
       line("ERROR: LIGAND NUMBER 3 OUT OF ORDER, 2 EXPECTED"), ""},
      {"LigandNumberRepeated", S, setup_with(15, "LGND 1 1 3 1 4"), kRunText, 1,
       line("ERROR: LIGAND NUMBER 1 OUT OF ORDER, 2 EXPECTED"), ""},
      {"LigandTypeZero", S, setup_with(14, "LGND 1 0 2 1 4"), kRunText, 1,
       line("ERROR: LIGAND TYPE 0 OUTSIDE 1 TO 10"), ""},
      {"LigandTypeEleven", S, setup_with(14, "LGND 1 11 2 1 4"), kRunText, 1,
       line("ERROR: LIGAND TYPE 11 OUTSIDE 1 TO 10"), ""},
      {"LigandDonorBeyondTheAtoms", S, setup_with(14, "LGND 1 1 8 1 4"), kRunText, 1,
       line("ERROR: ATOM NUMBER 8 ON LIGAND LINE 1 OUTSIDE 1 TO 7"), ""},
      {"LigandCollinearFrame", S, setup_with(14, "LGND 1 1 2 1 3"), kRunText, 1,
       line("ERROR: ATOMS OF LIGAND 1 DEFINE NO LIGAND FRAME"), ""},
      {"LigandDonorOnTheMetal", S, setup_with(14, "LGND 1 1 1 1 4"), kRunText, 1,
       line("ERROR: ATOMS OF LIGAND 1 DEFINE NO LIGAND FRAME"), ""},
      {"LigandValueLetter", S, setup_with(14, "LGND 1 A 2 1 4"), kRunText, 2, "", "LGND"},
      {"LigandValueInfinity", S, setup_with(14, "LGND 1 1 2 1 Infinity"), kRunText, 2, "", "LGND"},
      // Inputs the program takes as they are: the run completes.
      {"CellLengthTooWideForItsField", S, setup_with(4, "CELL 12345.0 10.0 10.0 90.0 90.0 90.0"),
       kRunText, 0, "", "", "             ******"},
      {"WindowsLineEnds", S, crlf(kSetupText), kRunText, 0, "", "", " GEOMETRY DEFINED FOR THE F 2"},
      {"BodyLineBeyondColumn120", S, setup_with(8, "CL2   -0.27  0.00  0.00" + std::string(100, ' ') + "9.9"),
       kRunText, 0, "", ""},
  };
}

// The valid run file with line n (1-based) replaced (an empty replacement removes it), and
// `extra` lines appended.
std::string run_with(int n, const std::string& replacement, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> lines = kRun;
  if (n > 0) {
    if (replacement.empty())
      lines.erase(lines.begin() + (n - 1));
    else
      lines[static_cast<std::size_t>(n - 1)] = replacement;
  }
  lines.insert(lines.end(), extra.begin(), extra.end());
  return text(lines);
}

// The valid run file without a ligand field (every angular-overlap parameter zero), with
// `extra` lines appended.
std::vector<std::string> free_ion_run(const std::vector<std::string>& extra) {
  std::vector<std::string> lines = kRun;
  lines[4] = "ESIG 0.0";
  lines[5] = "EPIX 0.0";
  lines[6] = "EPIY 0.0";
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

// A free-format error line of a text and an integer (the reservation lines).
std::string line_with_status(const std::string& message, std::int64_t status) {
  return quorvel::io::list_record({message, status});
}

std::vector<BadInput> run_cases() {
  const Needs R = Needs::RunPhase;
  const std::string unrecognized = line("ERROR: UNRECOGNIZED KEYWORD IN RUN");
  const std::string parameters = line("ERROR IN  READING CONDON-SHORTLEY-PARAMETERS");
  const std::string not_finite = line("ERROR: VALUE NOT A FINITE NUMBER IN RUN");
  const std::string not_called = " SUBROUTINE VLECK HAS NOT BEEN CALLED ";
  const std::string wrong_symmetry = line("ERROR: WRONG SYMMETRY, CHECK YOUR POINT GROUP");
  const std::string type_above = line("ERROR: LIGAND TYPE LARGER THAN NUMBER OF ESIG PARAMETERS IN RUN");
  return {
      // Lines without a keyword.
      {"NoKeyword", R, kSetupText, run_with(0, "", {"NO KEYWORD HERE"}), 1, unrecognized, ""},
      {"BlankLastLine", R, kSetupText, run_with(0, "", {""}), 1, unrecognized, ""},
      {"OnlyBlankLines", R, kSetupText, "\n\n\n", 1, unrecognized, ""},
      {"LowerCaseKeyword", R, kSetupText, run_with(1, "nvec 0"), 1, unrecognized, ""},
      {"BinaryGarbage", R, kSetupText, garbage(), 1, unrecognized, ""},
      // A run file without keyword lines: every setting keeps its default, so the ligands of
      // the setup file have no parameters.
      {"EmptyRunFile", R, kSetupText, "", 1, type_above, ""},
      {"LigandTypeAboveTheEsigValues", R, setup_with(19, "LGND 6 2 7 1 2"), kRunText, 1, type_above, ""},
      // Counted lists.
      {"EsigWithoutValues", R, kSetupText, run_with(5, "ESIG"), 1,
       line("ERROR: WRONG NUMBER OF ESIG PARAMETERS IN RUN"), ""},
      {"KvalWithoutValues", R, kSetupText, run_with(0, "", {"KVAL"}), 1,
       line("ERROR: WRONG NUMBER OF K VALUES"), ""},
      {"SecondEsigLine", R, kSetupText, run_with(0, "", {"ESIG 300.0"}), 1,
       line_with_status("ERROR: ALLOCATION ERROR IN MPROG FOR P", 151), ""},
      {"SecondEsigLineWithoutValues", R, kSetupText, run_with(0, "", {"ESIG"}), 1,
       line("ERROR: WRONG NUMBER OF ESIG PARAMETERS IN RUN"), ""},
      {"SecondTempLine", R, kSetupText, run_with(0, "", {"TEMP 10.0 300.0 3", "TEMP 5.0 50.0 2"}), 1,
       line_with_status("ERROR: ALLOCATION ERROR IN MPROG FOR T", 151), ""},
      {"SecondKvalLine", R, kSetupText, run_with(0, "", {"KVAL 1.0", "KVAL 0.9"}), 1,
       line_with_status("ERROR: ALLOCATION ERROR IN MPROG FOR K", 151), ""},
      {"MoreThanTenLigandTypes", R, kSetupText, run_with(5, "ESIG 1 2 3 4 5 6 7 8 9 10 11"), 1,
       line("ERROR: MORE THAN 10 LIGAND TYPES IN RUN"), ""},
      {"EpixBeforeEsig", R, kSetupText, text({"EPIX 50.0", "ESIG 300.0"}), 1,
       line("ERROR: EPIX LINE BEFORE ESIG LINE IN RUN"), ""},
      {"EpiyBeforeEsig", R, kSetupText, text({"EPIY 50.0", "ESIG 300.0"}), 1,
       line("ERROR: EPIY LINE BEFORE ESIG LINE IN RUN"), ""},
      {"TemperatureCountBeyondMemory", R, kSetupText, run_with(0, "", {"TEMP 1.0 2.0 100000000000000"}), 1,
       line_with_status("ERROR: ALLOCATION ERROR IN MPROG FOR T", 41), "", "", true},
      {"NegativeTemperatureCount", R, kSetupText, run_with(0, "", {"TEMP 10.0 300.0 -2"}), 1,
       line("ERROR: NEGATIVE NUMBER OF TEMPERATURES IN RUN"), ""},
      // Values that cannot be converted.
      {"JopsLetter", R, kSetupText, run_with(0, "", {"JOPS 1.0E-20 X 1.0E-20"}), 1, parameters, ""},
      {"RefrLetter", R, kSetupText, run_with(0, "", {"REFR ONE"}), 1, parameters, ""},
      {"ScszLetter", R, kSetupText, run_with(4, "SCSZ 4548.0 21.9 466.O 741.0"), 1, parameters, ""},
      {"RacaNaN", R, kSetupText, run_with(4, "RACA NaN 21.9 466.0 741.0"), 1, parameters, ""},
      {"ScszShort", R, kSetupText, run_with(4, "SCSZ 4548.0 21.9 466.0"), 2, "", "run file"},
      {"NvecLetters", R, kSetupText, run_with(1, "NVEC ALL"), 2, "", "NVEC"},
      {"NvecKeywordInColumn2", R, kSetupText, run_with(1, " NVEC 1"), 2, "", "NVEC"},
      {"NvecTooLargeForItsInteger", R, kSetupText, run_with(1, "NVEC 99999999999999999999"), 2, "", "NVEC"},
      {"MagnWithoutValue", R, kSetupText, run_with(3, "MAGN"), 2, "", "MAGN"},
      {"EsigWordAfterTheValues", R, kSetupText, run_with(5, "ESIG 300.0 SIGMA"), 2, "", "ESIG"},
      {"EsigNaN", R, kSetupText, run_with(5, "ESIG NaN"), 1, not_finite, ""},
      {"EpixInfinity", R, kSetupText, run_with(6, "EPIX -Infinity"), 1, not_finite, ""},
      {"EsigBeyondDoubleRange", R, kSetupText, run_with(5, "ESIG 1.0E999"), 1, not_finite, ""},
      {"ValuesBeyondColumn72", R, kSetupText, run_with(5, "ESIG 300.0" + std::string(62, ' ') + "400.0"), 0,
       "", ""},
      {"EsigValuesSeparatedByACommaOnly", R, kSetupText, run_with(5, "ESIG 300.0,400.0"), 0, "", ""},
      {"SecondTempLineEndingEarly", R, kSetupText, run_with(0, "", {"TEMP 10.0 300.0 3", "TEMP 5.0 50.0"}), 0,
       "", ""},
      {"RefractiveIndexZero", R, kSetupText, run_with(0, "", {"REFR 0.0"}), 1,
       line("ERROR: REFRACTIVE INDEX NOT POSITIVE IN RUN"), ""},
      {"RefractiveIndexNegative", R, kSetupText, run_with(0, "", {"REFR -1.5"}), 1,
       line("ERROR: REFRACTIVE INDEX NOT POSITIVE IN RUN"), ""},
      // The point group and the orientation check.
      {"PointGroup33", R, kSetupText, run_with(0, "", {"SYML 33"}), 1,
       line("ERROR: NUMBER OF POINT GROUP NUMBER                   IS LARGER THEN 32 OR IS 0"), ""},
      {"PointGroup0", R, kSetupText, run_with(0, "", {"SYML 0"}), 1,
       line("ERROR: NUMBER OF POINT GROUP NUMBER                   IS LARGER THEN 32 OR IS 0"), ""},
      {"MetalZAxisOffTheUniqueAxis", R, setup_with(13, "XREF 2 1 4"), run_with(0, "", {"SYML 32"}), 1,
       "ERROR: FALSE AXES DEFINITION, CHANGE Z AXIS!", ""},
      // An atom so far from atom 1 that the inertia tensor overflows: its principal axes are
      // not numbers and confirm no z axis; the fields of the reference axis hold asterisks.
      {"AtomBeyondTheRangeOfTheInertiaTensor", R, setup_inserting(13, {"O9  1.0E200  1.0E200  0.00"}),
       run_with(0, "", {"SYML 32"}), 1, "ERROR: FALSE AXES DEFINITION, CHANGE Z AXIS!", "",
       "\n CORRECT ORIENTATION" + std::string(30, '*') +
           "\n   INPUT ORIENTATION    0.0000    0.0000    1.0000\n"},
      {"AtomNameNoElement", R, setup_with(6, "QQ     0.00  0.00  0.00"), run_with(0, "", {"SYML 32"}), 1,
       " ERROR: FALSE ATOMIC SYMBOL IN SETUP:QQ", ""},
      // Levels that do not fit the point group named: the cubic sets of the octahedron in C3
      // and D3d, and the free-ion multiplets (no ligand field) in the cubic groups, stop the
      // run; in D4h the free-ion levels end the run normally, and the single levels of a
      // rhombic field (EPIX and EPIY apart) dominated by an odd MJ only draw warnings and stay
      // unlabelled.
      {"CubicLevelsInC3", R, kSetupText, run_with(0, "", {"SYML 16"}), 1, wrong_symmetry, ""},
      {"CubicLevelsInD3d", R, kSetupText, run_with(0, "", {"SYML 20"}), 1, wrong_symmetry, ""},
      {"FreeIonLevelsInOh", R, kSetupText, text(free_ion_run({"SYML 32"})), 1,
       line("ERROR: WRONG DEGENERACY, CHECK YOUR POINT GROUP"), ""},
      {"FreeIonLevelsInT", R, kSetupText, text(free_ion_run({"SYML 28"})), 1,
       line("ERROR: WRONG DEGENERACY, CHECK YOUR POINT GROUP"), ""},
      {"FreeIonLevelsInD4h", R, kSetupText, text(free_ion_run({"SYML 15"})), 0, "", ""},
      {"RhombicLevelsInD4h", R, kSetupText, run_with(7, "EPIY 20.0", {"SYML 15"}), 0, "", "",
       wrong_symmetry},
      // The magnetic part is refused and skipped; the run itself completes.
      {"MagneticWithoutVlecLine", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 1", "TEMP 10.0 300.0 3", "LATT 0"}), 0, not_called, ""},
      {"MagneticWithoutTempLine", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 1", "VLEC 1000.0 2000.0 0.01", "LATT 0"}), 0, not_called, ""},
      {"MagneticTemperatureZero", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 1", "VLEC 1000.0 2000.0 0.01", "TEMP 0.0 300.0 3", "LATT 0"}), 0,
       not_called, ""},
      {"MagneticToleranceNaN", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 1", "VLEC 1000.0 2000.0 NaN", "TEMP 10.0 300.0 3", "LATT 0"}), 1,
       not_finite, ""},
      {"MagneticWithoutMolsLine", R, kSetupText,
       run_with(3, "MAGN 1", {"VLEC 1000.0 2000.0 0.01", "TEMP 10.0 300.0 3", "LATT 0"}), 0, not_called, ""},
      {"GtenWithoutKvalLine", R, kSetupText, run_with(3, "MAGN 1", {"GTEN 1", "MOLS 1",
       "VLEC 1000.0 2000.0 0.01", "TEMP 10.0 300.0 3", "LATT 0"}), 0, not_called, ""},
      {"MagneticSizesBeyondTheWorkArrays", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 1", "KVAL 1.0", "VLEC 1.0E6 1.0E6 0.01", "TEMP 10.0 300.0 3", "LATT 0"}), 0,
       not_called, "", " ERROR: NLCMU IS LESS THAN 49686\n"},
      // Valid numbers of absurd magnitude: the results would not be finite.
      {"EnergiesBeyondTheLargestDouble", R, kSetupText, run_with(5, "ESIG 1.7E308"), 1,
       line("ERROR: ENERGIES NOT FINITE, PARAMETERS TOO LARGE IN RUN"), ""},
      {"IntensitiesBeyondTheLargestDouble", R, kSetupText, run_with(5, "ESIG 1E300"), 1,
       line("ERROR: INTENSITIES NOT FINITE, PARAMETERS TOO LARGE IN RUN"), ""},
      {"OrbitalReductionFactorBeyondTheLargestDouble", R, kSetupText,
       run_with(3, "MAGN 1", {"GTEN 1", "MOLS 1", "KVAL 1E300", "VLEC 1000.0 500.0 1.0",
                              "TEMP 5.0 300.0 4", "LATT 0"}), 1,
       line("ERROR: MAGNETIC RESULTS NOT FINITE, PARAMETERS TOO LARGE"), ""},
      // The full tensor of an overflowed factor holds values that are not numbers.
      {"OrbitalReductionFactorBeyondTheLargestDoubleFullTensor", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 4", "KVAL 1E300", "VLEC 1000.0 500.0 1.0",
                              "TEMP 5.0 300.0 4", "LATT 0"}), 1,
       line("ERROR: MAGNETIC RESULTS NOT FINITE, PARAMETERS TOO LARGE"), ""},
      {"CrystalClass4", R, kSetupText,
       run_with(3, "MAGN 1", {"MOLS 1", "VLEC 1000.0 2000.0 0.01", "TEMP 10.0 300.0 3", "LATT 4"}), 1,
       "", "GOTO-FEHLER"},
  };
}

std::string test_name(const testing::TestParamInfo<BadInput>& info) { return info.param.name; }

// Does the program read the setup file? A valid file gives the announcement line.
bool setup_phase_present() {
  static const bool present =
      run_program(QUORVEL_BINARY, kSetupText, kRunText).output.find("GEOMETRY DEFINED FOR THE F") !=
      std::string::npos;
  return present;
}

// Does the program read the run file? A line without a keyword ends the run.
bool run_phase_present() {
  static const bool present =
      last_line(run_program(QUORVEL_BINARY, kSetupText, "NO KEYWORD HERE\n").output) ==
      line("ERROR: UNRECOGNIZED KEYWORD IN RUN");
  return present;
}

bool holds_nocase(const std::string& text, const std::string& word) {
  const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, EndsAsDecided) {
  const BadInput& c = GetParam();
  if (c.needs == Needs::SetupPhase && !setup_phase_present())
    GTEST_SKIP() << "the program does not read the setup file yet";
  if (c.needs == Needs::RunPhase && !run_phase_present())
    GTEST_SKIP() << "the program does not read the run file yet";
  if (c.exhausts_memory && kAddressSanitizer)
    GTEST_SKIP() << "under AddressSanitizer a failed operator new ends the process instead of throwing";
  const ProgramRun r = run_program(QUORVEL_BINARY, c.setup, c.run);
  EXPECT_EQ(r.status, c.status) << "standard error:\n" << r.console_err << "output:\n" << r.output;
  if (!c.last.empty()) {
    EXPECT_EQ(last_line(r.output), c.last);
  }
  if (!c.holds.empty()) {
    EXPECT_NE(r.output.find(c.holds), std::string::npos) << r.output;
  }
  if (c.report.empty()) {
    EXPECT_EQ(r.console_err, "");
  } else {
    EXPECT_NE(r.console_err.find(c.report), std::string::npos) << r.console_err;
  }
  EXPECT_EQ(r.console_out, "");
  // The banner stands first in every run that gets past its first reservation.
  EXPECT_EQ(r.output.rfind(" QUORVEL VERSION 1.3 01.05.2017\n", 0), 0u);
  EXPECT_TRUE(only_expected_files(r.files)) << "a file left behind";
  EXPECT_TRUE(r.setup_unchanged);
  EXPECT_TRUE(r.run_unchanged);
  for (const std::string word : {"NaN", "Inf"})
    if (!holds_nocase(c.setup + c.run, word)) {
      EXPECT_EQ(r.output.find(word), std::string::npos) << word;
    }
}

INSTANTIATE_TEST_SUITE_P(SetupFile, BadInputTest, testing::ValuesIn(setup_cases()), test_name);
INSTANTIATE_TEST_SUITE_P(RunFile, BadInputTest, testing::ValuesIn(run_cases()), test_name);

}  // namespace
