/*
 * Reads and checks coefficient-table texts for f^n, collecting every problem found as a message
 * instead of stopping at the first. read_table checks the layout line by line, finds the seven
 * headers in their fixed order and parses the basis line into terms. It then reads the four matrix
 * sections and the electrostatic section into elements and derives each term's seniority from its
 * E1 coefficient. check_table runs the content checks on that Table in turn: counts, selection
 * rules, trace sum rules, seniority rules and an exact recomputation of the electrostatic
 * coefficients from the U(k) elements. Values stay exact through GMP, and element lookups depend
 * on each section being stored in (bra, ket) order, which read_table checks while reading.
 * check_quasispin compares two Tables that have already been read.
 */
#include "table_checker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <cstring>
#include <sstream>
#include <tuple>

namespace quorvel::tablecheck {
namespace {

// Letters in order of L: a label's second character is looked up here and its position is L, so
// 'S' gives 0, 'P' 1 and 'D' 2.
const char* kLetters = "SPDFGHIKLMNOQ";

// Streams every argument, in order, into one string with a fold expression; the problem messages
// that mix text and numbers are built with it.
template <typename... Items>
std::string say(const Items&... items) {
  std::ostringstream s;
  (s << ... << items);
  return s.str();
}

// a/b in lowest terms (a two-argument mpq_class is not cancelled by GMP).
mpq_class frac(long a, long b) {
  mpq_class q(a, b);
  q.canonicalize();
  return q;
}

// Exact binomial coefficient C(n, k) from GMP; the callers use C(14, n) and C(12, n - 1).
mpz_class binomial(unsigned long n, unsigned long k) {
  mpz_class b;
  mpz_bin_uiui(b.get_mpz_t(), n, k);
  return b;
}

// p raised to |e| and inverted when e is negative, so power(2, -3) is 1/8; integer exponents
// become exact rationals.
mpq_class power(int p, int e) {
  mpz_class x;
  mpz_ui_pow_ui(x.get_mpz_t(), static_cast<unsigned long>(p), static_cast<unsigned long>(std::abs(e)));
  return e >= 0 ? mpq_class(x) : mpq_class(1) / mpq_class(x);
}

// True when c lies from |a - b| to a + b; the parity of the sum is not checked.
bool triangle(int a, int b, int c) { return c <= a + b && c >= std::abs(a - b); }

// Sum of c sqrt(r) over square-free r.
using RootSum = std::map<mpz_class, mpq_class>;

// Multiplies two roots, moves the even part of every prime exponent out of the radical and adds
// weight times the result under the remaining square-free radicand. A zero operand is skipped, so
// it creates no entry.
void add_product(RootSum& sum, const Root& a, const Root& b, const mpq_class& weight) {
  if (a.is_zero() || b.is_zero()) return;
  const Root p = a * b;
  mpq_class c = mpq_class(p.factor) * weight;
  mpz_class r = 1;
  for (int i = 0; i < 12; ++i) {
    const int e = p.exponent[static_cast<std::size_t>(i)];
    // Floor of e/2 for either sign. e = 3 gives 1 with one p left under the root. e = -3 gives -2,
    // so sqrt(p^-3) becomes p^-2 sqrt(p) and the radicand stays an integer.
    const int half = e >= 0 ? e / 2 : -((-e + 1) / 2);
    c *= power(kPrimes[i], half);
    // An odd exponent leaves exactly one factor p under the root.
    if (e - 2 * half) r *= kPrimes[i];
  }
  // Terms with the same radicand combine, so a sum that cancels leaves an entry with coefficient
  // zero rather than no entry.
  sum[r] += c;
}

// Reduces a root sum to one term c sqrt(r), skipping zero coefficients, and gives zero when
// everything cancels. ok is only ever cleared, so the caller sets it true first and one flag can
// collect several calls.
RootTerm single_root(const RootSum& s, bool& ok) {
  RootTerm t;
  for (const auto& [r, c] : s) {
    if (c == 0) continue;
    // A second nonzero radicand means the sum is not a single root.
    if (t.c != 0) ok = false;
    t.c = c;
    t.r = r;
  }
  return t;
}

// Radicands are compared only for nonzero coefficients, so 0 sqrt(5) equals 0 sqrt(1).
bool same(const RootTerm& a, const RootTerm& b) { return a.c == b.c && (a.c == 0 || a.r == b.r); }

// Builds a 4-character label field: a blank, then the label padded with blanks, so "1S" becomes "
// 1S " and "3P2" becomes " 3P2".
std::string label_field(const std::string& label) {
  std::string s = say(' ', label);
  s.resize(4, ' ');
  return s;
}

struct Sizes {
  int terms, states, u2, u4, u6, v11, es, lines, bytes;
};
// Expected sizes for each electron number n, indexed directly by n; row 0 is all zero.
// check_counts compares terms, the five section line counts, the text's line count and its byte
// count against this row.
const Sizes& sizes(int n) {
  static const Sizes table[8] = {{},
                                 {1, 14, 1, 1, 1, 1, 1, 13, 227},
                                 {7, 91, 11, 12, 10, 13, 7, 61, 1879},
                                 {17, 364, 57, 77, 72, 55, 21, 290, 10613},
                                 {47, 1001, 250, 356, 347, 242, 83, 1286, 83713},
                                 {73, 2002, 665, 965, 1005, 734, 181, 3558, 231497},
                                 {119, 3003, 1227, 1823, 1928, 1318, 348, 6652, 432791},
                                 {119, 3432, 732, 1110, 1178, 919, 249, 4196, 273151}};
  return table[n];
}

// The exponent field: -9 .. 9 in digits, 10 .. 16 as A .. G.
std::string exponent_field(int e) {
  // The field is 3 wide and right-aligned: 12 becomes "  C" and -3 becomes " -3".
  if (e >= 10) return std::string("  ") + static_cast<char>('A' + e - 10);
  std::string s = std::to_string(e);
  // A number longer than 3 characters gets no padding and widens the field.
  return std::string(3 - std::min<std::size_t>(3, s.size()), ' ') + s;
}

// Parses a label made of a digit, a letter and an optional running index. The digit is 2S+1 from 1
// to 8, the letter's position in kLetters is L, and the index is 1..9, or A for 10. "4F2" gives
// two_s 3, l 3 and index 2. A bad third character returns false with t already partly filled.
bool term_from_label(const std::string& label, Term& t) {
  if (label.size() < 2 || label.size() > 3 || label[0] < '1' || label[0] > '8') return false;
  const char* at = std::strchr(kLetters, label[1]);
  // strchr also matches the terminating null, so a '\0' second character has to be rejected
  // explicitly.
  if (!at || label[1] == '\0') return false;
  t.label = label;
  t.two_s = label[0] - '1';
  t.l = static_cast<int>(at - kLetters);
  t.index = 0;
  if (label.size() == 3) {
    if (label[2] >= '1' && label[2] <= '9') t.index = label[2] - '0';
    else if (label[2] == 'A') t.index = 10;
    else return false;
  }
  return true;
}

// Checks that the basis is ordered and complete. 2S must fall or stay equal, and for equal 2S, L
// must rise or stay equal. Terms sharing S and L are numbered 1, 2, ... in a row, and a lone term
// has index 0. The (2S+1)(2L+1) states of all terms must total C(14, n).
void check_terms(const Table& t, std::vector<std::string>& problems) {
  const auto& terms = t.terms;
  long states = 0;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    states += (terms[i].two_s + 1) * (2 * terms[i].l + 1);
    if (i == 0) continue;
    const Term& a = terms[i - 1];
    const Term& b = terms[i];
    // A problem is recorded when 2S rises, or L falls at equal 2S, between neighbours.
    if (a.two_s < b.two_s || (a.two_s == b.two_s && a.l > b.l)) problems.push_back("basis order broken at " + b.label);
    const bool same_sl = a.two_s == b.two_s && a.l == b.l;
    if (same_sl && b.index != a.index + 1) problems.push_back("running index out of order at " + b.label);
  }
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const bool before = i > 0 && terms[i - 1].two_s == terms[i].two_s && terms[i - 1].l == terms[i].l;
    const bool after = i + 1 < terms.size() && terms[i + 1].two_s == terms[i].two_s && terms[i + 1].l == terms[i].l;
    // A term has a nonzero index exactly when it shares S and L with a neighbour; a group must
    // start at 1, and the loop above makes the rest consecutive.
    if ((before || after) != (terms[i].index != 0)) problems.push_back("running index of " + terms[i].label);
    if (!before && after && terms[i].index != 1) problems.push_back("first running index of " + terms[i].label);
  }
  // For example, n = 2 needs C(14, 2) = 91 states.
  mpz_class c = binomial(14, static_cast<unsigned long>(t.n));
  if (states != c.get_si()) problems.push_back(say("basis has ", states, " states"));
}

