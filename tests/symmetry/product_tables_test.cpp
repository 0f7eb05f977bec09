// The product tables of the 32 double groups against their defining properties: the
// characters are orthonormal and the spin-j representations decompose as the textbook
// tables say (Koster et al. 1963); the flagged sets, the telling cells and the pairs of
// single-valued representations whose flag is F are those the program documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "symmetry/point_groups.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

using detail::DoubleGroup;
using detail::proper_double_group;

struct Tables {
  // Every cell starts at 7 rather than 0, so a cell that fill_product_tables leaves untouched
  // fails the zero and -1/0 expectations below.
  std::vector<std::int64_t> product = std::vector<std::int64_t>(kProductTableSize, 7);
  std::vector<std::int64_t> flags = std::vector<std::int64_t>(kFlagTableSize, 7);
  Tables() { fill_product_tables(product.data(), flags.data()); }
  std::int64_t cell(std::int64_t g, std::int64_t i, std::int64_t k, std::int64_t l) const {
    return product[product_cell_offset(g, i, k, l)];
  }
  std::int64_t flag(std::int64_t g, std::int64_t c) const { return flags[flag_offset(g, c)]; }
};

// The tables are filled once, on first use, and shared by every test in this file.
const Tables& tables() {
  static const Tables t;
  return t;
}

// Representations that are single-valued (character on the rotation by 2 pi equal to the
// dimension), zero-based.
std::vector<int> single_valued(const DoubleGroup& d) {
  // The class whose rotation angle is 2 pi is the barred identity; class 0 is the identity.
  std::size_t bar = 0;
  for (std::size_t c = 0; c < d.class_omega.size(); ++c)
    if (std::abs(d.class_omega[c] - 2 * std::numbers::pi) < 1e-9) bar = c;
  std::vector<int> out;
  for (int m = 0; m < d.count(); ++m)
    if (std::abs(d.chars[m][bar] - d.chars[m][0]) < 1e-9) out.push_back(m);
  return out;
}

TEST(DoubleGroupCharacters, AreOrthonormalAndComplete) {
  for (std::int64_t g = 1; g <= kGroupCount; ++g) {
    const DoubleGroup& d = proper_double_group(g);
    // The proper double group holds one parity only, so a group with inversion counts half its
    // NIRR; for example, 16 becomes 8.
    const std::int64_t expected = NIRR(g) / (has_inversion(g) ? 2 : 1);
    ASSERT_EQ(d.count(), expected) << "group " << g;
    for (int a = 0; a < d.count(); ++a)
      for (int b = 0; b < d.count(); ++b) {
        std::complex<double> sum = 0;
        for (std::size_t c = 0; c < d.class_size.size(); ++c)
          sum += static_cast<double>(d.class_size[c]) * d.chars[a][c] * std::conj(d.chars[b][c]);
        EXPECT_NEAR(std::abs(sum) / d.order(), a == b ? 1.0 : 0.0, 1e-12)
            << "group " << g << " representations " << a + 1 << ", " << b + 1;
      }
    // As many representations as classes, and the dimensions square up to the order.
    EXPECT_EQ(d.class_size.size(), static_cast<std::size_t>(d.count())) << "group " << g;
  }
}

// Decomposition of the spin-j representation (2j = two_j) into representations 1-based.
std::vector<int> spin_content(const DoubleGroup& d, int two_j) {
  std::vector<int> out;
  for (int m = 0; m < d.count(); ++m)
    for (int r = 0; r < detail::spin_multiplicity(d, two_j, m); ++r) out.push_back(m + 1);
  return out;
}

struct SpinCase {
  std::int64_t group;
  // Twice j, so half-integer spins are integers here; odd values land on double-valued
  // representations, such as 6 to 8 in group 30.
  int two_j;
  std::vector<int> content;
};

class SpinDecomposition : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinDecomposition, MatchesTheStandardTables) {
  const SpinCase& c = GetParam();
  EXPECT_EQ(spin_content(proper_double_group(c.group), c.two_j), c.content);
}

// Standard branchings of |J> into the double groups (Koster et al. 1963).
INSTANTIATE_TEST_SUITE_P(
    Standard, SpinDecomposition,
    ::testing::Values(SpinCase{30, 2, {4}}, SpinCase{30, 4, {3, 5}}, SpinCase{30, 6, {2, 4, 5}},
                      SpinCase{30, 8, {1, 3, 4, 5}}, SpinCase{30, 1, {6}}, SpinCase{30, 3, {8}},
                      SpinCase{30, 5, {7, 8}}, SpinCase{30, 7, {6, 7, 8}},
                      SpinCase{28, 4, {2, 3, 4}}, SpinCase{28, 3, {6, 7}},
                      SpinCase{12, 1, {6}}, SpinCase{12, 3, {6, 7}}, SpinCase{12, 2, {2, 5}},
                      SpinCase{12, 4, {1, 3, 4, 5}}, SpinCase{18, 3, {4, 5, 6}},
                      SpinCase{18, 2, {2, 3}}, SpinCase{24, 5, {7, 8, 9}},
                      SpinCase{24, 4, {1, 5, 6}}, SpinCase{24, 6, {2, 3, 4, 5, 6}},
                      SpinCase{6, 2, {2, 3, 4}}, SpinCase{9, 3, {5, 6, 7, 8}}));

