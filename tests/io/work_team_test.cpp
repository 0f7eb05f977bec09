// The program's work team: every index done once, nested calls, the first failing piece's
// exception, error lines written by the calling thread, and the row split of a packed
// triangle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "io/work_team.hpp"

namespace quorvel::io {
namespace {

// Each index of every call is done exactly once, also when a piece starts work of its own
// (the nested call runs on the piece's thread), and a later call finds the team ready.
TEST(WorkTeam, EveryIndexOnceAlsoInNestedCalls) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::atomic<int>> hits(1000);
    parallel_ranges(100, 1, [&](std::int64_t k0, std::int64_t k1) {
      for (std::int64_t k = k0; k < k1; ++k)
        parallel_ranges(10, 3, [&](std::int64_t i0, std::int64_t i1) {
          for (std::int64_t i = i0; i < i1; ++i) ++hits[static_cast<std::size_t>(10 * k + i)];
        });
    });
    for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
  }
  EXPECT_GE(work_team_size(), 1);
}

// The exception of the first failing piece in index order reaches the caller, whichever
// thread met it first; an error line met in a piece is written once, by the caller.
TEST(WorkTeam, FirstFailingPieceDecidesAndItsLineIsWrittenByTheCaller) {
  try {
    parallel_ranges(64, 1, [](std::int64_t k0, std::int64_t) {
      if (k0 == 40 || k0 == 7 || k0 == 50) throw std::runtime_error("piece " + std::to_string(k0));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 7");
  }
  open_text_capture(kOutput);
  EXPECT_THROW(parallel_ranges(32, 1,
                               [](std::int64_t k0, std::int64_t) {
                                 if (k0 % 5 == 3) error_stop("ERROR: PIECE " + std::to_string(k0));
                               }),
               RunStop);
  EXPECT_EQ(captured_text(kOutput), " ERROR: PIECE 3\n");
  close_all_channels();
}

// Row ranges of a packed triangle hold about equal numbers of elements and cover 1..n.
TEST(WorkTeam, TriangleRowsSplitIntoEqualShares) {
  for (const std::int64_t n : {1, 2, 63, 3432}) {
    const std::int64_t pieces = 16;
    std::int64_t previous = triangle_row_boundary(n, pieces, 0);
    EXPECT_EQ(previous, 1);
    for (std::int64_t k = 1; k <= pieces; ++k) {
      const std::int64_t b = triangle_row_boundary(n, pieces, k);
      EXPECT_GE(b, previous);
      if (n >= 1000) {
        const double share = (static_cast<double>(b - 1) * b - static_cast<double>(previous - 1) * previous) / 2;
        EXPECT_NEAR(share / (static_cast<double>(n) * (n + 1) / 2), 1.0 / pieces, 0.002) << n << " " << k;
      }
      previous = b;
    }
    EXPECT_EQ(previous, n + 1);
  }
}

}  // namespace
}  // namespace quorvel::io
