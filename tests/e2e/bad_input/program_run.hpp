// Runs the real program in a fresh working directory holding a setup and a run file, with the
// console input empty, and collects what a user would see: exit status, output file, console,
// and the files left in the directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::e2e {

// Is the program built with AddressSanitizer (as this test is)? Its shadow memory takes more
// address space than any limit leaves, and a failed operator new ends the process.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct ProgramRun {
  int status = -1;           // exit status; -1 when the process died of a signal
  std::string output;        // the output file "OUTPUT" (empty when none was written)
  std::string console_out;   // standard output
  std::string console_err;   // standard error
  std::vector<std::string> files;  // names in the working directory afterwards, sorted
  bool setup_unchanged = false;    // the setup and run files hold their bytes as before
  bool run_unchanged = false;
};

// Resource limits set in the child before the program starts (0: none), as a batch system
// sets them.
struct ResourceLimits {
  std::uint64_t address_space = 0;  // bytes (RLIMIT_AS, "ulimit -v")
  std::uint64_t file_size = 0;      // bytes (RLIMIT_FSIZE, "ulimit -f")
};

// Runs `binary` (with `args`) on the two texts. A run that takes longer than `seconds` is
// killed and counts as a hang (status 124, as timeout(1) reports it).
ProgramRun run_program(const std::string& binary, const std::string& setup, const std::string& run,
                       const std::vector<std::string>& args = {}, int seconds = 120,
                       const ResourceLimits& limits = {});

// Can this process give a child these limits (the hard limits allow them)?
bool limits_allowed(const ResourceLimits& limits);

// The last line of a text that is not empty, without its line end ("" for a text of empty
// lines).
std::string last_line(const std::string& text);

// Files a run may leave: the two inputs, the output file and the thirteen table files.
bool only_expected_files(const std::vector<std::string>& files);

}  // namespace quorvel::e2e
