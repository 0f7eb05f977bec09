/*
 * Runs the program binary in a throwaway temporary directory on given setup and run texts, and
 * builds octahedral setup texts for it. run_binary writes both inputs, runs the binary through the
 * shell with stdout and stderr sent to files, reads back OUTPUT and stderr, then deletes the
 * directory.
 */
#include "run/binary_runner.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::run::testing {

namespace {

// A missing file yields an empty string, so a run that wrote no OUTPUT returns empty output.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

BinaryRun run_binary(const std::string& setup, const std::string& run) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-run-XXXXXX").string();
  const char* dir = mkdtemp(tmpl.data());
  BinaryRun r;
  // If no directory can be made, status stays -1 and both texts stay empty.
  if (dir == nullptr) return r;
  const std::filesystem::path d(dir);
  std::ofstream(d / "setup") << setup;
  std::ofstream(d / "run") << run;
  const std::string cmd = "cd '" + d.string() + "' && '" + QUORVEL_BINARY +
                          "' < /dev/null > stdout 2> stderr";
  const int w = std::system(cmd.c_str());
  // A run ended by a signal reports status -1.
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  r.output = read_file(d / "OUTPUT");
  r.err = read_file(d / "stderr");
  std::filesystem::remove_all(d);
  return r;
}

std::string octahedron_setup(int nconf, const std::string& ligand_types_csv, int prtl) {
  std::ostringstream s;
  s << "TITLE OCTAHEDRON\n";
  if (prtl != 0) s << "PRTL " << prtl << "\n";
  s << "CONF " << nconf << "\n"
    << "CELL 10.0 10.0 10.0 90.0 90.0 90.0\n"
    << "MULT 1\n"
    << "PR     0.00  0.00  0.00\n"
    << "CL1    0.27  0.00  0.00\n"
    << "CL2   -0.27  0.00  0.00\n"
    << "CL3    0.00  0.27  0.00\n"
    << "CL4    0.00 -0.27  0.00\n"
    << "CL5    0.00  0.00  0.27\n"
    << "CL6    0.00  0.00 -0.27\n"
    << "XREF 6 1 2\n";
  std::istringstream types(ligand_types_csv);
  int i = 0;
  for (std::string t; std::getline(types, t, ',');) {
    ++i;
    // Example: "1,2" gives "LGND 1 1 2 1 4" and "LGND 2 2 3 1 4"; ligands after the second end in
    // 2.
    s << "LGND " << i << " " << t << " " << i + 1 << " 1 " << (i <= 2 ? 4 : 2) << "\n";
  }
  s << "END\n";
  return s.str();
}

}  // namespace quorvel::run::testing
