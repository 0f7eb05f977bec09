// An octahedral complex through the whole program: the levels carry the degeneracies of the
// double group of O (f2: 1, 2 and 3; f3: 2 and 4), every state of a degenerate level shows
// the level's one intensity, and the ground row has intensity 0 at relative energy 0.
#include <gtest/gtest.h>

#include <set>

#include "run/binary_runner.hpp"
#include "run/run_harness.hpp"

namespace quorvel::run::testing {
namespace {

struct Case {
  int nconf;
  std::set<int> degeneracies;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "f" << c.nconf; }

class Octahedron : public ::testing::TestWithParam<Case> {};

TEST_P(Octahedron, DegenerateLevelsShareTheirIntensity) {
  const Case c = GetParam();
  const BinaryRun r = run_binary(octahedron_setup(c.nconf, "1,1,1,1,1,1"),
                                 "SCSZ 4548.0 21.9 466.0 741.0\nESIG 300.0\nEPIX 50.0\nEPIY 50.0\n");
  ASSERT_EQ(r.status, 0) << r.output << r.err;
  const std::vector<LevelRow> rows = level_rows(r.output);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].intensity, 0.0);
  EXPECT_EQ(rows[0].relative, 0.0);
  std::size_t first = 0;
  for (std::size_t k = 1; k <= rows.size(); ++k) {
    if (k < rows.size() && std::abs(rows[k].energy - rows[first].energy) < 0.015) continue;
    EXPECT_TRUE(c.degeneracies.count(static_cast<int>(k - first)))
        << "level of " << k - first << " states at " << rows[first].energy;
    for (std::size_t m = first + 1; m < k && first > 0; ++m)
      EXPECT_EQ(rows[m].intensity, rows[first].intensity) << "state " << m + 1;
    first = k;
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, Octahedron,
                         ::testing::Values(Case{2, {1, 2, 3}}, Case{3, {2, 4}}),
                         [](const auto& info) { return "f" + std::to_string(info.param.nconf); });

}  // namespace
}  // namespace quorvel::run::testing
