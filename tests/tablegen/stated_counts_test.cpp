// Counts that the descriptions of the tables state for whole sections: signs, factors and
// exponent letters, counted in the committed texts by the checker's reader.
#include "table_checker.hpp"
#include "table_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace quorvel::tablecheck;

Table read(int n) {
  std::vector<std::string> problems;
  return read_table(committed_text(n), n, problems);
}

// The count of one kind in a section: U2 U4 U6 V11 for the matrix-element lines (values),
// E2 E3 for off-diagonal electrostatic coefficients, E2d E3d for diagonal ones.
int count(const Table& t, const std::string& section, const std::string& what) {
  int c = 0;
  auto tally = [&](int sign, bool unit) {
    if ((what == "positive" && sign > 0) || (what == "negative" && sign < 0) || (what == "unit_positive" && unit && sign > 0) ||
        (what == "unit_negative" && unit && sign < 0))
      ++c;
  };
  if (section[0] == 'E') {
    const std::size_t k = static_cast<std::size_t>(section[1] - '0');
    const bool diagonal = section.size() == 3;
    for (const auto& e : t.electrostatic)
      if ((e.bra == e.ket) == diagonal) tally(sgn(e.e[k].c), false);
    return c;
  }
  const std::size_t s = section == "V11" ? 3 : static_cast<std::size_t>((section[1] - '2') / 2);
  for (const auto& e : t.sections[s]) tally(e.value.sign(), abs(e.value.factor) == 1);
  return c;
}

TEST(StatedCounts, SignCountsOfTheSections) {
  // The counts the generator fits its free signs to (tools/tablegen/sign_counts.txt), and
  // counts it does not use.
  std::istringstream in(tablegen_data("sign_counts.txt"));
  std::vector<std::tuple<int, std::string, std::string, int>> stated = {
      {6, "E2d", "positive", 51}, {6, "E2d", "negative", 48}, {6, "E3d", "positive", 67}, {6, "E3d", "negative", 41}};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int n = 0, value = 0;
    std::string section, what;
    f >> n >> section >> what >> value;
    stated.emplace_back(n, section, what, value);
  }
  for (const auto& [n, section, what, value] : stated)
    EXPECT_EQ(count(read(n), section, what), value) << "f" << n << " " << section << " " << what;
}

TEST(StatedCounts, ShapesOfTheOffDiagonalElectrostaticLines) {
  // Lines with E2 alone, E3 alone, and both.
  const std::vector<std::tuple<int, int, int, int>> stated = {{6, 73, 141, 15}, {7, 41, 42, 47}};
  for (const auto& [n, e2, e3, both] : stated) {
    int c2 = 0, c3 = 0, cb = 0;
    for (const auto& e : read(n).electrostatic) {
      if (e.bra == e.ket) continue;
      const bool h2 = e.e[2].c != 0, h3 = e.e[3].c != 0;
      h2 && h3 ? ++cb : h2 ? ++c2 : ++c3;
    }
    EXPECT_EQ(c2, e2) << "f" << n;
    EXPECT_EQ(c3, e3) << "f" << n;
    EXPECT_EQ(cb, both) << "f" << n;
  }
}

TEST(StatedCounts, LinesByMultiplicityBlock) {
  // (configuration, section 0..3 for U(2) .. V(11), 4 electrostatic, 2S+1 of bra, of ket) -> lines
  const std::map<std::tuple<int, int, int, int>, int> stated = {
      {{5, 0, 6, 6}, 5}, {{5, 0, 4, 4}, 159}, {{5, 0, 2, 2}, 501}, {{5, 1, 6, 6}, 5}, {{5, 1, 4, 4}, 223},
      {{5, 1, 2, 2}, 737}, {{5, 2, 6, 6}, 4}, {{5, 2, 4, 4}, 220}, {{5, 2, 2, 2}, 781}, {{5, 3, 6, 6}, 3},
      {{5, 3, 6, 4}, 19}, {{5, 3, 4, 4}, 96}, {{5, 3, 4, 2}, 307}, {{5, 3, 2, 2}, 309}, {{5, 4, 6, 6}, 3},
      {{5, 4, 4, 4}, 45}, {{5, 4, 2, 2}, 133},
      {{6, 0, 7, 7}, 1}, {{6, 0, 5, 5}, 77}, {{6, 0, 3, 3}, 731}, {{6, 0, 1, 1}, 418},
      {{7, 0, 6, 6}, 5}, {{7, 0, 4, 4}, 183}, {{7, 0, 2, 2}, 544}, {{7, 1, 6, 6}, 7}, {{7, 1, 4, 4}, 273},
      {{7, 1, 2, 2}, 830}, {{7, 2, 6, 6}, 6}, {{7, 2, 4, 4}, 270}, {{7, 2, 2, 2}, 902}};
  std::map<int, Table> tables;
  for (int n : {5, 6, 7}) tables.emplace(n, read(n));
  for (const auto& [key, lines] : stated) {
    const auto& [n, section, bra, ket] = key;
    const Table& t = tables.at(n);
    auto mult = [&](int i) { return t.terms[static_cast<std::size_t>(i)].two_s + 1; };
    int c = 0;
    if (section < 4) {
      for (const auto& e : t.sections[static_cast<std::size_t>(section)]) c += mult(e.bra) == bra && mult(e.ket) == ket;
    } else {
      for (const auto& e : t.electrostatic) c += mult(e.bra) == bra && mult(e.ket) == ket;
    }
    EXPECT_EQ(c, lines) << "f" << n << " section " << section << " block " << bra << "-" << ket;
  }
}

