// Runs MPROG in-process on a hand-over file written in the test (channel 2) and a run file
// held in memory (channel 12); the output (6) and the scratch channels 7 to 10 are captured.
#pragma once

#include <complex>
#include <cstdint>
#include <map>

#include "io/large_array.hpp"
#include <string>
#include <vector>

namespace quorvel::run::testing {

// Packed lower triangle, row by row: element (i, j), j <= i, 1-based, at i(i-1)/2 + j.
using Packed = std::vector<double>;
std::size_t packed_index(std::int64_t i, std::int64_t j);  // 0-based position of (i, j)

struct HandOver {
  std::int64_t NCONF = 1;
  std::int64_t NBAS = 0;
  std::vector<std::int64_t> J2BAS, M2BAS;
  std::int64_t CFREAL = 1;
  std::vector<std::complex<double>> CFCOEF = std::vector<std::complex<double>>(16 * 30);
  bool KQZERO[16] = {true, true, true, true, true, true, true, true,
                     true, true, true, true, true, true, true, true};
  Packed E[3], SO;
  std::map<std::int64_t, Packed> CF_real, CF_imag;  // by KQ = 2 .. 16
  std::vector<std::int64_t> LTYP;                   // ligand types, NLIG = its size
  std::vector<double> AOMF = std::vector<double>(7 * 3 * 20);
  std::int64_t PRTL = 0;

  Packed zero() const { return Packed(static_cast<std::size_t>(NBAS * (NBAS + 1) / 2), 0.0); }
  // Fills every record with zeros and marks the given components present.
  void set_components(std::initializer_list<std::int64_t> kqs);
};

// A one-electron basis: the 2F term, J = 7/2 (8 states) then J = 5/2 (6 states), 2MJ
// descending; E records zero, SO holding 1.5 on J = 7/2 and -2.0 on J = 5/2.
HandOver f1_hand_over();

struct RunResult {
  int status = -1;      // 0 complete, 1 error line, 2 file-layer failure
  std::string output;   // channel 6
  std::string ch8, ch9; // scratch channels
  std::string report;   // file-layer report
  std::vector<double> W;
  std::vector<double> VR2;              // NBAS x NBAS
  std::vector<std::complex<double>> VC; // NBAS x NBAS
};

RunResult run_mprog(const HandOver& h, const std::string& run_file);

// The main routine's static arrays and work storage, reserved once per test process (mapped,
// touched only where a run writes).
struct Storage {
  io::LargeArray<double> HR, HI, VR, VI, HPACK, VR2, W, WKLA, WKMU1, WKMU2, WKXTL, AOMF;
  io::LargeArray<std::complex<double>> VC;
  io::LargeArray<std::int64_t> IBAS, ISOL, ICFL, IELL, IROW, JCOL, J2BAS, M2BAS, LTYP;
  Storage();
};
Storage& storage();

// The output's lines; the last non-empty line.
std::vector<std::string> lines_of(const std::string& text);
std::string last_line(const std::string& text);

// The rows of the plain level list, lowest level first: level, intensity, energy, relative
// energy and the 13 J projections.
struct LevelRow {
  std::int64_t level;
  double intensity, energy, relative;
  std::vector<double> jp;
};
std::vector<LevelRow> level_rows(const std::string& output);

}  // namespace quorvel::run::testing