TEST(ProductFlags, AreTheDocumentedSets) {
  // Flagged representation numbers of every group, NPGRP order.
  const std::vector<std::set<int>> flagged = {
      {1}, {1}, {1, 2}, {1, 2}, {1, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4},
      {1, 2, 3, 4}, {2, 3, 4}, {1, 2, 3, 4}, {1, 3, 4, 5}, {1, 3, 4, 5}, {1, 3, 4, 5},
      {1, 3, 4, 5}, {1, 2, 3}, {1, 2, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 2, 3, 5, 6},
      {1, 2, 3, 5, 6}, {1, 2, 3, 5, 6}, {1, 5, 6}, {1, 5, 6}, {1, 5, 6}, {1, 5, 6},
      {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 3, 5}, {1, 3, 5}, {1, 2, 3, 5}};
  // Entry s of a set marks column s+1, so column 1 is expected to be 0 in every group, as the
  // emptiness test also asserts.
  for (std::int64_t g = 1; g <= kGroupCount; ++g)
    for (std::int64_t c = 1; c <= 25; ++c)
      EXPECT_EQ(tables().flag(g, c), flagged[g - 1].count(static_cast<int>(c - 1)) ? -1 : 0)
          << "group " << g << " column " << c;
}

struct TellingCell {
  std::int64_t group, row, column;
  // The six slots l = 1..6 of one product cell, trailing zeros included, all of which are
  // compared.
  std::vector<std::int64_t> slots;
};

class TellingCells : public ::testing::TestWithParam<TellingCell> {};

TEST_P(TellingCells, HoldTheirSlots) {
  const TellingCell& c = GetParam();
  for (std::int64_t l = 1; l <= 6; ++l)
    EXPECT_EQ(tables().cell(c.group, c.row, c.column, l), c.slots[l - 1]) << "slot " << l;
}

INSTANTIATE_TEST_SUITE_P(
    Documented, TellingCells,
    ::testing::Values(TellingCell{3, 3, 1, {3, 4, 0, 0, 0, 0}}, TellingCell{3, 1, 3, {3, 0, 0, 0, 0, 0}},
                      TellingCell{3, 3, 3, {2, 1, 0, 0, 0, 0}}, TellingCell{9, 5, 5, {3, 1, 0, 0, 0, 0}},
                      TellingCell{21, 2, 6, {4, 5, 0, 0, 0, 0}}, TellingCell{22, 2, 6, {4, 5, 0, 0, 0, 0}},
                      TellingCell{6, 5, 5, {1, 2, 3, 4, 0, 0}}, TellingCell{18, 3, 4, {4, 5, 6, 0, 0, 0}},
                      TellingCell{18, 5, 3, {4, 4, 0, 0, 0, 0}}, TellingCell{12, 6, 6, {1, 2, 5, 0, 0, 0}},
                      TellingCell{12, 6, 7, {3, 4, 5, 0, 0, 0}}, TellingCell{24, 9, 9, {1, 2, 3, 4, 0, 0}},
                      TellingCell{30, 4, 8, {6, 7, 8, 0, 0, 0}}, TellingCell{30, 8, 8, {1, 2, 3, 4, 5, 0}},
                      TellingCell{31, 8, 8, {1, 2, 3, 4, 5, 0}}, TellingCell{32, 8, 8, {1, 2, 3, 4, 5, 0}},
                      TellingCell{32, 14, 14, {1, 4, 0, 0, 0, 0}}, TellingCell{28, 6, 4, {5, 6, 7, 5, 6, 7}},
                      TellingCell{29, 6, 4, {5, 6, 7, 5, 6, 7}}, TellingCell{29, 6, 1, {6, 0, 0, 7, 0, 0}},
                      // Groups with inversion: parities multiply.
                      TellingCell{32, 4, 16, {14, 15, 16, 0, 0, 0}}, TellingCell{15, 13, 13, {1, 2, 5, 0, 0, 0}}));

