// A reader of the hand-over file for the tests: takes channel 2 from its first record in the
// order the run phase reads it, checks every record's length, and checks that the file ends
// after the last moment record.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::test {

struct CrystalFieldRecord {
  int KQ = 0, K = 0, q = 0;
  bool imaginary = false;
  std::vector<double> values;  // packed, NPACK doubles
};

struct MomentGroup {
  std::int64_t NDIAG = 0, IFIRST = 0, NTRIP = 0;
  std::vector<std::int64_t> rows, cols;
  std::vector<double> values;
};

struct HandOverFile {
  std::int64_t LQN = 0, NCONF = 0;
  std::string TITLE;
  std::vector<std::complex<double>> CFCOEF;  // 16 x 30, KQ fastest
  std::int64_t CFREAL = 0;
  std::array<std::int64_t, 16> KQZERO{};     // 64-bit flags as written
  std::int64_t NPACK = 0, NBAS = 0;
  std::array<double, 9> AXMAT{};
  std::vector<std::vector<double>> E;        // E1, E2, E3
  std::vector<double> SO;
  std::vector<CrystalFieldRecord> CF;        // in file order
  std::array<MomentGroup, 6> moments;        // (L,1..3), (2S,1..3)
  int records = 0;
};

// Rewinds channel 2 and reads the whole file. Gtest failures mark a record of the wrong
// length or a record after the last moment record.
HandOverFile read_hand_over();

// Element (i, j) of a packed lower triangle (1-based; either order).
double packed_element(const std::vector<double>& p, std::int64_t i, std::int64_t j);

}  // namespace quorvel::test
