// Runs the program in a fresh temporary directory on a "setup" and a "run" file.
#pragma once

#include <string>

namespace quorvel::run::testing {

struct BinaryRun {
  int status = -1;
  std::string output;  // OUTPUT
  std::string err;     // standard error
};

BinaryRun run_binary(const std::string& setup, const std::string& run);

// A setup file of N f electrons: the metal at the centre of an octahedron of six atoms at
// +-x, +-y, +-z (2.7 A), the metal frame along the cell axes, and one LGND line per entry of
// `ligand_types` (ligand i on atom i + 1).
std::string octahedron_setup(int nconf, const std::string& ligand_types_csv, int prtl = 0);

}  // namespace quorvel::run::testing