TEST(StatedCounts, LongestElectrostaticExpressionsOfF5) {
  // Both expressions called the longest have 32 characters, the most of the section.
  std::vector<std::string> longest;
  std::size_t length = 0;
  for (const auto& e : read(5).electrostatic) {
    const std::string x = render_expression(e.e);
    if (x.size() > length) longest.clear(), length = x.size();
    if (x.size() == length) longest.push_back(x);
  }
  EXPECT_EQ(length, 32u);
  for (const char* named : {"-156(14858)E2/253-7(14858)E3/253", "+10E0+8E1+61753E2/253+2675E3/253"})
    EXPECT_NE(std::find(longest.begin(), longest.end(), named), longest.end()) << named;
}

TEST(StatedCounts, FactorsOfTheSpinOrbitSectionOfF7) {
  std::map<long, int> factors;
  const Table t = read(7);
  for (const auto& e : t.sections[3]) ++factors[e.value.factor.get_si()];
  const std::map<long, int> stated = {{0, 119}, {1, 397}, {-1, 396}, {43, 1}, {-43, 3}, {47, 2}, {-47, 1}};
  EXPECT_EQ(factors, stated);
}

// Exponent letters of the matrix-element lines: (record, letter) of every line with one, where the descriptions give
// the records, and the count per letter elsewhere.
std::vector<std::pair<int, char>> letters(const Table& t, int first_record, int last_record) {
  std::vector<std::pair<int, char>> out;
  for (int r = first_record; r <= last_record; ++r) {
    const std::string& s = t.lines[static_cast<std::size_t>(r - 1)];
    if (s == "ZBASIS SET") break;  // matrix-element sections only
    if (s.empty() || s[0] == 'Z') continue;
    // Exponent field f of group g ends in column 22 + 3f + 14g.
    for (std::size_t g = 0; g < 3; ++g)
      for (std::size_t f = 0; f < 4; ++f) {
        const std::size_t end = 21 + 3 * f + 14 * g;
        if (end < s.size() && s[end] >= 'A' && s[end] <= 'G') out.push_back({r, s[end]});
      }
  }
  return out;
}

TEST(StatedCounts, ExponentLettersStandInTheStatedRecords) {
  struct Case {
    int n, first, last;
    std::vector<std::pair<int, char>> records;
  };
  const std::vector<Case> cases = {
      {4, 1, 1286, {{191, 'A'}, {416, 'B'}, {476, 'A'}, {512, 'E'}, {1055, 'B'}, {1059, 'A'}}},
      {6, 2, 1228, {{23, 'A'}, {145, 'A'}, {477, 'C'}, {478, 'A'}, {553, 'C'}, {559, 'C'}, {597, 'C'}, {602, 'C'},
                    {603, 'A'}, {711, 'A'}, {1157, 'B'}, {1163, 'B'}}},
      {6, 1230, 3052, {{1252, 'A'}, {1513, 'B'}, {1571, 'B'}, {1684, 'B'}, {1761, 'B'}, {1800, 'B'}, {1850, 'A'},
                       {2037, 'A'}, {2531, 'E'}, {2650, 'A'}, {2734, 'C'}, {2810, 'B'}, {2960, 'D'}}},
      {6, 3054, 4981, {{3365, 'A'}, {3466, 'A'}, {3557, 'A'}, {3567, 'A'}, {3581, 'A'}, {3638, 'B'}, {3826, 'A'},
                       {3841, 'A'}, {3969, 'D'}, {4454, 'B'}, {4644, 'B'}, {4718, 'B'}, {4760, 'A'}, {4837, 'A'},
                       {4841, 'A'}, {4902, 'C'}, {4959, 'A'}}},
      {6, 4983, 6300, {{5477, 'B'}, {5483, 'A'}}},
      {7, 3024, 3943, {{3150, 'D'}, {3168, 'A'}, {3199, 'C'}}},
  };
  for (const auto& c : cases) EXPECT_EQ(letters(read(c.n), c.first, c.last), c.records) << "f" << c.n << " from " << c.first;
  // f5: eight lines, A and B three times each, C and E once; f7 U(k): 18 lines.
  std::map<char, int> f5;
  const Table t5 = read(5);
  for (auto [r, l] : letters(t5, 1, 3376)) ++f5[l];
  EXPECT_EQ(f5, (std::map<char, int>{{'A', 3}, {'B', 3}, {'C', 1}, {'E', 1}}));
  EXPECT_EQ(letters(read(7), 1, 3023).size(), 18u);
  EXPECT_TRUE(letters(read(3), 1, 290).empty());
}

}  // namespace