void assign_seniorities(Table& t, std::vector<std::string>& problems);

}  // namespace

// Returns factor squared times every prime raised to its exponent; this is exact, and negative
// exponents give fractions.
mpq_class Root::square() const {
  mpq_class q = mpq_class(factor * factor);
  for (int i = 0; i < 12; ++i) q *= power(kPrimes[i], exponent[static_cast<std::size_t>(i)]);
  return q;
}

double Root::to_double() const { return sign() * std::sqrt(square().get_d()); }

// Exponents add, so a product can carry even exponents that add_product later takes out of the
// root.
Root operator*(const Root& a, const Root& b) {
  Root r;
  r.factor = a.factor * b.factor;
  for (std::size_t i = 0; i < 12; ++i) r.exponent[i] = a.exponent[i] + b.exponent[i];
  return r;
}

// Reads the value of a matrix-element line. From column 9 on come an integer factor and then up to
// 12 exponents in prime order, where A..G mean 10..16. ok is only cleared. Exponent text that is
// not a number goes through atoi unflagged; read_table catches it by re-rendering the value and
// comparing with the line.
Root parse_matrix_value(const std::string& line, bool& ok) {
  Root r;
  // 17 characters are the two 4-character label fields plus the 9-character factor field that
  // render_matrix_line writes.
  if (line.size() < 17) { ok = false; return r; }
  std::istringstream in(line.substr(8));
  std::string token;
  if (!(in >> token)) { ok = false; return r; }
  try {
    // The GMP string constructor throws on text that is not an integer, and any exception marks
    // the line bad.
    r.factor = mpz_class(token);
  } catch (...) {
    ok = false;
    return r;
  }
  for (std::size_t i = 0; i < 12 && (in >> token); ++i) {
    if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'G') r.exponent[i] = 10 + token[0] - 'A';
    else r.exponent[i] = std::atoi(token.c_str());
  }
  // A token beyond the twelfth exponent is an error.
  if (in >> token) ok = false;
  return r;
}

