// The checker on every committed text, the quasispin relations between the texts, and the
// lists of factors and zeros that the descriptions of the tables state.
#include "table_checker.hpp"
#include "table_files.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quorvel::tablecheck;

Table read(int n) {
  std::vector<std::string> problems;
  Table t = read_table(committed_text(n), n, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  return t;
}

int position(const Table& t, const std::string& label) {
  for (std::size_t i = 0; i < t.terms.size(); ++i)
    if (t.terms[i].label == label) return static_cast<int>(i);
  ADD_FAILURE() << "no term " << label;
  return 0;
}

class EveryText : public ::testing::TestWithParam<int> {};

TEST_P(EveryText, PassesTheChecker) {
  const auto problems = check_table(committed_text(GetParam()), GetParam());
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Tables, EveryText, ::testing::Range(1, 8));

// Faults the checker must catch: one line of a committed text changed.
struct Mutation {
  int n;
  const char* good;
  const char* bad;
  const char* why;
};

class CheckerCatches : public ::testing::TestWithParam<Mutation> {};

TEST_P(CheckerCatches, AChangedLine) {
  std::string text = committed_text(GetParam().n);
  const std::string good = GetParam().good;
  const auto at = text.find(good);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, good.size(), GetParam().bad);
  EXPECT_FALSE(check_table(text, GetParam().n).empty()) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckerCatches,
    ::testing::Values(
        // The E2 coefficient of 2D1-2D2 follows from the U(k) elements.
        Mutation{3, "     2D2  -468(33)E2/7+24(33)E3/7", "     2D2  +468(33)E2/7+24(33)E3/7", "sign of an E2 term"},
        // f4 record 512 means -128/231 with E = 14; with A = 10 the U(4) sum rule fails.
        Mutation{4, "     1G4       -1    E -2  0 -2   -2", "     1G4       -1    A -2  0 -2   -2", "letter read as 10"},
        // A trailing zero exponent is not the normal form.
        Mutation{3, " 4S  4D        -1    1  0  0 -1", " 4S  4D        -1    1  0  0 -1    0", "trailing zero exponent"}));

void PrintTo(const Mutation& m, std::ostream* os) { *os << m.why; }

struct QuasispinPair {
  int high, low;
};

void PrintTo(const QuasispinPair& p, std::ostream* os) { *os << "f" << p.high << "/f" << p.low; }

class Quasispin : public ::testing::TestWithParam<QuasispinPair> {};

TEST_P(Quasispin, PartnerElementsScaleByTheQuasispinFactors) {
  const auto problems = check_quasispin(read(GetParam().high), read(GetParam().low));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Tables, Quasispin,
                         ::testing::Values(QuasispinPair{3, 1}, QuasispinPair{5, 1}, QuasispinPair{5, 3},
                                           QuasispinPair{7, 5}, QuasispinPair{7, 3}, QuasispinPair{4, 2},
                                           QuasispinPair{6, 4}, QuasispinPair{6, 2}));

// Factors other than 0, 1 and -1 as the descriptions list them: configuration, section
// (0..2 for U(2), U(4), U(6), 3 for V(11)), bra, ket, factor.
struct StatedFactor {
  int n, section;
  const char* bra;
  const char* ket;
  long factor;
};

TEST(StatedLists, NonUnitFactorsOfF3AndF4AreExactlyTheListedOnes) {
  const std::vector<StatedFactor> listed = {
      {3, 0, "2D1", "2D1", -67}, {3, 1, "2D2", "2D2", -149}, {3, 1, "2G2", "2G2", 67}, {3, 2, "2G2", "2H2", -163},
      // f4, the 26 positive factors
      {4, 0, "3F2", "3F2", 73}, {4, 0, "3H4", "3H4", 89}, {4, 0, "1D2", "1D2", 293}, {4, 1, "3F2", "3F2", 73},
      {4, 1, "3F4", "3H3", 233}, {4, 1, "3F4", "3H4", 101}, {4, 1, "3H4", "3H4", 53}, {4, 1, "3H4", "3K1", 61},
      {4, 1, "1D2", "1G3", 439}, {4, 1, "1D3", "1D4", 41}, {4, 1, "1F", "1I2", 113}, {4, 1, "1G3", "1G4", 61},
      {4, 1, "1G3", "1I3", 79}, {4, 1, "1G4", "1G4", 41}, {4, 2, "3D2", "3H3", 59}, {4, 2, "3F2", "3F2", 73},
      {4, 2, "3F4", "3H3", 157}, {4, 2, "3F4", "3H4", 41}, {4, 2, "1D2", "1H1", 73}, {4, 2, "1D3", "1H1", 59},
      {4, 2, "1D4", "1G4", 257}, {4, 2, "1D4", "1H1", 53}, {4, 2, "1G4", "1H2", 311}, {4, 2, "1I2", "1I2", 61},
      {4, 2, "1L2", "1L2", 53}, {4, 3, "3G2", "3G2", 73},
  };
  for (int n : {3, 4}) {
    const Table t = read(n);
    int positive = 0, negative = 0;
    for (std::size_t s = 0; s < 4; ++s)
      for (const auto& e : t.sections[s]) {
        if (abs(e.value.factor) <= 1) continue;
        e.value.factor > 0 ? ++positive : ++negative;
        if (n == 4 && e.value.factor < 0) continue;  // the negative ones stand as quoted records
        bool found = false;
        for (const auto& f : listed)
          found = found || (f.n == n && static_cast<std::size_t>(f.section) == s && position(t, f.bra) == e.bra &&
                            position(t, f.ket) == e.ket && e.value.factor == f.factor);
        EXPECT_TRUE(found) << "f" << n << " line " << e.record << " has the unlisted factor " << e.value.factor.get_str();
      }
    EXPECT_EQ(positive, n == 3 ? 1 : 26);
    EXPECT_EQ(negative, n == 3 ? 3 : 32);
  }
}

