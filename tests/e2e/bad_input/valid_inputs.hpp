// The valid setup and run files that the bad-input cases start from.
#pragma once

#include <string>
#include <vector>

namespace quorvel::e2e {

// Pr(3+) (f2) in an octahedron of chloride ions: seven atoms, six ligands of one type.
inline const std::vector<std::string> kOctahedron = {
    "TITLE PR3+ IN AN OCTAHEDRON OF CHLORIDE IONS",  // 1
    "PRTL 0",                                        // 2
    "CONF 2",                                        // 3
    "CELL 10.0 10.0 10.0 90.0 90.0 90.0",            // 4
    "MULT 1",                                        // 5
    "PR     0.00  0.00  0.00",                       // 6  atom 1
    "CL1    0.27  0.00  0.00",                       // 7  atom 2
    "CL2   -0.27  0.00  0.00",                       // 8  atom 3
    "CL3    0.00  0.27  0.00",                       // 9  atom 4
    "CL4    0.00 -0.27  0.00",                       // 10 atom 5
    "CL5    0.00  0.00  0.27",                       // 11 atom 6
    "CL6    0.00  0.00 -0.27",                       // 12 atom 7
    "XREF 6 1 2",                                    // 13
    "LGND 1 1 2 1 4",                                // 14
    "LGND 2 1 3 1 4",                                // 15
    "LGND 3 1 4 1 2",                                // 16
    "LGND 4 1 5 1 2",                                // 17
    "LGND 5 1 6 1 2",                                // 18
    "LGND 6 1 7 1 2",                                // 19
    "END"};                                          // 20

// Free-ion parameters and one ligand type; no magnetic part.
inline const std::vector<std::string> kRun = {"NVEC 0", "EORF 0", "MAGN 0",
                                              "SCSZ 4548.0 21.9 466.0 741.0", "ESIG 300.0",
                                              "EPIX 50.0", "EPIY 50.0"};

// The lines as a file: each ends with a line end.
inline std::string text(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

}  // namespace quorvel::e2e