// Parses an electrostatic expression such as "+3(5)E2/7-E3". Each term is a sign, an optional
// numerator, an optional radicand in parentheses, E with an index from 0 to 3 and an optional
// denominator. The first term lands in e[2] with c = 3/7 and r = 5. Both "0" and the empty string
// give all zeros.
std::array<RootTerm, 4> parse_expression(const std::string& x, bool& ok) {
  std::array<RootTerm, 4> e;
  if (x == "0") return e;
  std::size_t i = 0;
  while (i < x.size()) {
    if (x[i] != '+' && x[i] != '-') { ok = false; return e; }
    const int sign = x[i++] == '-' ? -1 : 1;
    std::string c, r, d;
    while (i < x.size() && std::isdigit(static_cast<unsigned char>(x[i]))) c += x[i++];
    if (i < x.size() && x[i] == '(') {
      ++i;
      while (i < x.size() && std::isdigit(static_cast<unsigned char>(x[i]))) r += x[i++];
      if (i >= x.size() || x[i] != ')') { ok = false; return e; }
      ++i;
    }
    if (i + 1 >= x.size() || x[i] != 'E' || x[i + 1] < '0' || x[i + 1] > '3') { ok = false; return e; }
    const auto k = static_cast<std::size_t>(x[i + 1] - '0');
    i += 2;
    if (i < x.size() && x[i] == '/') {
      ++i;
      while (i < x.size() && std::isdigit(static_cast<unsigned char>(x[i]))) d += x[i++];
    }
    // A missing numerator or denominator means 1. The fraction is cancelled so it compares
    // exactly, and an uncancelled one in the text then renders differently and is flagged by
    // read_table.
    mpq_class q(mpz_class(c.empty() ? "1" : c), mpz_class(d.empty() ? "1" : d));
    q.canonicalize();
    // A repeated E index overwrites the earlier term, and the normal-form comparison in read_table
    // then fails.
    e[k].c = sign * q;
    e[k].r = mpz_class(r.empty() ? "1" : r);
  }
  return e;
}

// Rebuilds a matrix-element line in normal form: bra field, ket label field, factor right-aligned
// in 9 columns, then 3-column exponents up to the last nonzero one, with two blanks before each
// group of four. Exponents 1, 0, 2 give "    1  0  2".
std::string render_matrix_line(const std::string& bra_field, const std::string& ket_label, const Root& v) {
  std::string s = bra_field + label_field(ket_label);
  const std::string f = v.factor.get_str();
  s += std::string(9 - std::min<std::size_t>(9, f.size()), ' ') + f;
  // A zero factor ends the line after the factor, whatever the exponents are.
  if (v.is_zero()) return s;
  int last = 0;
  // Trailing zero exponents are dropped, but a nonzero factor with all exponents zero still gets
  // the first exponent written.
  for (int i = 0; i < 12; ++i)
    if (v.exponent[static_cast<std::size_t>(i)] != 0) last = i;
  for (int i = 0; i <= last; ++i) {
    if (i % 4 == 0) s += "  ";
    s += exponent_field(v.exponent[static_cast<std::size_t>(i)]);
  }
  return s;
}

// Writes the normal form that parse_expression reads. Terms run from E0 to E3 and zero
// coefficients are left out. Numerator, radicand and denominator are written only when not 1, and
// an all-zero array becomes "0".
std::string render_expression(const std::array<RootTerm, 4>& e) {
  std::string s;
  for (int k = 0; k < 4; ++k) {
    const RootTerm& t = e[static_cast<std::size_t>(k)];
    if (t.c == 0) continue;
    s += t.c < 0 ? '-' : '+';
    const mpz_class num = abs(t.c.get_num());
    if (num != 1) s += num.get_str();
    if (t.r != 1) s += say('(', t.r.get_str(), ')');
    s += say('E', k);
    if (t.c.get_den() != 1) s += say('/', t.c.get_den().get_str());
  }
  return s.empty() ? "0" : s;
}

// Finds a section element by an unordered pair of term positions. The pair is put in
// upper-triangle order and found by binary search, which needs the section sorted by (bra, ket),
// the order read_table checks. Returns null when no line was written for the pair.
const Root* find_element(const Table& t, int section, int a, int b) {
  const auto& v = t.sections[static_cast<std::size_t>(section)];
  const int lo = std::min(a, b), hi = std::max(a, b);
  auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(lo, hi), [](const Element& e, const std::pair<int, int>& k) {
    return std::make_pair(e.bra, e.ket) < k;
  });
  if (it == v.end() || it->bra != lo || it->ket != hi) return nullptr;
  return &it->value;
}