// Pairs of a repeated SL without an electrostatic line, as listed.
TEST(StatedLists, ElectrostaticZeroPairsOfF4AndF6) {
  struct Block {
    int n;
    std::vector<std::pair<const char*, const char*>> zero;
  };
  const std::vector<Block> blocks = {
      {4, {{"3F1", "3F2"}, {"3F1", "3F4"}, {"3H1", "3H3"}}},
      {6, {{"3D1", "3D5"}, {"3F1", "3F2"}, {"3F1", "3F4"}, {"3F1", "3F5"}, {"3F1", "3F7"}, {"3F1", "3F9"},
           {"3F2", "3F5"}, {"3F2", "3F7"}, {"3F2", "3F9"}, {"3F4", "3F5"}, {"3F5", "3F6"}, {"3F5", "3F8"},
           {"3G1", "3G7"}, {"3H1", "3H3"}, {"3H1", "3H6"}, {"3H2", "3H6"}, {"3H3", "3H5"}, {"3I1", "3I5"},
           {"3I1", "3I6"}, {"3I2", "3I6"}, {"3I3", "3I6"}, {"3K2", "3K6"}, {"1S1", "1S3"}, {"1S1", "1S4"},
           {"1G4", "1G6"}, {"1H2", "1H3"}, {"1I3", "1I5"}}},
  };
  for (const auto& b : blocks) {
    const Table t = read(b.n);
    std::set<std::pair<int, int>> listed;
    for (auto [x, y] : b.zero) listed.insert({position(t, x), position(t, y)});
    std::set<std::pair<int, int>> written;
    for (const auto& e : t.electrostatic) written.insert({e.bra, e.ket});
    for (std::size_t i = 0; i < t.terms.size(); ++i)
      for (std::size_t j = i + 1; j < t.terms.size(); ++j) {
        if (t.terms[i].two_s != t.terms[j].two_s || t.terms[i].l != t.terms[j].l) continue;
        const std::pair<int, int> p{static_cast<int>(i), static_cast<int>(j)};
        EXPECT_NE(written.count(p), listed.count(p)) << "f" << b.n << " " << t.terms[i].label << "-" << t.terms[j].label;
      }
  }
}

