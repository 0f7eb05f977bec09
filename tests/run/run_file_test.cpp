// The run-file interpreter: keyword order, token counts of ESIG and KVAL, its messages and
// the meaning given to missing or unusual lines. Each case runs twice: the run phase alone on
// a one-electron hand-over file written in the test (14 states), and the program on a
// one-electron setup file with the case's ligands.
#include <gtest/gtest.h>

#include "io/fortran_format.hpp"
#include "run/binary_runner.hpp"
#include "run/run_harness.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::run::testing {
namespace {

// Builds the expected last line of a run that repeats ESIG, KVAL or TEMP. The message names the
// list as P, K or T and is followed by the status, laid out by io::list_record; every case here
// passes 151.
std::string allocation_line(const char* list, std::int64_t status) {
  return io::list_record({std::string("ERROR: ALLOCATION ERROR IN MPROG FOR ") + list, status});
}

// One run-file case, run once by each route. Status 0 means the run completes. Status 1 ends the
// output with a program message. Status 2 is a failure whose report must not be empty.
struct Case {
  const char* name;
  std::string run;
  // Becomes LTYP of the in-process hand-over, and the comma list given to octahedron_setup on the
  // binary route; empty means no ligands.
  std::vector<std::int64_t> ligand_types;
  int status;
  std::string last_line;     // expected last non-empty line of the output (status 1), or ""
  std::string contains = ""; // a line the output must hold
  std::string absent = "";   // a line the output must not hold
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Resizes to 72 characters, so the text appended next starts in column 73. For example, "ESIG
// 500." gets 63 spaces, which puts "400." in columns 73 to 76, beyond the columns the keyword line
// is read from. A longer string would be cut to 72.
std::string pad_to_column_73(std::string s) {
  s.resize(72, ' ');
  return s;
}

// Heading expected when NVEC asks for more vectors than the 14 states of the one-electron basis.
const std::string kLowest14 = " LOWEST 14 VECTORS GIVEN ";

// block_1_10 is the start of the first eigenvector block header, for vectors 1 to 3 of the block 1
// to 10. One case expects it present and another absent.
std::vector<Case> cases() {
  const std::string block_1_10 = "    NR   2J    2MJ     1         2         3";
  return {
      {"BlankLineIsUnrecognized", "NVEC 0\n\n", {}, 1, " ERROR: UNRECOGNIZED KEYWORD IN RUN"},
      {"BlankLastLine", "NVEC 0\n   \n", {}, 1, " ERROR: UNRECOGNIZED KEYWORD IN RUN"},
      {"LowerCaseIsUnrecognized", "nvec 1\n", {}, 1, " ERROR: UNRECOGNIZED KEYWORD IN RUN"},
      {"EmptyRunFileCompletes", "", {}, 0, "", "       0.000       0.000       0.000       0.000"},
      {"NvecTestedBeforeMagn", "MAGN 1 NVEC\n", {}, 0, "", block_1_10,
       "  EIGENVECTORS HAVE BEEN CALCULATED BUT ARE NOT LISTED  "},
      {"KeywordInColumnTwoReadsFromColumnFive", " NVEC 1\n", {}, 2, ""},
      {"NvecZeroGivesNotice", "NVEC 0\n", {}, 0, "",
       " EIGENVECTORS HAVE BEEN CALCULATED BUT ARE NOT LISTED  ", block_1_10},
      {"NvecAboveBasisListsAllStates", "NVEC 20\n", {}, 0, "", kLowest14},
      {"EsigTwoValues", "ESIG 500. 400.\n", {1, 2}, 0, "",
       "LIGAND NR    2   400.0000    0.0000    0.0000"},
      {"EsigCommaIsOneToken", "ESIG 500.,400.\n", {1}, 0, "",
       "LIGAND NR    1   500.0000    0.0000    0.0000"},
      {"EsigCommaLeavesSecondTypeUndefined", "ESIG 500.,400.\n", {1, 2}, 1,
       " ERROR: LIGAND TYPE LARGER THAN NUMBER OF ESIG PARAMETERS IN RUN"},
      {"EsigWordCountsAsToken", "ESIG 500. 400. ABC\n", {1, 2}, 2, ""},
      {"EsigWithoutValues", "ESIG\n", {}, 1, " ERROR: WRONG NUMBER OF ESIG PARAMETERS IN RUN"},
      {"SecondEsig", "ESIG 500.\nESIG 400.\n", {1}, 1, allocation_line("P", 151)},
      {"SecondEsigWithoutValues", "ESIG 500.\nESIG\n", {1}, 1,
       " ERROR: WRONG NUMBER OF ESIG PARAMETERS IN RUN"},
      {"EsigBeyondColumn72NotCounted", pad_to_column_73("ESIG 500.") + "400.\n", {1}, 0, "",
       "LIGAND NR    1   500.0000    0.0000    0.0000"},
      {"EsigMoreThanTenTypes", "ESIG 1 2 3 4 5 6 7 8 9 10 11\n", {}, 1,
       " ERROR: MORE THAN 10 LIGAND TYPES IN RUN"},
      {"EsigAloneIsASigmaModel", "ESIG 300.\n", {1}, 0, "",
       "LIGAND NR    1   300.0000    0.0000    0.0000"},
      {"EpixAndEpiy", "ESIG 300. 200.\nEPIX 30. 20.\nEPIY 3. 2. 99.\n", {2, 1}, 0, "",
       "LIGAND NR    1   200.0000   20.0000    2.0000"},
      {"EpixBeforeEsig", "EPIX 30.\nESIG 300.\n", {1}, 1,
       " ERROR: EPIX LINE BEFORE ESIG LINE IN RUN"},
      {"EpiyBeforeEsig", "EPIY 30.\n", {}, 1, " ERROR: EPIY LINE BEFORE ESIG LINE IN RUN"},
      {"LigandWithoutEsig", "NVEC 0\n", {1}, 1,
       " ERROR: LIGAND TYPE LARGER THAN NUMBER OF ESIG PARAMETERS IN RUN"},
      {"EsigNaN", "ESIG NaN\n", {1}, 1, " ERROR: VALUE NOT A FINITE NUMBER IN RUN"},
      {"VlecInfinity", "VLEC 1. Inf 2.\n", {}, 1, " ERROR: VALUE NOT A FINITE NUMBER IN RUN"},
      {"VlecOverflow", "VLEC 1. 1D999 2.\n", {}, 1, " ERROR: VALUE NOT A FINITE NUMBER IN RUN"},
      {"VlecShortLine", "VLEC 1. 2.\n", {}, 2, ""},
      {"ScszBadValue", "SCSZ 1. 2. X 4.\n", {}, 1, " ERROR IN  READING CONDON-SHORTLEY-PARAMETERS"},
      {"RacaNaN", "RACA NaN 0 0 0\n", {}, 1, " ERROR IN  READING CONDON-SHORTLEY-PARAMETERS"},
      {"JopsBadValue", "JOPS 1E-20 A 1E-20\n", {}, 1,
       " ERROR IN  READING CONDON-SHORTLEY-PARAMETERS"},
      {"RefrBadValue", "REFR X\n", {}, 1, " ERROR IN  READING CONDON-SHORTLEY-PARAMETERS"},
      {"ScszShortLine", "SCSZ 1. 2.\n", {}, 2, ""},
      {"RacaFillsFreeIonParameters", "RACA 1. 2. 3. 400.\n", {}, 0, "",
       "       1.000       2.000       3.000     400.000"},
      {"KvalWithoutValues", "KVAL\n", {}, 1, " ERROR: WRONG NUMBER OF K VALUES"},
      {"SecondKval", "KVAL 1.0\nKVAL 0.9\n", {}, 1, allocation_line("K", 151)},
      {"SecondKvalWithoutValues", "KVAL 1.0\nKVAL\n", {}, 1, " ERROR: WRONG NUMBER OF K VALUES"},
      {"KvalEndingEarlyIsAccepted", "KVAL 1.0 , \n", {}, 0, ""},
      {"SecondShortTempIgnored", "TEMP 2. 300. 3\nTEMP 2. 300.\n", {}, 0, ""},
      {"SecondTemp", "TEMP 2. 300. 3\nTEMP 2. 300. 4\n", {}, 1, allocation_line("T", 151)},
      {"NegativeTempCount", "TEMP 2. 300. -1\n", {}, 1,
       " ERROR: NEGATIVE NUMBER OF TEMPERATURES IN RUN"},
      {"TempCountZero", "TEMP 2. 300. 0\n", {}, 0, ""},
      {"SymlZeroIsOutOfRange", "SYML 0\nNVEC 0\n", {}, 1,
       " ERROR: NUMBER OF POINT GROUP NUMBER                   IS LARGER THEN 32 OR IS 0"},
      {"Syml33IsOutOfRange", "SYML 33\n", {}, 1,
       " ERROR: NUMBER OF POINT GROUP NUMBER                   IS LARGER THEN 32 OR IS 0"},
      {"MolsGtenLattRead", "MOLS 2\nGTEN 1\nLATT 3\nMAGN 0\nEORF 0\n", {}, 0, ""},
      {"NvecBadValue", "NVEC X\n", {}, 2, ""},
      {"NvecMissingValue", "NVEC\n", {}, 2, ""},
  };
}

// InProcess calls run_mprog on f1_hand_over; Binary runs the whole program on a one-electron
// octahedron setup.
enum class Route { InProcess, Binary };

class RunFileCase : public ::testing::TestWithParam<std::tuple<Case, Route>> {};

// Joins the values with commas and no trailing separator, so {2, 1} gives "2,1" and an empty
// vector gives "".
std::string csv(const std::vector<std::int64_t>& v) {
  std::string s;
  for (std::int64_t t : v) s += (s.empty() ? "" : ",") + std::to_string(t);
  return s;
}

// The status is checked first. The last line is compared only when the case names one. Contains
// and absent are tested as prefixes of whole output lines.
TEST_P(RunFileCase, EndsAsExpected) {
  const Case& c = std::get<0>(GetParam());
  const Route route = std::get<1>(GetParam());
  // The point-group range test belongs to the labelling call of the symmetry phase.
  if (std::string(c.name).rfind("Syml", 0) == 0 && symmetry::NIRR(1) == 0)
    GTEST_SKIP() << "the symmetry phase is not built yet";
  // Starts at -1, which is not one of the expected statuses, so a route that left it unset would
  // fail; both branches overwrite it.
  int status = -1;
  std::string output, report;
  if (route == Route::InProcess) {
    HandOver h = f1_hand_over();
    h.LTYP = c.ligand_types;
    const RunResult r = run_mprog(h, c.run);
    status = r.status;
    output = r.output;
    report = r.report;
  } else {
    const BinaryRun r = run_binary(octahedron_setup(1, csv(c.ligand_types)), c.run);
    status = r.status;
    output = r.output;
    // The binary's error stream takes the place of the in-process report, so the status-2 check
    // reads the same field on both routes.
    report = r.err;
  }
  EXPECT_EQ(status, c.status) << output << report;
  if (!c.last_line.empty()) {
    EXPECT_EQ(last_line(output), c.last_line);
  }
  // A status-2 failure must say something on the report channel, even though the output may hold
  // no message.
  if (c.status == 2) {
    EXPECT_FALSE(report.empty());
  }
  const std::vector<std::string> lines = lines_of(output);
  // Matches s against the start of each line with rfind(s, 0). This lets a case give only the
  // leading columns of a line, such as block_1_10.
  auto holds = [&](const std::string& s) {
    for (const std::string& l : lines)
      if (l.rfind(s, 0) == 0) return true;
    return false;
  };
  if (!c.contains.empty()) {
    EXPECT_TRUE(holds(c.contains)) << c.contains << "\n" << output;
  }
  if (!c.absent.empty()) {
    EXPECT_FALSE(holds(c.absent)) << c.absent;
  }
}

// Combine pairs every case with both routes, so each case runs twice.
INSTANTIATE_TEST_SUITE_P(
    RunFile, RunFileCase,
    ::testing::Combine(::testing::ValuesIn(cases()),
                       ::testing::Values(Route::InProcess, Route::Binary)),
    [](const auto& info) {
      // The route is appended to the case name, which keeps the two instances of one case apart in
      // test names.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Route::Binary ? "Binary" : "InProcess");
    });

// The number of temperatures goes to channel 8 at the end of the run file; a TEMP line
// that ends early leaves it unchanged; NTEMP = 0 without a TEMP line.
TEST(RunFileScratch, TemperatureCountOnChannel8) {
  // Each row pairs a run file with the count expected on channel 8. The third row shows that a
  // short second TEMP line leaves the earlier count of 3.
  struct {
    const char* run;
    std::int64_t count;
  } const table[] = {{"", 0}, {"TEMP 2. 300. 1\n", 1}, {"TEMP 300. 100. 3\nTEMP 1. 2.\n", 3}};
  for (const auto& t : table) {
    const RunResult r = run_mprog(f1_hand_over(), t.run);
    // Channel 8 must hold exactly one list record followed by a newline, and nothing more.
    EXPECT_EQ(r.ch8, io::list_record({t.count}) + "\n") << t.run;
  }
}

// A later line of the same keyword overwrites the earlier value.
TEST(RunFileOverwrite, LaterNvecWins) {
  // If NVEC 2 were kept, a block with a LOWEST heading would appear. NVEC 0 is last, so the notice
  // must appear and no LOWEST heading may.
  const RunResult r = run_mprog(f1_hand_over(), "NVEC 2\nNVEC 0\n");
  EXPECT_NE(r.output.find(" EIGENVECTORS HAVE BEEN CALCULATED BUT ARE NOT LISTED  "),
            std::string::npos);
  EXPECT_EQ(r.output.find(" LOWEST "), std::string::npos);
}

}  // namespace
}  // namespace quorvel::run::testing
