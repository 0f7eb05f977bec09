// A disk that fills up while the program writes (a write fault injected in the record
// layer): the run ends with a report that names the file and the cause, a non-zero status,
// and no scratch file behind, whichever file the disk fills on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.hpp"
#include "valid_inputs.hpp"

namespace {

using quorvel::e2e::kOctahedron;
using quorvel::e2e::kRun;
using quorvel::e2e::only_expected_files;
using quorvel::e2e::ProgramRun;
using quorvel::e2e::run_program;
using quorvel::e2e::text;

struct FullDisk {
  std::string name;
  int unit;          // the channel whose writes fail
  long long bytes;   // bytes that still reach it
  bool magnetic;     // the run file asks for the magnetic part (channel 3)
};

void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

std::string test_name(const testing::TestParamInfo<FullDisk>& info) { return info.param.name; }

class FullDiskTest : public testing::TestWithParam<FullDisk> {};

// The valid run file, with the magnetic part and its crystal tables when asked for.
std::string run_file(bool magnetic) {
  std::vector<std::string> run = kRun;
  if (magnetic) {
    run[2] = "MAGN 1";
    for (const char* l : {"MOLS 1", "KVAL 1.0", "VLEC 1000.0 2000.0 0.01", "TEMP 10.0 300.0 3", "LATT 1"})
      run.push_back(l);
  }
  return text(run);
}

TEST_P(FullDiskTest, EndsWithReportAndLeavesNoScratchFile) {
  const FullDisk& c = GetParam();
  const ProgramRun r = run_program(QUORVEL_WRITE_FAULT_BINARY, text(kOctahedron), run_file(c.magnetic),
                                   {std::to_string(c.unit), std::to_string(c.bytes)});
  EXPECT_EQ(r.status, 2) << r.console_err;
  EXPECT_NE(r.console_err.find("channel " + std::to_string(c.unit)), std::string::npos) << r.console_err;
  EXPECT_NE(r.console_err.find("No space left on device"), std::string::npos) << r.console_err;
  EXPECT_EQ(r.console_out, "");
  EXPECT_TRUE(only_expected_files(r.files)) << "a file left behind";
  EXPECT_TRUE(r.setup_unchanged);
  EXPECT_TRUE(r.run_unchanged);
}

// The same runs without a fault complete: the faults, not the inputs, end them.
TEST(FullDisk, RunsCompleteWithoutFault) {
  for (const bool magnetic : {false, true}) {
    const ProgramRun r = run_program(QUORVEL_WRITE_FAULT_BINARY, text(kOctahedron), run_file(magnetic));
    EXPECT_EQ(r.status, 0) << r.console_err;
    EXPECT_EQ(r.console_err, "");
    EXPECT_TRUE(only_expected_files(r.files));
    EXPECT_EQ(magnetic, r.output.find(" CRYSTAL SUSCEPTIBILITY DATA ") != std::string::npos);
  }
}

// The text scratch channels (7 to 10, written by the magnetic part and never read) keep their
// records in a buffer of 1 MB. A full disk is reported when a full buffer is written out;
// records still buffered when the scratch file vanishes at the end are never written, so a
// full disk does not touch them.
TEST(FullDisk, TextScratchFailsOnlyWhereItIsWritten) {
  struct {
    const char* temperatures;
    int status;
  } const table[] = {{"TEMP 10.0 300.0 3", 0}, {"TEMP 10.0 300.0 60000", 2}};
  for (const auto& t : table) {
    std::vector<std::string> run = kRun;
    run[2] = "MAGN 1";
    for (const char* l : {"MOLS 1", "KVAL 1.0", "VLEC 1000.0 2000.0 0.01", t.temperatures, "LATT 0"})
      run.push_back(l);
    const ProgramRun r = run_program(QUORVEL_WRITE_FAULT_BINARY, text(kOctahedron), text(run), {"7", "0"});
    EXPECT_EQ(r.status, t.status) << t.temperatures << "\n" << r.console_err;
    if (t.status == 0) {
      EXPECT_EQ(r.console_err, "");
    } else {
      EXPECT_NE(r.console_err.find("channel 7"), std::string::npos) << r.console_err;
      EXPECT_NE(r.console_err.find("No space left on device"), std::string::npos) << r.console_err;
    }
    EXPECT_TRUE(only_expected_files(r.files)) << "a file left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disk, FullDiskTest,
    testing::Values(FullDisk{"HandOverAtItsFirstRecord", 2, 0, false},
                    FullDisk{"HandOverAfterSomeRecords", 2, 100000, false},
                    FullDisk{"MagneticScratch", 3, 0, true},
                    FullDisk{"OutputFile", 6, 100, false},
                    FullDisk{"OutputFileAtItsEnd", 6, 4000, false},
                    FullDisk{"TableFile", 21, 100, false}),
    test_name);

}  // namespace