Table read_table(const std::string& text, int n, std::vector<std::string>& problems) {
  Table t;
  t.n = n;
  // A missing final line end is recorded, but reading goes on.
  if (text.empty() || text.back() != '\n') problems.push_back("text does not end with a line end");
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) t.lines.push_back(line);
  const std::string f = say('f', n);
  const std::vector<std::string> headers = {"ZU2 MATRIX FOR " + f, "ZU4 MATRIX FOR " + f, "ZU6 MATRIX FOR " + f,
                                            "ZV11 MATRIX FOR " + f, "ZBASIS SET", "ZELECTROSTATIC MATRIX FOR " + f, "ZZ"};
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    std::string s = t.lines[i];
    // Each character outside capitals, digits, the blank and the format's signs gives its own
    // message.
    for (char c : s)
      if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
            std::strchr(" +-()/f", c)))
        problems.push_back(say("line ", i + 1, ": character outside the table alphabet"));
    // True only for the line right after the fifth header, the basis line, which is exempt from
    // the 64-character width.
    const bool basis = !at.empty() && at.back() == i - 1 && at.size() == 5;
    // For n of 4 or more, every other line is padded to exactly 64 characters; for smaller n, and
    // always for the basis line, lines carry no trailing blanks.
    if (n >= 4 && !basis && s.size() != 64) problems.push_back(say("line ", i + 1, " is not 64 characters long"));
    if ((n < 4 || basis) && !s.empty() && s.back() == ' ') problems.push_back(say("line ", i + 1, " ends in a blank"));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // The stored line loses its trailing blanks, so parsing and the normal-form comparison see
    // only content.
    t.lines[i] = s;
    if (!s.empty() && s[0] == 'Z') {
      // A line starting with Z must be the next header in the fixed order; it is recorded anyway,
      // so a wrong header shifts the sections that follow.
      if (at.size() >= headers.size() || s != headers[at.size()]) problems.push_back(say("line ", i + 1, ": unexpected header ", s));
      at.push_back(i);
    } else if (s.empty() || s[0] != ' ') {
      // Data lines must begin with a blank, so an empty line is a problem too.
      problems.push_back(say("line ", i + 1, " neither header nor data"));
    }
  }
  // Without all seven headers and "ZZ" as the last line, no basis is read and the Table has no
  // terms, which makes check_table stop.
  if (at.size() != headers.size() || at.back() + 1 != t.lines.size()) {
    problems.push_back("headers missing or \"ZZ\" not last");
    return t;
  }
  // The basis section must hold exactly one line between its header and the electrostatic header.
  if (at[5] != at[4] + 2) problems.push_back("basis section is not one line");
  const std::string& basis = t.lines[at[4] + 1];
  std::map<std::string, int> position;
  // Fields are a blank plus the label, 4 characters each, and the last one may be shorter after
  // blank stripping. A bad label is reported and skipped, shifting later positions down. A
  // duplicate label maps to its last position.
  for (std::size_t p = 0; p < basis.size(); p += 4) {
    std::string field = basis.substr(p, 4);
    if (field[0] != ' ') problems.push_back("basis field without its leading blank");
    std::string label = field.substr(1);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    Term term;
    if (!term_from_label(label, term)) { problems.push_back("bad label in the basis line: " + field); continue; }
    position[label] = static_cast<int>(t.terms.size());
    t.terms.push_back(term);
  }
  if (basis.size() + 1 != 4 * t.terms.size()) problems.push_back("basis line length is not 4T - 1");
  check_terms(t, problems);
  // Reads the 4-character label field at col. It returns false for an all-blank field, which
  // continues a run. Otherwise it returns true, with pos set to the term's position, or to -1 with
  // a message for an unknown label.
  auto label_at = [&](const std::string& s, std::size_t col, int& pos) {
    std::string field = s.substr(col, 4);
    if (field == "    ") return false;
    std::string label = field.substr(1);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    auto it = position.find(label);
    if (field[0] != ' ' || it == position.end()) { problems.push_back("unknown label " + field); pos = -1; return true; }
    pos = it->second;
    return true;
  };
  // Matrix sections and the electrostatic section: runs in basis order, upper triangle.
  for (std::size_t sec = 0; sec < 5; ++sec) {
    // Sections 0 to 3 are the lines between consecutive matrix headers; index 4 is the
    // electrostatic section, from its header to "ZZ", which skips the basis section.
    const std::size_t first = sec < 4 ? at[sec] + 1 : at[5] + 1, last = sec < 4 ? at[sec + 1] : at[6];
    // bra holds the current run's term across continuation lines, and prev_ket resets with every
    // new bra.
    int bra = -1, prev_ket = -1;
    for (std::size_t i = first; i < last; ++i) {
      const std::string& s = t.lines[i];
      const int record = static_cast<int>(i + 1);
      if (s.size() < 9) { problems.push_back(say("line ", record, " too short")); continue; }
      int b = -1, k = -1;
      // A label in the first field opens a new run, and runs must come in strictly increasing term
      // order.
      if (label_at(s, 0, b)) {
        if (b <= bra && b >= 0) problems.push_back(say("line ", record, ": runs out of basis order"));
        bra = b;
        prev_ket = -1;
      } else if (i == first) {
        problems.push_back(say("line ", record, ": first line of a section without its bra"));
      }
      // A line without a known ket or an open run is skipped, so no element is stored for it.
      if (!label_at(s, 4, k) || k < 0 || bra < 0) { problems.push_back(say("line ", record, ": no ket")); continue; }
      // A ket is at least its bra (upper triangle) and kets rise strictly within a run, which
      // keeps each section sorted for find_element.
      if (k < bra || k <= prev_ket) problems.push_back(say("line ", record, ": ket out of order"));
      if (b < 0 && i > first && k == prev_ket) problems.push_back(say("line ", record, ": pair written twice"));
      prev_ket = k;
      bool ok = true;
      if (sec < 4) {
        // The element is stored even when the line fails the normal-form test, so later checks
        // still see its value.
        Element e{bra, k, parse_matrix_value(s, ok), record};
        // Re-rendering the parsed value with the line's own bra field and comparing whole lines
        // catches any spacing, sign or digit form that parsing alone would accept.
        if (!ok || render_matrix_line(s.substr(0, 4), t.terms[static_cast<std::size_t>(k)].label, e.value) != s)
          problems.push_back(say("line ", record, ": not in the normal form of a matrix-element line"));
        if (s.size() > 59) problems.push_back(say("line ", record, ": content beyond column 59"));
        t.sections[sec].push_back(e);
      } else {
        // Columns 9 and 10 must be blank, and the expression must start in column 11 with no
        // leading blank.
        if (s.substr(8, 2) != "  " || s.size() < 11 || s[10] == ' ')
          problems.push_back(say("line ", record, ": expression not in column 11"));
        const std::string x = s.size() > 10 ? s.substr(10) : "";
        Electrostatic e{bra, k, parse_expression(x, ok), record};
        if (!ok || render_expression(e.e) != x) problems.push_back(say("line ", record, ": expression not in normal form"));
        t.electrostatic.push_back(e);
      }
    }
  }
  // Seniorities come from the electrostatic diagonal, so they can be set only once the whole table
  // is read; the seniority and quasispin checks depend on them.
  assign_seniorities(t, problems);
  return t;
}

