// Resource limits as a batch system sets them ("ulimit -v", "ulimit -f"), through the real
// program: every run ends, never hangs and never dies of a signal. Under an address-space
// limit it completes where the run fits (with fewer solver threads) and otherwise ends with a
// reservation line in the output file (status 1) or a report on standard error (status 2);
// a write beyond the file-size limit is reported like a full disk. No scratch file is left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "valid_inputs.hpp"

namespace {

using quorvel::e2e::kAddressSanitizer;
using quorvel::e2e::kOctahedron;
using quorvel::e2e::last_line;
using quorvel::e2e::limits_allowed;
using quorvel::e2e::only_expected_files;
using quorvel::e2e::ProgramRun;
using quorvel::e2e::ResourceLimits;
using quorvel::e2e::run_program;
using quorvel::e2e::text;

constexpr std::uint64_t kMB = std::uint64_t{1} << 20;

// Four ligands of three kinds without symmetry around a metal ion of `conf` f electrons:
// every crystal-field component enters and the field is complex (the largest hand-over file
// and the complex solver).
std::string low_symmetry_setup(int conf) {
  return text({"TITLE F" + std::to_string(conf) + " FOUR LIGANDS WITHOUT SYMMETRY", "CONF " + std::to_string(conf),
               "CELL 10.0 10.0 10.0 90.0 90.0 90.0", "MULT 1", "GD     0.000  0.000  0.000",
               "O1     0.021  0.033  0.241", "O2     0.232 -0.051  0.043", "N3    -0.071  0.213 -0.062",
               "CL4   -0.151 -0.122 -0.143", "XREF 2 1 3", "LGND 1 1 2 1 3", "LGND 2 1 3 1 4",
               "LGND 3 1 4 1 2", "LGND 4 1 5 1 3", "END"});
}

// Gd3+-like free-ion parameters, one ligand type, the magnetic part on the states below
// 1000 cm-1 (the ground multiplet of f7).
const std::string kLowSymmetryRun =
    text({"NVEC 0", "EORF 0", "MAGN 1", "GTEN 1", "MOLS 1", "SCSZ 6300.0 30.0 640.0 1500.0", "ESIG 400.",
          "EPIX 60.", "EPIY 60.", "VLEC 1000.0 500.0 1.0", "TEMP 5.0 300.0 4", "KVAL 1.0", "LATT 0"});

std::size_t line_count(const std::string& t) {
  std::size_t n = 0;
  for (const char c : t) n += c == '\n';
  return n;
}

// Two complete runs of the same inputs: the listings before the solver are the same, and so
// is the number of lines. The solver's team follows the load of the machine, and another
// team size can move the rounding noise of values that vanish (the 1E-23 components of the
// susceptibility sums), so the text after the solver is not compared.
void expect_same_run(const std::string& a, const std::string& b) {
  const std::size_t solved = b.find(" EIGENVECTORS HAVE BEEN CALCULATED");
  ASSERT_NE(solved, std::string::npos);
  EXPECT_EQ(a.substr(0, solved), b.substr(0, solved));
  EXPECT_EQ(line_count(a), line_count(b));
}

// One run under an address-space limit of `mb` MB, against the run without a limit.
void expect_clean_end(const ProgramRun& r, const ProgramRun& free_run, std::uint64_t mb, bool must_complete) {
  SCOPED_TRACE("address-space limit " + std::to_string(mb) + " MB");
  ASSERT_NE(r.status, 124) << "the run hangs";
  ASSERT_NE(r.status, -1) << "the run died of a signal";
  EXPECT_EQ(r.console_out, "");
  EXPECT_TRUE(only_expected_files(r.files)) << "a file left behind";
  if (must_complete) {
    EXPECT_EQ(r.status, 0) << r.console_err << last_line(r.output);
  }
  switch (r.status) {
    case 0:
      EXPECT_EQ(r.console_err, "");
      expect_same_run(r.output, free_run.output);
      break;
    case 1: {
      // The banner, the listings so far, and the reservation line with its status number.
      EXPECT_EQ(r.console_err, "");
      EXPECT_EQ(r.output.rfind(" QUORVEL VERSION 1.3 01.05.2017\n", 0), 0u);
      const std::string l = last_line(r.output);
      EXPECT_EQ(l.rfind(" ERROR: ALLOCATION ERROR IN ", 0), 0u) << l;
      EXPECT_EQ(l.substr(l.size() - 2), "41") << l;
      break;
    }
    case 2:
      EXPECT_NE(r.console_err.find("quorvel: not enough memory"), std::string::npos) << r.console_err;
      break;
    default:
      ADD_FAILURE() << "status " << r.status << ": " << r.console_err;
  }
}

// Runs the inputs under each limit (MB); the largest must let the run complete.
void run_under_limits(const std::string& setup, const std::string& run, const std::vector<std::uint64_t>& mbs,
                      int seconds) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit an address-space limit";
  if (!limits_allowed(ResourceLimits{mbs.back() * kMB, 0}))
    GTEST_SKIP() << "the hard address-space limit is below " << mbs.back() << " MB";
  const ProgramRun free_run = run_program(QUORVEL_BINARY, setup, run, {}, seconds);
  ASSERT_EQ(free_run.status, 0) << free_run.console_err;
  for (const std::uint64_t mb : mbs) {
    const ProgramRun r = run_program(QUORVEL_BINARY, setup, run, {}, seconds, ResourceLimits{mb * kMB, 0});
    expect_clean_end(r, free_run, mb, mb == mbs.back());
  }
}

