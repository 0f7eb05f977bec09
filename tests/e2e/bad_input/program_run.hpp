// Runs the real program in a fresh working directory holding a setup and a run file, with the
// console input empty, and collects what a user would see: exit status, output file, console,
// and the files left in the directory.
#pragma once

#include <string>
#include <vector>

namespace quorvel::e2e {

struct ProgramRun {
  int status = -1;           // exit status; -1 when the process died of a signal
  std::string output;        // the output file "OUTPUT" (empty when none was written)
  std::string console_out;   // standard output
  std::string console_err;   // standard error
  std::vector<std::string> files;  // names in the working directory afterwards, sorted
  bool setup_unchanged = false;    // the setup and run files hold their bytes as before
  bool run_unchanged = false;
};

// Runs `binary` (with `args`) on the two texts. A run that takes longer than `seconds` is
// killed and counts as a hang (status 124, as timeout(1) reports it).
ProgramRun run_program(const std::string& binary, const std::string& setup, const std::string& run,
                       const std::vector<std::string>& args = {}, int seconds = 120);

// The last line of a text that is not empty, without its line end ("" for a text of empty
// lines).
std::string last_line(const std::string& text);

// Files a run may leave: the two inputs, the output file and the thirteen table files.
bool only_expected_files(const std::vector<std::string>& files);

}  // namespace quorvel::e2e