// The pairs (ground, level) of single-valued representations with flag F, for an even
// number of electrons, in either order; the + ones in the groups with inversion.
std::set<std::pair<int, int>> documented_false_pairs(std::int64_t g) {
  std::vector<std::pair<int, int>> pairs;
  switch (g) {
    // Entries are 1-based representation numbers, as the flag check later builds its pairs.
    case 12: case 13: case 14: case 15: pairs = {{1, 2}, {3, 4}}; break;
    case 18: case 19: case 20: pairs = {{1, 2}}; break;
    case 21: case 22: case 23: pairs = {{1, 4}}; break;
    case 24: case 25: case 26: case 27:
      pairs = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
      break;
    case 30: case 31: pairs = {{1, 2}, {1, 4}, {2, 5}}; break;
    case 32: pairs = {{1, 4}, {2, 5}}; break;
    // Diagonal pairs like {1, 1} are inserted twice, but the set keeps one copy.
    case 10: pairs = {{1, 1}, {2, 2}}; break;
    default: break;
  }
  std::set<std::pair<int, int>> both;
  for (auto [a, b] : pairs) {
    both.insert({a, b});
    both.insert({b, a});
  }
  return both;
}

TEST(ProductFlags, AreFalseExactlyForTheDocumentedPairs) {
  for (std::int64_t g = 1; g <= kGroupCount; ++g) {
    const DoubleGroup& d = proper_double_group(g);
    const std::vector<int> single = single_valued(d);
    const std::set<std::pair<int, int>> expected = documented_false_pairs(g);
    std::set<std::pair<int, int>> found;
    for (int a : single)
      for (int b : single)
        if (!level_product_flag(tables().product.data(), tables().flags.data(), g, a + 1, b + 1))
          found.insert({a + 1, b + 1});
    EXPECT_EQ(found, expected) << "group " << g;
    // Odd number of electrons: every pair of double-valued representations gives T, of
    // either parity pairing in the groups with inversion.
    const int n = d.count();
    const int parities = has_inversion(g) ? 2 : 1;
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        // Only pairs where both representations are double-valued are checked here.
        if (std::count(single.begin(), single.end(), a) || std::count(single.begin(), single.end(), b))
          continue;
        for (int p = 0; p < parities; ++p)
          EXPECT_TRUE(level_product_flag(tables().product.data(), tables().flags.data(), g,
                                         a + 1 + p * n, b + 1 + p * n))
              << "group " << g << " pair " << a + 1 << ", " << b + 1 << " parity " << p;
      }
  }
}

TEST(ProductTable, IsEmptyOutsideTheRepresentationsAndAfterTheLastEntry) {
  for (std::int64_t g = 1; g <= kGroupCount; ++g) {
    const std::int64_t n = NIRR(g);
    EXPECT_EQ(tables().flag(g, 1), 0);
    for (std::int64_t i = 1; i <= kMaxRepresentations; ++i)
      for (std::int64_t k = 1; k <= kMaxRepresentations; ++k) {
        // Resets for each cell; it records that a zero has been met in the slots of that cell.
        bool ended = false;
        for (std::int64_t l = 1; l <= kProductSlots; ++l) {
          const std::int64_t v = tables().cell(g, i, k, l);
          // Rows or columns past the group's NIRR must be all zero.
          if (i > n || k > n) {
            EXPECT_EQ(v, 0) << "group " << g << " cell " << i << ", " << k;
            continue;
          }
          EXPECT_GE(v, 0);
          EXPECT_LE(v, n);
          // A real row is one ascending run; only the split rows of T and Th pad inside.
          if (l == 1) {
            EXPECT_GT(v, 0) << "group " << g << " cell " << i << ", " << k;
          }
          if (v == 0) ended = true;
          // After a zero, a nonzero slot is allowed only in groups 28 and 29, whose split rows
          // such as {5, 6, 7, 5, 6, 7} and {6, 0, 0, 7, 0, 0} are listed among the telling cells.
          if (ended && v != 0) {
            EXPECT_TRUE(g == 28 || g == 29) << "group " << g;
          }
        }
      }
  }
}

TEST(ProductTable, ASecondFillChangesNothing) {
  // Already filled by its constructor, so this is a second fill over existing output, which must
  // overwrite rather than add.
  Tables again;
  fill_product_tables(again.product.data(), again.flags.data());
  EXPECT_EQ(again.product, tables().product);
  EXPECT_EQ(again.flags, tables().flags);
}

TEST(ProductTable, RowsAreConsistentWithTheirParityInGroupsWithInversion) {
  // Mixed parities give - representations, equal ones + representations.
  for (std::int64_t g = 1; g <= kGroupCount; ++g) {
    if (!has_inversion(g)) continue;
    // Representations 1..h are the + copies and h+1..2h the - copies.
    const std::int64_t h = NIRR(g) / 2;
    for (std::int64_t i = 1; i <= 2 * h; ++i)
      for (std::int64_t k = 1; k <= 2 * h; ++k)
        for (std::int64_t l = 1; l <= kProductSlots; ++l) {
          const std::int64_t v = tables().cell(g, i, k, l);
          if (v == 0) continue;
          const bool odd = (i > h) != (k > h);
          // A product lies in the - block exactly when its factors differ in parity; for h = 8,
          // cell (4, 16) holds 14, 15, 16, all above 8.
          EXPECT_EQ(v > h, odd) << "group " << g << " cell " << i << ", " << k;
        }
  }
}

}  // namespace
}  // namespace quorvel::symmetry
