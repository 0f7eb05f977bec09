// Free ions through the whole program (setup file without ligand lines, the configuration's
// own table file): spin-orbit splitting of f1 and f13, the term energies of f2, and the
// J projections of free-ion levels. These limits hold whatever the tables' phase choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "run/binary_runner.hpp"
#include "run/run_harness.hpp"

namespace quorvel::run::testing {
namespace {

// Energies (cm-1) of the level list, lowest first, to the 0.01 of its F15.2 field.
std::vector<double> energies(const std::string& output) {
  std::vector<double> e;
  for (const LevelRow& r : level_rows(output)) e.push_back(r.energy);
  return e;
}

// Levels grouped by energy (to within 0.02 cm-1): energy -> number of states.
std::map<double, int> multiplicities(const std::vector<double>& e) {
  std::map<double, int> m;
  for (double x : e) {
    auto it = std::find_if(m.begin(), m.end(), [&](const auto& p) { return std::abs(p.first - x) < 0.02; });
    if (it == m.end())
      m[x] = 1;
    else
      ++it->second;
  }
  return m;
}

// ZETA l.s in 2F: J = 5/2 at -2 ZETA (6 states) and J = 7/2 at +3/2 ZETA (8 states); the
// thirteen-electron hole has the opposite sign, so J = 7/2 is its ground level, while its
// free-ion block lists ZETA as entered.
TEST(FreeIon, SpinOrbitOfOneElectronAndOneHole) {
  struct {
    int nconf;
    std::map<double, int> levels;
  } const table[] = {{1, {{-1200.0, 6}, {900.0, 8}}}, {13, {{-900.0, 8}, {1200.0, 6}}}};
  for (const auto& t : table) {
    const BinaryRun r = run_binary(octahedron_setup(t.nconf, ""), "SCSZ 0 0 0 600.\n");
    ASSERT_EQ(r.status, 0) << r.output << r.err;
    const std::map<double, int> got = multiplicities(energies(r.output));
    ASSERT_EQ(got.size(), t.levels.size()) << r.output;
    auto g = got.begin();
    for (const auto& [energy, count] : t.levels) {
      EXPECT_NEAR(g->first, energy, 0.005) << "f" << t.nconf;
      EXPECT_EQ(g->second, count) << "f" << t.nconf << " at " << energy;
      ++g;
    }
    EXPECT_NE(r.output.find("\n       0.000       0.000       0.000     600.000\n"), std::string::npos);
  }
}

// Without spin-orbit coupling and ligands, f2 has the seven terms of its electrostatic
// section (E0 left out), each (2S+1)(2L+1)-fold: 3F at 0, 3H at -9 E3, 3P at 33 E3, 1S at
// 9 E1, 1D at 2 E1 + 286 E2 - 11 E3, 1G at 2 E1 - 260 E2 - 4 E3, 1I at 2 E1 + 70 E2 + 7 E3
// (Racah's E parameters; Wybourne 1965, table 2-6).
TEST(FreeIon, TermEnergiesOfF2) {
  const double E1 = 4548.0, E2 = 21.9, E3 = 466.0;
  const std::map<double, int> expected = {
      {-9 * E3, 33},  {0.0, 21},   {2 * E1 - 260 * E2 - 4 * E3, 9}, {2 * E1 + 286 * E2 - 11 * E3, 5},
      {2 * E1 + 70 * E2 + 7 * E3, 13}, {33 * E3, 9}, {9 * E1, 1}};
  const BinaryRun r = run_binary(octahedron_setup(2, ""), "SCSZ 4548.0 21.9 466.0 0.0\n");
  ASSERT_EQ(r.status, 0) << r.output << r.err;
  const std::map<double, int> got = multiplicities(energies(r.output));
  ASSERT_EQ(got.size(), expected.size()) << r.output;
  auto g = got.begin();
  for (const auto& [energy, count] : expected) {
    EXPECT_NEAR(g->first, energy, 0.006);
    EXPECT_EQ(g->second, count) << "term at " << energy;
    ++g;
  }
}

// With spin-orbit coupling a free ion's levels are pure J multiplets: every row of the level
// list has the weight 1.00 on one J and 0.00 on all others; the degeneracy of each level is
// 2J+1.
TEST(FreeIon, JProjectionsOfPureMultiplets) {
  for (const int nconf : {2, 3}) {
    const BinaryRun r = run_binary(octahedron_setup(nconf, ""), "SCSZ 4548.0 21.9 466.0 741.0\n");
    ASSERT_EQ(r.status, 0) << r.output << r.err;
    const std::vector<LevelRow> rows = level_rows(r.output);
    ASSERT_FALSE(rows.empty());
    std::map<double, std::pair<int, int>> levels;  // energy -> (states, column of J)
    for (const LevelRow& row : rows) {
      int ones = 0, column = -1;
      for (std::size_t t = 0; t < row.jp.size(); ++t) {
        if (row.jp[t] == 1.0) {
          ++ones;
          column = static_cast<int>(t);
        } else {
          EXPECT_EQ(row.jp[t], 0.0) << "level " << row.level;
        }
      }
      EXPECT_EQ(ones, 1) << "level " << row.level;
      auto it = std::find_if(levels.begin(), levels.end(),
                             [&](const auto& p) { return std::abs(p.first - row.energy) < 0.02; });
      if (it == levels.end())
        levels[row.energy] = {1, column};
      else
        ++it->second.first;
    }
    for (const auto& [energy, level] : levels) {
      // Column t holds 2J = 2t+1 (odd NCONF) or J = t (even NCONF).
      const int two_j = nconf % 2 == 1 ? 2 * level.second + 1 : 2 * level.second;
      EXPECT_EQ(level.first % (two_j + 1), 0) << "f" << nconf << " level at " << energy;
    }
  }
}

}  // namespace
}  // namespace quorvel::run::testing