TEST(StatedLists, ZeroPairsOfTheUnitTensorSectionsOfF6) {
  // Every allowed pair without a line is either a pair of seniorities 4 or 6 apart or one of
  // the listed pairs (tests/tablegen/data/f6_zero_pairs.txt), and every listed pair has no line.
  const Table t = read(6);
  std::set<std::tuple<int, int, int>> listed;
  std::istringstream in(read_text_file(std::string(QUORVEL_TABLE_TEST_DATA_DIR) + "/f6_zero_pairs.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int n = 0;
    std::string section, bra, ket;
    f >> n >> section >> bra >> ket;
    listed.insert({(section[1] - '2') / 2, position(t, bra), position(t, ket)});
  }
  EXPECT_EQ(listed.size(), 95u + 108u + 127u);
  for (int s = 0; s < 3; ++s) {
    const int k = 2 * s + 2;
    for (std::size_t a = 0; a < t.terms.size(); ++a)
      for (std::size_t b = a; b < t.terms.size(); ++b) {
        const Term& ta = t.terms[a];
        const Term& tb = t.terms[b];
        if (ta.two_s != tb.two_s || k > ta.l + tb.l || k < std::abs(ta.l - tb.l)) continue;
        const bool zero = find_element(t, s, static_cast<int>(a), static_cast<int>(b)) == nullptr;
        const bool expected = std::abs(ta.seniority - tb.seniority) >= 4 || listed.count({s, static_cast<int>(a), static_cast<int>(b)});
        EXPECT_EQ(zero, expected) << "U(" << k << ") " << ta.label << "-" << tb.label;
      }
  }
}

// Allowed pairs without a line: U(k) pairs of equal multiplicity within the triangle rule,
// diagonal included; V(11) off-diagonal pairs with multiplicities at most 2 apart (not two
// singlets) within the triangle rule with 1.
std::vector<std::pair<std::string, std::string>> allowed_zero_pairs(const Table& t, int section) {
  std::vector<std::pair<std::string, std::string>> out;
  const int k = section < 3 ? 2 * section + 2 : 1;
  for (std::size_t a = 0; a < t.terms.size(); ++a)
    for (std::size_t b = section < 3 ? a : a + 1; b < t.terms.size(); ++b) {
      const Term& ta = t.terms[a];
      const Term& tb = t.terms[b];
      const bool spin = section < 3 ? ta.two_s == tb.two_s : std::abs(ta.two_s - tb.two_s) <= 2 && ta.two_s + tb.two_s > 0;
      if (!spin || k > ta.l + tb.l || k < std::abs(ta.l - tb.l)) continue;
      if (!find_element(t, section, static_cast<int>(a), static_cast<int>(b))) out.push_back({ta.label, tb.label});
    }
  return out;
}

TEST(StatedLists, ZeroPairsOfF3AndF4) {
  const Table f3 = read(3), f4 = read(4);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(allowed_zero_pairs(f3, 0), (Pairs{{"2P", "2F2"}}));
  EXPECT_EQ(allowed_zero_pairs(f3, 1).size(), 0u);
  EXPECT_EQ(allowed_zero_pairs(f3, 2).size(), 0u);
  EXPECT_EQ(allowed_zero_pairs(f3, 3), (Pairs{{"4D", "4F"}, {"4D", "2F2"}, {"4F", "4G"}, {"2P", "2D2"},
                                              {"2D1", "2F2"}, {"2F2", "2G2"}, {"2G2", "2H1"}, {"2H1", "2H2"}}));
  EXPECT_EQ(allowed_zero_pairs(f4, 0).size(), 17u);
  EXPECT_EQ(allowed_zero_pairs(f4, 1).size(), 13u);
  EXPECT_EQ(allowed_zero_pairs(f4, 2).size(), 21u);
  EXPECT_EQ(allowed_zero_pairs(f4, 3).size(), 72u);
  // Zero V(11) diagonals, written: f3 4S, 2P, 2H1; f4 5S and the 20 singlets.
  for (const auto& [t, zeros] : std::vector<std::pair<const Table*, int>>{{&f3, 3}, {&f4, 21}}) {
    int count = 0;
    for (const auto& e : t->sections[3]) count += e.bra == e.ket && e.value.is_zero();
    EXPECT_EQ(count, zeros);
  }
}

TEST(StatedLists, EmptyPairsOfF7ByBlock) {
  // Distinct terms with seniorities 2 apart, allowed by the spin and orbit rules, without a
  // line: by section and by the multiplicities (2S+1 of bra and ket).
  const Table t = read(7);
  std::map<std::tuple<int, int, int>, int> empty;
  for (int s = 0; s < 4; ++s)
    for (const auto& [a, b] : allowed_zero_pairs(t, s)) {
      if (a == b) continue;
      const Term& ta = t.terms[static_cast<std::size_t>(position(t, a))];
      const Term& tb = t.terms[static_cast<std::size_t>(position(t, b))];
      if (std::abs(ta.seniority - tb.seniority) == 2) ++empty[{s, ta.two_s + 1, tb.two_s + 1}];
    }
  const std::map<std::tuple<int, int, int>, int> stated = {
      {{0, 4, 4}, 21}, {{0, 2, 2}, 59}, {{1, 4, 4}, 25}, {{1, 2, 2}, 81}, {{2, 4, 4}, 36}, {{2, 2, 2}, 94},
      {{3, 6, 4}, 6}, {{3, 4, 4}, 43}, {{3, 4, 2}, 84}, {{3, 2, 2}, 94}};
  EXPECT_EQ(empty, stated);
}

TEST(StatedLists, NegativeV11DiagonalsOfF6) {
  const std::set<std::string> negative = {"5F2", "5G3", "3P4", "3D2", "3D4", "3F2", "3F5", "3F9", "3G7",
                                          "3H5", "3H6", "3I5", "3K3", "3K5", "3L2", "3L3", "3M3"};
  const Table t = read(6);
  int zero = 0;
  for (const auto& e : t.sections[3]) {
    if (e.bra != e.ket) continue;
    if (e.value.is_zero()) { ++zero; continue; }
    EXPECT_EQ(e.value.sign() < 0, negative.count(t.terms[static_cast<std::size_t>(e.bra)].label) == 1)
        << t.terms[static_cast<std::size_t>(e.bra)].label;
  }
  EXPECT_EQ(zero, 49);
}

TEST(StatedLists, LongLinesOfTheTexts) {
  // Line lengths without the line end: f3 records end at their last character and the
  // basis lines have 4T - 1 characters.
  const std::vector<std::pair<int, std::size_t>> basis = {{1, 3}, {2, 27}, {3, 67}, {4, 187}, {5, 291}, {6, 475}, {7, 475}};
  for (auto [n, length] : basis) {
    const Table t = read(n);
    std::size_t at = 0;
    while (t.lines[at] != "ZBASIS SET") ++at;
    EXPECT_EQ(t.lines[at + 1].size(), length) << "f" << n;
  }
}

}  // namespace
