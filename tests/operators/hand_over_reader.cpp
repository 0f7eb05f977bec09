/*
 * Reads the hand-over channel from its first record, in file order, for the tests. The order is
 * two head records, LQN packed electrostatic matrices, the spin-orbit matrix, one or two
 * crystal-field records for each unflagged component, then six moment groups of four records each.
 * `records` counts every record read, and a gtest failure marks any record with bytes left over.
 * NPACK from the head sizes every packed read, so the head must be read first.
 */
#include "hand_over_reader.hpp"

#include <gtest/gtest.h>

#include <span>

#include "io/channels.hpp"
#include "io/run_stop.hpp"

namespace quorvel::test {

namespace {

std::vector<double> read_packed(HandOverFile& f) {
  io::BinaryRecordReader r(io::kHandOver);
  std::vector<double> v(static_cast<std::size_t>(f.NPACK));
  r.get(std::span<double>(v));
  // The message numbers records from 1, so `records` is incremented only after the check.
  EXPECT_EQ(r.bytes_left(), 0u) << "matrix record " << f.records + 1 << " is longer than NPACK";
  ++f.records;
  return v;
}

MomentGroup read_group(HandOverFile& f) {
  MomentGroup g;
  {
    io::BinaryRecordReader r(io::kHandOver);
    g.NDIAG = r.get_int();
    g.IFIRST = r.get_int();
    g.NTRIP = r.get_int();
    EXPECT_EQ(r.bytes_left(), 0u);
  }
  const auto n = static_cast<std::size_t>(g.NTRIP);
  g.rows.resize(n);
  g.cols.resize(n);
  g.values.resize(n);
  {
    io::BinaryRecordReader r(io::kHandOver);
    r.get(std::span<std::int64_t>(g.rows));
    EXPECT_EQ(r.bytes_left(), 0u);
  }
  {
    io::BinaryRecordReader r(io::kHandOver);
    r.get(std::span<std::int64_t>(g.cols));
    EXPECT_EQ(r.bytes_left(), 0u);
  }
  {
    io::BinaryRecordReader r(io::kHandOver);
    r.get(std::span<double>(g.values));
    EXPECT_EQ(r.bytes_left(), 0u);
  }
  // Four records: the head triple, then the rows, columns and values, each NTRIP long.
  f.records += 4;
  return g;
}

void read_heads(HandOverFile& f) {
  {
    io::BinaryRecordReader r(io::kHandOver);
    f.LQN = r.get_int();
    f.NCONF = r.get_int();
    f.TITLE = r.get_text(72);
    EXPECT_EQ(r.bytes_left(), 0u);
  }
  io::BinaryRecordReader r(io::kHandOver);
  f.CFCOEF.resize(16 * 30);
  r.get(std::span<std::complex<double>>(f.CFCOEF));
  f.CFREAL = r.get_int();
  r.get(std::span<std::int64_t>(f.KQZERO));
  f.NPACK = r.get_int();
  f.NBAS = r.get_int();
  r.get(std::span<double>(f.AXMAT));
  EXPECT_EQ(r.bytes_left(), 0u);
  f.records = 2;
}

}  // namespace

HandOverFile read_hand_over() {
  io::rewind_channel(io::kHandOver);
  HandOverFile f;
  read_heads(f);
  for (std::int64_t k = 0; k < f.LQN; ++k) f.E.push_back(read_packed(f));
  f.SO = read_packed(f);
  // KQ 1 (K = 0) never gets a record. K = 2, 4, 6 with q = 0..K give KQ 2..16, for example K = 4,
  // q = 0 gives KQ 5.
  int KQ = 1;
  for (int K = 2; K <= 6; K += 2)
    for (int q = 0; q <= K; ++q) {
      ++KQ;
      if (f.KQZERO[KQ - 1] & 1) continue;  // readers test the lowest bit
      f.CF.push_back({KQ, K, q, false, read_packed(f)});
      // The imaginary record directly follows the real one, only for a complex potential and q >
      // 0.
      if (f.CFREAL != 1 && q > 0) f.CF.push_back({KQ, K, q, true, read_packed(f)});
    }
  for (auto& g : f.moments) g = read_group(f);
  EXPECT_THROW(io::BinaryRecordReader extra(io::kHandOver), io::FileLayerError)
      << "a record follows the last moment record";
  return f;
}

double packed_element(const std::vector<double>& p, std::int64_t i, std::int64_t j) {
  if (j > i) std::swap(i, j);
  // Row i starts at i(i-1)/2, so (3, 2) maps to index 3 + 1 = 4.
  return p[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)];
}

}  // namespace quorvel::test
