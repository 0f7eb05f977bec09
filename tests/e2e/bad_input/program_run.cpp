/*
 * Writes the setup and run texts into a fresh working directory, then builds one shell command
 * that changes into it and runs the binary under timeout, with empty console input and the console
 * output sent to files beside that directory. A forked child sets the requested soft limits and
 * then execs the shell, and the parent waits for it. The run's outcome is then read back: the exit
 * status, the output file, both console files, the sorted names left in the directory, and whether
 * the two inputs kept their bytes.
 */
#include "program_run.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "support/work_dir.hpp"

namespace quorvel::e2e {

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Single-quoted for the shell.
std::string quoted(const std::string& s) {
  std::string q = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen), so "it's" becomes 'it'\''s'.
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The limits that are set, as (resource, bytes).
std::vector<std::pair<int, std::uint64_t>> limit_list(const ResourceLimits& l) {
  std::vector<std::pair<int, std::uint64_t>> v;
  // A limit of 0 means none, so it is left out and inherited as it stands.
  if (l.address_space > 0) v.emplace_back(RLIMIT_AS, l.address_space);
  if (l.file_size > 0) v.emplace_back(RLIMIT_FSIZE, l.file_size);
  return v;
}

// Runs a shell command in a child with the limits set before it starts; the wait status.
int shell(const std::string& command, const ResourceLimits& limits) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    for (const auto& [resource, bytes] : limit_list(limits)) {
      struct rlimit r {};
      ::getrlimit(resource, &r);
      // Only the soft limit changes; the hard limit stays, so setrlimit fails when bytes exceed
      // it, and the child ends with 126 rather than running unlimited.
      r.rlim_cur = bytes;
      if (::setrlimit(resource, &r) != 0) ::_exit(126);
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int w = 0;
  // A signal that interrupts waitpid does not end the wait.
  while (::waitpid(pid, &w, 0) < 0)
    if (errno != EINTR) return -1;
  return w;
}

}  // namespace

bool limits_allowed(const ResourceLimits& limits) {
  for (const auto& [resource, bytes] : limit_list(limits)) {
    struct rlimit r {};
    if (::getrlimit(resource, &r) != 0) return false;
    // An infinite hard limit allows any soft value.
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < bytes) return false;
  }
  return true;
}

ProgramRun run_program(const std::string& binary, const std::string& setup, const std::string& run,
                       const std::vector<std::string>& args, int seconds,
                       const ResourceLimits& limits) {
  const test::WorkDir dir("quorvel-bad-input");
  write_file(dir.work() / "setup", setup);
  write_file(dir.work() / "run", run);
  std::string command = "cd " + quoted(dir.work().string()) + " && timeout " +
                        std::to_string(seconds) + " " + quoted(binary);
  for (const std::string& a : args) command += " " + quoted(a);
  // The console files go in the root, not the working directory, so the directory listing never
  // includes them.
  command += " < /dev/null > " + quoted((dir.root() / "stdout").string()) + " 2> " +
             quoted((dir.root() / "stderr").string());
  const int w = shell(command, limits);

  ProgramRun r;
  // A failed fork or wait, or death by signal, gives -1.
  r.status = w != -1 && WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  r.output = read_file(dir.work() / "OUTPUT");
  r.console_out = read_file(dir.root() / "stdout");
  r.console_err = read_file(dir.root() / "stderr");
  for (const auto& e : fs::directory_iterator(dir.work())) r.files.push_back(e.path().filename().string());
  std::sort(r.files.begin(), r.files.end());
  r.setup_unchanged = read_file(dir.work() / "setup") == setup;
  r.run_unchanged = read_file(dir.work() / "run") == run;
  return r;
}

std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const std::size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

bool only_expected_files(const std::vector<std::string>& files) {
  std::set<std::string> allowed = {"setup", "run", "OUTPUT"};
  for (int n = 1; n <= 13; ++n) allowed.insert("f_" + std::to_string(n) + ".out");
  return std::all_of(files.begin(), files.end(), [&](const std::string& f) { return allowed.count(f) > 0; });
}

}  // namespace quorvel::e2e