namespace {

// Every term has a run in the section, and the run opens with the term's diagonal.
template <typename Line>
void check_runs_open_on_diagonal(const std::vector<Line>& lines, const Table& t, const char* section,
                                 std::vector<std::string>& problems) {
  // Works for any line type with bra and ket, here Element and Electrostatic. Each new bra must
  // open with its diagonal line, and the bras must cover every term; with runs in increasing
  // order, that means one run per term.
  std::set<int> rows;
  int previous_bra = -1;
  for (const auto& e : lines) {
    if (e.bra != previous_bra && e.ket != e.bra)
      problems.push_back(say(section, " run of ", t.terms[static_cast<std::size_t>(e.bra)].label, " does not open with its diagonal"));
    rows.insert(e.bra);
    previous_bra = e.bra;
  }
  if (rows.size() != t.terms.size()) problems.push_back(say("a term without its ", section, " run"));
}

void check_sections(const Table& t, std::vector<std::string>& problems) {
  const auto& terms = t.terms;
  for (std::size_t s = 0; s < 3; ++s) {
    const int k = 2 * static_cast<int>(s) + 2;
    for (const auto& e : t.sections[s]) {
      const Term& a = terms[static_cast<std::size_t>(e.bra)];
      const Term& b = terms[static_cast<std::size_t>(e.ket)];
      // A U(k) line needs equal S, L and L' within the triangle of k, and a nonzero value, since
      // zeros are not written. For example, k = 6 joins L = 3 only to L' from 3 to 9.
      if (a.two_s != b.two_s || !triangle(a.l, b.l, k) || e.value.is_zero())
        problems.push_back(say("U(", k, ") line ", e.record, " breaks the selection rules"));
    }
  }
  check_runs_open_on_diagonal(t.sections[3], t, "V(11)", problems);
  for (const auto& e : t.sections[3]) {
    const Term& a = terms[static_cast<std::size_t>(e.bra)];
    const Term& b = terms[static_cast<std::size_t>(e.ket)];
    if (e.bra == e.ket) continue;
    // Off the diagonal, V(11) changes 2S by at most 2 and L by at most 1 under the triangle rule,
    // never joins two singlets, and has a nonzero value.
    if (std::abs(a.two_s - b.two_s) > 2 || !triangle(a.l, b.l, 1) || a.two_s + b.two_s == 0 || e.value.is_zero())
      problems.push_back(say("V(11) line ", e.record, " breaks the selection rules"));
  }
  check_runs_open_on_diagonal(t.electrostatic, t, "electrostatic", problems);
  // Equals n(n-1)/2, for example 3 for n = 3; every diagonal E0 must equal it with radicand 1.
  const mpq_class e0 = frac(t.n * (t.n - 1), 2);
  for (const auto& e : t.electrostatic) {
    const Term& a = terms[static_cast<std::size_t>(e.bra)];
    const Term& b = terms[static_cast<std::size_t>(e.ket)];
    if (e.bra == e.ket) {
      if (e.e[0].c != e0 || e.e[0].r != 1) problems.push_back(say("E0 of ", a.label));
    } else {
      if (a.two_s != b.two_s || a.l != b.l) problems.push_back(say("electrostatic line ", e.record, " joins different S or L"));
      // Off the diagonal, only E2 and E3 may appear, and at least one of them must be nonzero.
      if (e.e[0].c != 0 || e.e[1].c != 0) problems.push_back(say("E0 or E1 off the diagonal at line ", e.record));
      if (e.e[2].c == 0 && e.e[3].c == 0) problems.push_back(say("zero electrostatic line ", e.record));
    }
  }
}

// Counts of terms, of lines in each of the five sections, of text lines and of text bytes must
// equal the row of sizes for n.
void check_counts(const Table& t, const std::string& text, std::vector<std::string>& problems) {
  const Sizes& z = sizes(t.n);
  const int got[] = {static_cast<int>(t.terms.size()), static_cast<int>(t.sections[0].size()),
                     static_cast<int>(t.sections[1].size()), static_cast<int>(t.sections[2].size()),
                     static_cast<int>(t.sections[3].size()), static_cast<int>(t.electrostatic.size()),
                     static_cast<int>(t.lines.size()), static_cast<int>(text.size())};
  const int want[] = {z.terms, z.u2, z.u4, z.u6, z.v11, z.es, z.lines, z.bytes};
  const char* what[] = {"terms", "U(2) lines", "U(4) lines", "U(6) lines", "V(11) lines", "electrostatic lines", "lines", "bytes"};
  for (int i = 0; i < 8; ++i)
    if (got[i] != want[i]) problems.push_back(say(what[i], ": ", got[i], " instead of ", want[i]));
}

// Sum over the lines of (2S+1) x value^2 (U(k)) or value^2 (V(11)), off-diagonal lines twice:
// 2 C(12, n-1) and 3/2 C(12, n-1), the one-electron values 1 and 3/2 times the number of
// states of the other n - 1 electrons.
void check_sum_rules(const Table& t, std::vector<std::string>& problems) {
  // C(12, n - 1); for n = 1 it is 1, so each U(k) sum must be 2 and the V(11) sum 3/2.
  const mpq_class base = mpq_class(binomial(12, static_cast<unsigned long>(t.n - 1)));
  for (std::size_t s = 0; s < 4; ++s) {
    mpq_class sum = 0;
    for (const auto& e : t.sections[s]) {
      mpq_class w = s < 3 ? mpq_class(t.terms[static_cast<std::size_t>(e.bra)].two_s + 1) : mpq_class(1);
      // Off-diagonal lines count twice because only the upper triangle is written. The weight is
      // 2S+1 of the bra, which equals the ket's for U(k).
      sum += (e.bra == e.ket ? 1 : 2) * w * e.value.square();
    }
    const mpq_class want = s < 3 ? mpq_class(2 * base) : mpq_class(3 * base / 2);
    if (sum != want) problems.push_back(say("trace sum rule of section ", s + 1, ": ", sum.get_str(), " instead of ", want.get_str()));
  }
}

// E1 on the diagonal is 9(n-v)/2 + v(v+2)/4 - S(S+1) for exactly one seniority v.
void assign_seniorities(Table& t, std::vector<std::string>& problems) {
  for (const auto& e : t.electrostatic) {
    if (e.bra != e.ket) continue;
    Term& term = t.terms[static_cast<std::size_t>(e.bra)];
    int found = -1, count = 0;
    // Candidate seniorities have the parity of n, run from 0 or 1 up to n, and must be at least
    // 2S.
    for (int v = t.n % 2; v <= t.n; v += 2) {
      if (v < term.two_s) continue;
      // Example: for n = 2 and 3P (2S = 2), v = 0 is skipped and v = 2 gives 0 + 2 - 2 = 0, so E1
      // must be 0 with radicand 1.
      const mpq_class e1 = frac(9 * (t.n - v), 2) + frac(v * (v + 2), 4) - frac(term.two_s * (term.two_s + 2), 4);
      if (e1 == e.e[1].c && e.e[1].r == 1) found = v, ++count;
    }
    // With no match, the seniority stays -1; with several matches, the last one is kept and the
    // term is reported.
    if (count != 1) problems.push_back("no seniority fits the E1 coefficient of " + term.label);
    term.seniority = found;
  }
  // Within a group of equal S and L, seniorities must not fall.
  for (std::size_t i = 1; i < t.terms.size(); ++i) {
    const Term& a = t.terms[i - 1];
    const Term& b = t.terms[i];
    if (a.two_s == b.two_s && a.l == b.l && a.seniority > b.seniority)
      problems.push_back("seniorities out of order at " + b.label);
  }
}

// Quasispin selection: U(k) and V(11) join seniorities that differ by at most 2, E2 only equal
// seniorities, E3 seniorities that differ by at most 4.
void check_seniority_rules(const Table& t, std::vector<std::string>& problems) {
  // A term left at seniority -1 still enters the differences as -1.
  auto v = [&](int i) { return t.terms[static_cast<std::size_t>(i)].seniority; };
  for (std::size_t s = 0; s < 4; ++s)
    for (const auto& e : t.sections[s])
      if (std::abs(v(e.bra) - v(e.ket)) > 2) problems.push_back(say("line ", e.record, " joins seniorities 4 or more apart"));
  for (const auto& e : t.electrostatic) {
    if (e.bra == e.ket) continue;
    if (e.e[2].c != 0 && v(e.bra) != v(e.ket)) problems.push_back(say("E2 between seniorities at line ", e.record));
    if (e.e[3].c != 0 && std::abs(v(e.bra) - v(e.ket)) > 4) problems.push_back(say("E3 across 6 seniorities at line ", e.record));
  }
}

// Electrostatic matrix from the U(k): X_k(t,t') = (2L+1)^-1 sum_u <t||U(k)||u><t'||U(k)||u>;
// E1 = 5X2 + 9X4 + 13X6 (+ 9n(n-1)/14 - 27n/7 on the diagonal), E2 = 715X2 - 1170X4 + 455X6,
// E3 = 55X2 + 36X4 - 91X6, E0 = n(n-1)/2 on the diagonal.
void check_electrostatic(const Table& t, std::vector<std::string>& problems) {
  // Maps each written line by its (bra, ket) so every computed pair can be looked up.
  std::map<std::pair<int, int>, const Electrostatic*> written;
  for (const auto& e : t.electrostatic) written[{e.bra, e.ket}] = &e;
  static const int w1[3] = {5, 9, 13}, w2[3] = {715, -1170, 455}, w3[3] = {55, 36, -91};
  const auto nt = static_cast<int>(t.terms.size());
  mpq_class trace2 = 0, trace3 = 0, trace0 = 0;
  for (int a = 0; a < nt; ++a)
    for (int b = a; b < nt; ++b) {
      const Term& ta = t.terms[static_cast<std::size_t>(a)];
      const Term& tb = t.terms[static_cast<std::size_t>(b)];
      // Only pairs a ≤ b with equal S and L are computed, since no other pair may have a line.
      if (ta.two_s != tb.two_s || ta.l != tb.l) continue;
      RootSum e1, e2, e3;
      for (int s = 0; s < 3; ++s)
        for (int u = 0; u < nt; ++u) {
          // find_element accepts either order, so u runs over all terms. Pairs lacking a written
          // element add nothing, because only nonzero elements are written.
          const Root* x = find_element(t, s, a, u);
          const Root* y = find_element(t, s, b, u);
          if (!x || !y) continue;
          // The 1/(2L+1) factor uses L of a, which equals L of b here.
          const mpq_class inv = frac(1, 2 * ta.l + 1);
          add_product(e1, *x, *y, w1[s] * inv);
          add_product(e2, *x, *y, w2[s] * inv);
          add_product(e3, *x, *y, w3[s] * inv);
        }
      std::array<RootTerm, 4> want;
      bool ok = true;
      // Each of E1, E2 and E3 must collapse to one root term; otherwise the pair is reported and
      // not compared.
      want[1] = single_root(e1, ok);
      want[2] = single_root(e2, ok);
      want[3] = single_root(e3, ok);
      if (a == b) {
        want[0].c = frac(t.n * (t.n - 1), 2);
        // The diagonal E1 gets the constant 9n(n-1)/14 - 27n/7, which can only be added to a
        // rational X part, hence the radicand check below. For n = 2 the constant is 9/7 - 54/7 =
        // -45/7.
        const mpq_class c = want[1].c + frac(9 * t.n * (t.n - 1), 14) - frac(27 * t.n, 7);
        if (want[1].c != 0 && want[1].r != 1) ok = false;
        want[1].c = c;
        want[1].r = 1;
      }
      if (!ok) { problems.push_back("electrostatic coefficient with two roots for " + ta.label + "-" + tb.label); continue; }
      auto it = written.find({a, b});
      const bool zero = std::all_of(want.begin(), want.end(), [](const RootTerm& r) { return r.c == 0; });
      if (it == written.end()) {
        // A missing line is a problem only when the computed coefficients are not all zero, or on
        // the diagonal, where every term needs its line.
        if (!zero || a == b) problems.push_back("electrostatic line missing for " + ta.label + "-" + tb.label);
        continue;
      }
      for (std::size_t k = 0; k < 4; ++k)
        if (!same(want[k], it->second->e[k]))
          problems.push_back(say("electrostatic line ", it->second->record, " differs from the U(k) identity in E", k));
      if (a == b) {
        // Diagonal coefficients are weighted by the term's (2S+1)(2L+1) states.
        const mpq_class states((ta.two_s + 1) * (2 * ta.l + 1));
        trace0 += states * want[0].c;
        trace2 += states * want[2].c;
        trace3 += states * want[3].c;
      }
    }
  // The E2 and E3 traces over all states must vanish, and the E0 trace must be C(14, n) states
  // times n(n-1)/2.
  if (trace2 != 0 || trace3 != 0) problems.push_back("weighted traces of E2 or E3 are not zero");
  if (trace0 != mpq_class(binomial(14, static_cast<unsigned long>(t.n))) * frac(t.n * (t.n - 1), 2))
    problems.push_back("weighted trace of E0");
}

}  // namespace