// f2 (91 states), complex field with the magnetic part. The steps cross every stage: the
// solver library's loading, the static arrays, the main routine's reservations, the setup
// phase's crystal-field sums, the run phase's intensity matrices and solver storage.
TEST(AddressSpaceLimit, F2RunEndsAtEveryLimit) {
  run_under_limits(low_symmetry_setup(2), kLowSymmetryRun,
                   {16, 64, 128, 200, 300, 500, 700, 1000, 1300, 1500, 1600, 1700, 1800, 1900, 2000, 2100,
                    2300, 2600, 3000},
                   60);
}

// f7 (3432 states), the largest basis: 1.4 GB of hand-over file, 1.1 GB resident, the
// complex solver with its 380 MB of work lists and the library's buffers for its threads.
TEST(AddressSpaceLimit, F7RunEndsAtEveryLimit) {
  run_under_limits(low_symmetry_setup(7), kLowSymmetryRun, {1000, 2000, 2300, 2500, 2700, 3200, 4500}, 1200);
}

// On a machine whose available memory does not hold the hand-over file twice beside the
// run's resident storage, the file lives on disk in the working directory, unnamed: the run
// is the same, and nothing is left behind.
TEST(MemoryFiles, RunIsTheSameWithTheHandOverFileOnDisk) {
  const std::string setup = low_symmetry_setup(2);
  const ProgramRun in_memory = run_program(QUORVEL_BINARY, setup, kLowSymmetryRun);
  ASSERT_EQ(in_memory.status, 0) << in_memory.console_err;
  for (const char* available : {"1000000", "0"}) {
    const ProgramRun r = run_program(QUORVEL_AVAILABLE_MEMORY_BINARY, setup, kLowSymmetryRun, {available});
    EXPECT_EQ(r.status, 0) << r.console_err;
    EXPECT_EQ(r.console_err, "");
    expect_same_run(r.output, in_memory.output);
    EXPECT_TRUE(only_expected_files(r.files)) << "a file left behind";
  }
}

// A write beyond the file-size limit fails as on a full disk: the report names the channel,
// the status is 2, and no scratch file remains.
struct FileSizeLimit {
  std::string name;
  std::string setup;
  std::uint64_t bytes;  // the limit
  int status;
  std::string channel;  // named in the report; "" for a complete run
};

void PrintTo(const FileSizeLimit& c, std::ostream* os) { *os << c.name; }

class FileSizeLimitTest : public testing::TestWithParam<FileSizeLimit> {};

TEST_P(FileSizeLimitTest, WriteBeyondTheLimitIsReported) {
  const FileSizeLimit& c = GetParam();
  if (!limits_allowed(ResourceLimits{0, c.bytes})) GTEST_SKIP() << "the hard file-size limit is lower";
  const ProgramRun r = run_program(QUORVEL_BINARY, c.setup, kLowSymmetryRun, {}, 60, ResourceLimits{0, c.bytes});
  ASSERT_NE(r.status, -1) << "the run died of a signal";
  EXPECT_EQ(r.status, c.status) << r.console_err;
  if (c.channel.empty()) {
    EXPECT_EQ(r.console_err, "");
  } else {
    EXPECT_EQ(r.console_err.rfind("quorvel: " + c.channel, 0), 0u) << r.console_err;
    EXPECT_NE(r.console_err.find("File too large"), std::string::npos) << r.console_err;
  }
  EXPECT_EQ(r.console_out, "");
  EXPECT_TRUE(only_expected_files(r.files)) << "a file left behind";
  EXPECT_TRUE(r.setup_unchanged);
  EXPECT_TRUE(r.run_unchanged);
}

// The table files take 10 KB (f3) to 433 KB (f6); the hand-over file of the complex f2 run
// 31 records of 33 KB.
INSTANTIATE_TEST_SUITE_P(
    Limit, FileSizeLimitTest,
    testing::Values(FileSizeLimit{"AtATableFile", text(kOctahedron), 50 * 1024, 2, "channel 23 ('f_4.out')"},
                    FileSizeLimit{"AtTheHandOverFile", low_symmetry_setup(2), 500 * 1024, 2, "channel 2 "},
                    FileSizeLimit{"AboveAllFiles", low_symmetry_setup(2), 8 * kMB, 0, ""}),
    [](const testing::TestParamInfo<FileSizeLimit>& info) { return info.param.name; });

}  // namespace
