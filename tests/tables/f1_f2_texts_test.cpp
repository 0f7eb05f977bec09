// The committed table texts of f1 and f2, checked three ways: their shape (sizes, sections,
// the column layout and normal form of every line), the writers (the files of N and 14-N
// carry the same bytes), and the physics that fixes every value independently of the text:
// the sum rules of the unit tensors, the two-electron coupling formulas (6-j symbols of
// Racah 1942, computed here from his closed formula) and the electrostatic diagonals of
// Slater-Condon theory in Racah's E parameters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "io/channels.hpp"
#include "tables/table_writers.hpp"

namespace quorvel::tables {
namespace {

constexpr std::string_view kLetters = "SPDFGHIKLMNOQ";
constexpr int kPrimes[12] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    out.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

struct Term {
  int mult = 0;  // 2S+1
  int L = 0;
  char index = ' ';
  bool operator<(const Term& o) const {
    return std::tie(mult, L, index) < std::tie(o.mult, o.L, o.index);
  }
  bool operator==(const Term& o) const = default;
};

Term parse_label(std::string_view four) {
  Term t;
  t.mult = four[1] - '0';
  t.L = static_cast<int>(kLetters.find(four[2]));
  t.index = four.size() > 3 ? four[3] : ' ';
  return t;
}

struct Element {
  Term bra, ket;
  double value = 0;
};

// A matrix-element line in the fixed columns of the table-file format, rebuilt from its
// parsed value by the writing rules; equality with the original proves the normal form.
Element parse_matrix_line(const std::string& line, const Term& last_bra, std::string& rebuilt) {
  Element e;
  e.bra = line.substr(0, 4) == "    " ? last_bra : parse_label(line.substr(0, 4));
  e.ket = parse_label(line.substr(4, 4));
  const long factor = std::stol(line.substr(8, 9));
  std::vector<int> exps;
  for (std::size_t col = 19, k = 0; col < line.size(); col += 3, ++k) {
    if (k > 0 && k % 4 == 0) col += 2;  // two blanks between groups of four primes
    std::string f = line.substr(col, 3);
    const char c = f.back();
    exps.push_back(c >= 'A' && c <= 'G' ? 10 + (c - 'A') : std::stoi(f));
  }
  double q = static_cast<double>(factor) * static_cast<double>(factor);
  for (std::size_t k = 0; k < exps.size(); ++k) q *= std::pow(kPrimes[k], exps[k]);
  e.value = factor < 0 ? -std::sqrt(q) : std::sqrt(q);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%9ld", factor);
  rebuilt = line.substr(0, 8) + buf;
  for (std::size_t k = 0; k < exps.size(); ++k) {
    rebuilt += k % 4 == 0 ? "  " : "";
    std::snprintf(buf, sizeof buf, "%3d", exps[k]);
    rebuilt += buf;
  }
  return e;
}

// Racah's closed formula for the 6-j symbol {a b c; d e f}, arguments as doubled integers.
double fact(int n) { return std::tgamma(n + 1.0); }
double triangle(int a, int b, int c) {  // doubled arguments
  if ((a + b + c) % 2 != 0 || a + b < c || a + c < b || b + c < a) return -1;
  return fact((a + b - c) / 2) * fact((a - b + c) / 2) * fact((-a + b + c) / 2) /
         fact((a + b + c) / 2 + 1);
}
double sixj(int a, int b, int c, int d, int e, int f) {
  const double t1 = triangle(a, b, c), t2 = triangle(a, e, f), t3 = triangle(d, b, f),
               t4 = triangle(d, e, c);
  if (t1 < 0 || t2 < 0 || t3 < 0 || t4 < 0) return 0;
  double sum = 0;
  for (int z = 0; z <= 40; ++z) {
    const int n[7] = {2 * z - a - b - c, 2 * z - a - e - f, 2 * z - d - b - f,
                      2 * z - d - e - c, a + b + d + e - 2 * z, b + c + e + f - 2 * z,
                      c + a + f + d - 2 * z};
    bool ok = true;
    for (int v : n) ok = ok && v >= 0;
    if (!ok) continue;
    double den = 1;
    for (int v : n) den *= fact(v / 2);
    sum += (z % 2 ? -1.0 : 1.0) * fact(z + 1) / den;
  }
  return std::sqrt(t1 * t2 * t3 * t4) * sum;
}

struct ParsedText {
  std::vector<std::string> lines;
  std::map<std::string, std::vector<std::string>> sections;  // header key -> lines
  std::vector<Term> basis;
};

ParsedText parse_text(int m) {
  ParsedText p;
  p.lines = split_lines(table_text(m));
  std::string key;
  for (const std::string& l : p.lines) {
    if (!l.empty() && l[0] == 'Z') {
      key = l.substr(0, l[1] == 'U' ? 3 : 2);
      p.sections[key];
      continue;
    }
    p.sections[key].push_back(l);
  }
  const std::string& b = p.sections["ZB"].at(0);
  for (std::size_t at = 0; at < b.size(); at += 4) p.basis.push_back(parse_label(b.substr(at, 4)));
  return p;
}

std::map<std::pair<Term, Term>, double> elements(const ParsedText& p, const std::string& key) {
  std::map<std::pair<Term, Term>, double> out;
  Term bra;
  for (const std::string& l : p.sections.at(key)) {
    std::string rebuilt;
    const Element e = parse_matrix_line(l, bra, rebuilt);
    EXPECT_EQ(rebuilt, l) << "not in the normal form of the table files";
    bra = e.bra;
    out[{e.bra, e.ket}] = e.value;
  }
  return out;
}

struct TextShape {
  int m;
  std::size_t lines, bytes;
  std::size_t u2, u4, u6, v11, basis_terms, electrostatic;
};

void PrintTo(const TextShape& s, std::ostream* os) { *os << "text of f" << s.m; }

class TableText : public ::testing::TestWithParam<TextShape> {};

TEST_P(TableText, HasTheSizesAndSectionsOfItsConfiguration) {
  const TextShape& s = GetParam();
  const std::string_view text = table_text(s.m);
  EXPECT_EQ(text.size(), s.bytes);
  const ParsedText p = parse_text(s.m);
  EXPECT_EQ(p.lines.size(), s.lines);
  EXPECT_EQ(p.lines.front(), "ZU2 MATRIX FOR f" + std::to_string(s.m));
  EXPECT_EQ(p.lines.back(), "ZZ");
  EXPECT_EQ(p.sections.at("ZU2").size(), s.u2);
  EXPECT_EQ(p.sections.at("ZU4").size(), s.u4);
  EXPECT_EQ(p.sections.at("ZU6").size(), s.u6);
  EXPECT_EQ(p.sections.at("ZV").size(), s.v11);
  EXPECT_EQ(p.sections.at("ZB").size(), 1u);
  EXPECT_EQ(p.basis.size(), s.basis_terms);
  EXPECT_EQ(p.sections.at("ZE").size(), s.electrostatic);
  for (const std::string& l : p.lines) {
    EXPECT_FALSE(l.empty());
    EXPECT_NE(l.back(), ' ') << "line ends in a blank: '" << l << "'";
    EXPECT_EQ(l.find_first_not_of(" +-()/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZf"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(F1AndF2, TableText,
                         ::testing::Values(TextShape{1, 13, 227, 1, 1, 1, 1, 1, 1},
                                           TextShape{2, 61, 1879, 11, 12, 10, 13, 7, 7}),
                         [](const auto& info) { return "f" + std::to_string(info.param.m); });

// Sum rules: over U(k), sum of (2S+1) v^2 with off-diagonal lines counted twice is
// 2 C(12, M-1); over V(11), sum of v^2 is 3/2 C(12, M-1).
TEST(TableTextPhysics, UnitTensorSumRules) {
  for (int m : {1, 2}) {
    const ParsedText p = parse_text(m);
    const double binom = m == 1 ? 1 : 12;
    for (const char* key : {"ZU2", "ZU4", "ZU6", "ZV"}) {
      double sum = 0;
      for (const auto& [pair, v] : elements(p, key)) {
        const double weight = std::string(key) == "ZV" ? 1 : pair.first.mult;
        sum += (pair.first == pair.second ? 1 : 2) * weight * v * v;
      }
      EXPECT_NEAR(sum, std::string(key) == "ZV" ? 1.5 * binom : 2 * binom, 1e-12) << "f" << m << " " << key;
    }
  }
}

// Two equivalent f electrons: U(k) = 2 (-1)^(L'+k) [L,L']^1/2 {3 L 3; L' 3 k} between terms
// of equal S, V(11) the product of the spin and orbital recouplings; every element of the
// upper triangle, zeros included, against the text (a missing line is a zero).
TEST(TableTextPhysics, F2ElementsFollowFromSixJSymbols) {
  const ParsedText p = parse_text(2);
  for (int k : {2, 4, 6}) {
    const auto u = elements(p, "ZU" + std::to_string(k));
    for (std::size_t i = 0; i < p.basis.size(); ++i)
      for (std::size_t j = i; j < p.basis.size(); ++j) {
        const Term a = p.basis[i], b = p.basis[j];
        double expected = 0;
        if (a.mult == b.mult)
          expected = 2 * ((b.L + k) % 2 ? -1 : 1) * std::sqrt((2.0 * a.L + 1) * (2.0 * b.L + 1)) *
                     sixj(6, 2 * a.L, 6, 2 * b.L, 6, 2 * k);
        const auto it = u.find({a, b});
        EXPECT_NEAR(it == u.end() ? 0.0 : it->second, expected, 1e-12)
            << "U(" << k << ") " << a.mult << kLetters[a.L] << " " << b.mult << kLetters[b.L];
      }
  }
  const auto v = elements(p, "ZV");
  for (std::size_t i = 0; i < p.basis.size(); ++i)
    for (std::size_t j = i; j < p.basis.size(); ++j) {
      const Term a = p.basis[i], b = p.basis[j];
      const int S2 = a.mult - 1, S2p = b.mult - 1;  // doubled spins
      const double spin = ((S2p / 2) % 2 ? -1 : 1) * std::sqrt((S2 + 1.0) * (S2p + 1.0)) *
                          sixj(1, S2, 1, S2p, 1, 2) * std::sqrt(1.5);
      const double orbit = ((b.L + 1) % 2 ? -1 : 1) * std::sqrt((2.0 * a.L + 1) * (2.0 * b.L + 1)) *
                           sixj(6, 2 * a.L, 6, 2 * b.L, 6, 2);
      const auto it = v.find({a, b});
      EXPECT_NEAR(it == v.end() ? 0.0 : it->second, 2 * spin * orbit, 1e-12)
          << "V(11) " << a.mult << kLetters[a.L] << " " << b.mult << kLetters[b.L];
    }
}

// Coefficients of E0..E3 in an expression such as "+E0+2E1+286E2-11E3" (integer terms only:
// the f1 and f2 texts have no radicands and no divisors); "0" is the empty form.
std::array<double, 4> racah_coefficients(const std::string& expr) {
  std::array<double, 4> c{};
  if (expr == "0") return c;
  std::size_t at = 0;
  while (at < expr.size()) {
    const double sign = expr[at] == '-' ? -1 : 1;
    ++at;
    const std::size_t e = expr.find('E', at);
    const double coef = e == at ? 1 : std::stod(expr.substr(at, e - at));
    c[static_cast<std::size_t>(expr[e + 1] - '0')] += sign * coef;
    at = e + 2;
  }
  return c;
}

// The electrostatic diagonal of a term t of f^M from its U(k) elements: with
// X_k = sum over u of U(k)(t,u)^2 / (2L+1), E0 = M(M-1)/2, E1 = 5X2 + 9X4 + 13X6 +
// 9M(M-1)/14 - 27M/7, E2 = 715X2 - 1170X4 + 455X6, E3 = 55X2 + 36X4 - 91X6.
TEST(TableTextPhysics, ElectrostaticDiagonalsFollowFromUnitTensors) {
  for (int m : {1, 2}) {
    const ParsedText p = parse_text(m);
    std::map<Term, std::array<double, 4>> given;
    for (const std::string& l : p.sections.at("ZE")) {
      ASSERT_EQ(l.substr(4, 4), l.substr(0, 4)) << "only diagonal lines in f1 and f2";
      ASSERT_EQ(l.substr(8, 2), "  ");
      given[parse_label(l.substr(0, 4))] = racah_coefficients(l.substr(10));
    }
    const auto u2 = elements(p, "ZU2"), u4 = elements(p, "ZU4"), u6 = elements(p, "ZU6");
    auto X = [&](const std::map<std::pair<Term, Term>, double>& u, const Term& t) {
      double s = 0;
      for (const auto& [pair, v] : u)
        if (pair.first == t || pair.second == t) s += v * v;
      return s / (2 * t.L + 1);
    };
    for (const Term& t : p.basis) {
      const double x2 = X(u2, t), x4 = X(u4, t), x6 = X(u6, t);
      const std::array<double, 4> expected = {
          m * (m - 1) / 2.0, 5 * x2 + 9 * x4 + 13 * x6 + 9.0 * m * (m - 1) / 14 - 27.0 * m / 7,
          715 * x2 - 1170 * x4 + 455 * x6, 55 * x2 + 36 * x4 - 91 * x6};
      ASSERT_TRUE(given.count(t));
      for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(given[t][k], expected[k], 1e-9) << "f" << m << " E" << k << " of term "
                                                    << t.mult << kLetters[t.L];
    }
  }
}

// The writers of N and 14-N send the same bytes to their channels 19+N.
TEST(TableWriters, HoleTwinsWriteTheSameText) {
  struct Pair {
    void (*writer)();
    int n;
    int m;
  };
  for (const Pair& w : {Pair{WRTF1, 1, 1}, Pair{WRTF13, 13, 1}, Pair{WRTF2, 2, 2}, Pair{WRTF12, 12, 2}}) {
    const int unit = io::kTableFirst - 1 + w.n;
    io::open_text_capture(unit);
    w.writer();
    EXPECT_EQ(io::captured_text(unit), table_text(w.m)) << "writer of f_" << w.n << ".out";
    io::close_channel(unit);
  }
}

}  // namespace
}  // namespace quorvel::tables