// Layout problems from read_table come first in the returned list, followed by those of the
// content checks in the order they run.
std::vector<std::string> check_table(const std::string& text, int n) {
  std::vector<std::string> problems;
  Table t = read_table(text, n, problems);
  // No terms means the headers or the basis could not be read, and the content checks would have
  // nothing to work on.
  if (t.terms.empty()) return problems;
  check_counts(t, text, problems);
  check_sections(t, problems);
  check_sum_rules(t, problems);
  check_seniority_rules(t, problems);
  check_electrostatic(t, problems);
  return problems;
}

// Pairs each term of high with a term of low and compares the four matrix sections element by
// element; both tables need the seniorities set by read_table.
std::vector<std::string> check_quasispin(const Table& high, const Table& low) {
  std::vector<std::string> problems;
  // Partner: equal 2S+1, L and seniority, and the same rank among such terms.
  auto rank_key = [](const Table& t, std::size_t i) {
    // The rank counts earlier terms with the same 2S, L and seniority, so the k-th such term of
    // one table pairs with the k-th of the other.
    int rank = 0;
    for (std::size_t j = 0; j < i; ++j)
      if (t.terms[j].two_s == t.terms[i].two_s && t.terms[j].l == t.terms[i].l && t.terms[j].seniority == t.terms[i].seniority) ++rank;
    return std::make_tuple(t.terms[i].two_s, t.terms[i].l, t.terms[i].seniority, rank);
  };
  std::map<std::tuple<int, int, int, int>, int> low_of;
  // The rank makes keys unique within a table, so each low term has exactly one entry.
  for (std::size_t i = 0; i < low.terms.size(); ++i) low_of[rank_key(low, i)] = static_cast<int>(i);
  std::vector<int> partner(high.terms.size(), -1);
  // A high term without a partner is an error only when its seniority can occur with low.n
  // electrons.
  for (std::size_t i = 0; i < high.terms.size(); ++i) {
    auto it = low_of.find(rank_key(high, i));
    if (it != low_of.end()) partner[i] = it->second;
    else if (high.terms[i].seniority <= low.n) problems.push_back("no partner for " + high.terms[i].label);
  }
  for (std::size_t s = 0; s < 4; ++s)
    for (std::size_t a = 0; a < high.terms.size(); ++a)
      for (std::size_t b = a; b < high.terms.size(); ++b) {
        const int pa = partner[a], pb = partner[b];
        // Pairs whose terms lack partners are skipped.
        if (pa < 0 || pb < 0) continue;
        const Root* h = find_element(high, static_cast<int>(s), static_cast<int>(a), static_cast<int>(b));
        // Partners must keep the order a ≤ b, so the low element is the matching upper-triangle
        // entry with the same phase.
        if (pa > pb) { problems.push_back("partners in another order: " + high.terms[a].label + "-" + high.terms[b].label); continue; }
        const Root* l = find_element(low, static_cast<int>(s), pa, pb);
        const int va = high.terms[a].seniority, vb = high.terms[b].seniority;
        // 2M = N - 7, which is negative for N below 7 and zero for N = 7.
        const int mh = high.n - 7, ml = low.n - 7;  // 2M
        mpq_class ratio2;
        bool positive = true;
        if (va == vb) {
          // For equal seniorities the ratio squared is (Mn/Mm)^2, and the sign is kept when both M
          // have the same sign. For high 5 and low 3, mh = -2 and ml = -4 give 1/4 with the sign
          // kept.
          ratio2 = frac(mh * mh, ml * ml);
          positive = mh * ml > 0;
        } else if (std::abs(va - vb) == 2) {
          const int q = 7 - std::min(va, vb);  // 2Q
          // For seniorities v and v + 2, 2Q comes from the smaller one. For high 5, low 3, v = 1
          // and 3, q = 6 gives (36 - 4)/(36 - 16) = 8/5.
          ratio2 = frac(q * q - mh * mh, q * q - ml * ml);
        } else {
          // Seniorities further apart are not compared.
          continue;
        }
        // A missing element counts as zero.
        const bool hz = !h || h->is_zero(), lz = !l || l->is_zero();
        // A zero ratio, as for equal seniorities when high.n is 7, requires the high element to
        // vanish.
        if (ratio2 == 0) {
          if (!hz) problems.push_back("quasispin zero broken for " + high.terms[a].label + "-" + high.terms[b].label);
          continue;
        }
        if (hz != lz) {
          problems.push_back(say("quasispin partner zero on one side: ", high.terms[a].label, "-", high.terms[b].label, " section ", s + 1));
          continue;
        }
        if (hz) continue;
        // The test is exact: the squares must stand in the ratio, and the signs must agree or
        // differ as positive requires.
        if (h->square() != ratio2 * l->square() || (h->sign() == l->sign()) != positive)
          problems.push_back(say("quasispin ratio broken: ", high.terms[a].label, "-", high.terms[b].label, " section ", s + 1));
      }
  return problems;
}

}  // namespace quorvel::tablecheck
