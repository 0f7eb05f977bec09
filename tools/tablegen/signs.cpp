/*
 * Fixes the free signs of the term states by solving a linear system over GF(2). Each term of
 * seniority n in f^n gets one sign variable, which its quasispin images in higher configurations
 * share, and an element changes sign exactly when the signs of its two terms differ. The fixed
 * states of f0 to f2, the quoted records and elements, and the phases that must agree across
 * configurations all become equations. A System keeps these equations in reduced echelon form as
 * they arrive. Its particular solution and null-space basis are then searched for the choices that
 * reproduce the stated sign counts. The first such choice is applied to the tables, and every
 * other match must give the same texts.
 */
#include "signs.hpp"

#include "planes.hpp"
#include "records.hpp"

#include <cstdint>
#include <map>
#include <sstream>
#include <array>
#include <tuple>

namespace quorvel::tablegen {
namespace {

// The data directory comes from the macro QUORVEL_TABLEGEN_DATA_DIR, which the build must define.
std::string data_path(const std::string& name) { return std::string(QUORVEL_TABLEGEN_DATA_DIR) + "/" + name; }

// A set of sign variables over GF(2).
class Bits {
 public:
  // Bit i is variable i, and n is rounded up to whole 64-bit words, so n = 65 takes two words.
  // Vectors combined by ^= must have been built with the same n.
  explicit Bits(std::size_t n = 0) : w_((n + 63) / 64, 0) {}
  void flip(std::size_t i) { w_[i / 64] ^= std::uint64_t{1} << (i % 64); }
  bool test(std::size_t i) const { return w_[i / 64] >> (i % 64) & 1u; }
  Bits& operator^=(const Bits& o) {
    for (std::size_t i = 0; i < w_.size(); ++i) w_[i] ^= o.w_[i];
    return *this;
  }
  // Index of the lowest set bit, or -1 for the zero vector; System uses it as the pivot of a new
  // row.
  long lowest() const {
    for (std::size_t i = 0; i < w_.size(); ++i)
      if (w_[i]) return static_cast<long>(i * 64 + static_cast<std::size_t>(__builtin_ctzll(w_[i])));
    return -1;
  }

 private:
  std::vector<std::uint64_t> w_;
};

// One equation: the XOR of the variables in vars equals rhs. The text in why names the source of
// the equation and appears in the error raised on a contradiction.
struct Equation {
  Bits vars;
  bool rhs = false;
  std::string why;
};

// Reduced row echelon form over GF(2), built one equation at a time.
class System {
 public:
  explicit System(std::size_t nvars) : nvars_(nvars) {}
  // Every existing pivot is first eliminated from e; because each pivot column appears only in its
  // own row, one pass is enough. If nothing remains, the equation is redundant when rhs is 0 and a
  // contradiction otherwise. If something remains, its lowest variable becomes a new pivot and is
  // cleared from all older rows, so the reduced form holds again.
  void add(Equation e) {
    for (const auto& p : rows_)
      if (e.vars.test(static_cast<std::size_t>(p.first))) e.vars ^= p.second.vars, e.rhs ^= p.second.rhs;
    const long piv = e.vars.lowest();
    if (piv < 0) {
      if (e.rhs) throw GeneratorError("sign constraints contradict each other at " + e.why);
      return;
    }
    for (auto& p : rows_)
      if (p.second.vars.test(static_cast<std::size_t>(piv))) p.second.vars ^= e.vars, p.second.rhs ^= e.rhs;
    rows_.emplace_back(piv, std::move(e));
  }
  // A particular solution (free variables 0) and a basis of the null space.
  std::pair<std::vector<bool>, std::vector<std::vector<bool>>> solve() const {
    // Each row reads pivot + (its free variables) = rhs, so setting every free variable to 0 gives
    // x[pivot] = rhs. For a free f, the basis vector sets f and every pivot whose row contains f.
    // Example: rows x0 + x2 = 1 and x1 + x2 = 0 give x = (1,0,0) and the null vector (1,1,1).
    std::vector<bool> pivot(nvars_, false), x(nvars_, false);
    for (const auto& p : rows_) pivot[static_cast<std::size_t>(p.first)] = true, x[static_cast<std::size_t>(p.first)] = p.second.rhs;
    std::vector<std::vector<bool>> null;
    for (std::size_t f = 0; f < nvars_; ++f) {
      if (pivot[f]) continue;
      std::vector<bool> z(nvars_, false);
      z[f] = true;
      for (const auto& p : rows_)
        if (p.second.vars.test(f)) z[static_cast<std::size_t>(p.first)] = true;
      null.push_back(z);
    }
    return {x, null};
  }

 private:
  std::size_t nvars_;
  std::vector<std::pair<long, Equation>> rows_;
};

// Sign variable of every term: the term of seniority n in f^n that it is the image of.
struct Variables {
  // of[n][i] is the variable index of term i of f^n; terms that are images of the same origin
  // share one index.
  std::vector<std::vector<std::size_t>> of;  // of[n][i]
  std::size_t count = 0;
  // One entry per variable, in creation order: the configuration n and the term index i where the
  // term has seniority n.
  std::vector<std::pair<int, int>> origin;  // (n, i) of each variable
};

// A term whose seniority equals n starts a new variable; any other term reuses the variable of its
// partner in f^(n-2). That partner must already be numbered, so configurations are walked in
// increasing n.
Variables make_variables(const std::vector<Tables>& tables) {
  Variables v;
  v.of.resize(tables.size());
  for (std::size_t n = 0; n < tables.size(); ++n)
    for (std::size_t i = 0; i < tables[n].terms.size(); ++i) {
      const Term& t = tables[n].terms[i];
      if (t.v == static_cast<int>(n)) {
        v.of[n].push_back(v.count++);
        v.origin.push_back({static_cast<int>(n), static_cast<int>(i)});
      } else {
        v.of[n].push_back(v.of[n - 2][static_cast<std::size_t>(t.partner)]);
      }
    }
  return v;
}

// Builds x_a + x_b = flip: the element between terms a and b of f^n changes sign exactly when the
// two signs differ. When a and b share a variable, the two flips cancel and leave 0 = flip.
Equation pair_equation(const Variables& v, int n, int a, int b, bool flip, const std::string& why) {
  Equation e;
  e.vars = Bits(v.count);
  e.vars.flip(v.of[static_cast<std::size_t>(n)][static_cast<std::size_t>(a)]);
  e.vars.flip(v.of[static_cast<std::size_t>(n)][static_cast<std::size_t>(b)]);
  e.rhs = flip;
  e.why = why;
  return e;
}

// Sign of the Ek term of an electrostatic expression, 0 when it has none.
int expression_sign(const std::string& expression, int k) {
  // The sign is the nearest '+' or '-' at or before the tag, and coefficient_term writes one in
  // front of every coefficient. Example: in "+3E1-2(5)E2/7" the E2 tag is preceded by '-', which
  // gives -1.
  const std::string tag = concat('E', k);
  const auto at = expression.find(tag);
  if (at == std::string::npos) return 0;
  const auto sign = expression.find_last_of("+-", at);
  return expression[sign] == '-' ? -1 : 1;
}

int root_sum_sign(const RootSum& r) {
  // A coefficient with more than one radicand throws, so only single-root coefficients get a sign.
  if (r.is_zero()) return 0;
  if (r.terms().size() != 1) throw GeneratorError("coefficient with two roots");
  return sgn(r.terms().begin()->second);
}

// The sign of a quoted off-diagonal element relates the signs of its two terms.
void add_quoted_equation(System& sys, const Variables& v, const Tables& t, int section, int bra, int ket,
                         const std::string& text, const std::string& why) {
  // A diagonal element involves one term twice, so its sign never depends on the choice and gives
  // no equation.
  if (bra == ket) return;
  // Sections 0 to 2 are U2, U4 and U6, section 3 is V11, and section 4 is the electrostatic
  // section. An element missing from the table, or quoted with the value zero, throws.
  if (section < 4) {
    const ElementMap& m = section == 3 ? t.v11 : t.u[section];
    auto it = m.find({bra, ket});
    const int wanted = matrix_line_value(text).sign;
    if (it == m.end() || wanted == 0) throw GeneratorError("quoted element zero on one side only at " + why);
    // rhs is 1 when the quoted sign differs from the computed one; the two term signs must then
    // differ.
    sys.add(pair_equation(v, t.n, bra, ket, wanted != it->second.sign, why));
    return;
  }
  auto it = t.electrostatic.find({bra, ket});
  if (it == t.electrostatic.end()) throw GeneratorError("quoted electrostatic element is zero at " + why);
  // The first 8 columns hold the bra and ket label fields written by table_text, and the
  // expression starts at the first non-blank character after them.
  const std::string expression = text.substr(text.find_first_not_of(' ', 8));
  // Only the E2 and E3 coefficients are compared. Each one present on both sides gives its own
  // equation, and one present on a single side throws.
  for (int k = 2; k <= 3; ++k) {
    const int wanted = expression_sign(expression, k), have = root_sum_sign(it->second[static_cast<std::size_t>(k)]);
    if (wanted == 0 && have == 0) continue;
    if (wanted == 0 || have == 0) throw GeneratorError("electrostatic term missing at " + why);
    sys.add(pair_equation(v, t.n, bra, ket, wanted != have, why));
  }
}

// Returns the position of the first term with this label; an unknown label throws.
int term_index(const Tables& t, const std::string& label) {
  for (std::size_t i = 0; i < t.terms.size(); ++i)
    if (t.terms[i].label == label) return static_cast<int>(i);
  throw GeneratorError(concat("f", t.n, " has no term ", label));
}

// The quoted records (by record number) and elements (by bra and ket).
void add_record_equations(System& sys, const Variables& v, const std::vector<Tables>& tables) {
  // Record numbers count the lines of the text from 1, in the order that record_layout gives.
  // Header and basis records give no equation.
  for (const auto& q : read_quoted_records(data_path("quoted_records.txt"))) {
    if (q.n < 1 || q.n > 7) throw GeneratorError(concat("quoted record of f", q.n));
    const Tables& t = tables[static_cast<std::size_t>(q.n)];
    const auto layout = record_layout(t);
    if (q.record < 1 || q.record > static_cast<int>(layout.size()))
      throw GeneratorError(concat("quoted record beyond the text of f", q.n));
    const RecordRef& r = layout[static_cast<std::size_t>(q.record - 1)];
    const std::string why = concat("f", q.n, " record ", q.record);
    if (r.kind == RecordRef::Matrix) add_quoted_equation(sys, v, t, r.section, r.bra, r.ket, q.text, why);
    if (r.kind == RecordRef::Electrostatic) add_quoted_equation(sys, v, t, 4, r.bra, r.ket, q.text, why);
  }
  static const std::map<std::string, int> sections = {{"U2", 0}, {"U4", 1}, {"U6", 2}, {"V11", 3}, {"E", 4}};
  for (const auto& q : read_quoted_elements(data_path("quoted_elements.txt"))) {
    // tables.at and sections.at throw on a configuration or a section name outside the tables.
    const Tables& t = tables.at(static_cast<std::size_t>(q.n));
    add_quoted_equation(sys, v, t, sections.at(q.section), term_index(t, q.bra), term_index(t, q.ket), q.text,
                        concat("f", q.n, " ", q.section, " ", q.bra, "-", q.ket));
  }
}

// The SO(7) > G2 phases: <a||U(5)||b> for a, b of one W and one U, and <a||U(3)||b> for a, b
// of one W, have one sign for given (W, U, L, rank) labels in every configuration and spin.
void add_universal_equations(System& sys, const Variables& v, const std::vector<Tables>& tables) {
  using Key = std::tuple<int, int, int, int, int, int, int, int, int, int>;
  // Stores the first pair seen for each key: its configuration, its term indices and whether its
  // element was negative. Every later pair with the same key is tied to this one.
  std::map<Key, std::tuple<int, int, int, bool>> first;  // (n, a, b, negative)
  for (std::size_t n = 1; n < tables.size(); ++n) {
    const auto& terms = tables[n].terms;
    for (std::size_t a = 0; a < terms.size(); ++a)
      for (std::size_t b = a + 1; b < terms.size(); ++b) {
        const Term& ta = terms[a];
        const Term& tb = terms[b];
        // Only pairs with equal 2S+1 and equal W are compared, and U(5) also needs equal U.
        if (ta.two_s != tb.two_s || ta.w != tb.w) continue;
        for (int k : {3, 5}) {
          if (k == 5 && !(ta.u == tb.u)) continue;
          const SignedRoot e = section_element(k == 3 ? "U3" : "U5", ta, tb);
          if (e.is_zero()) continue;
          // The key packs W and each U into decimal digits and also holds k and both L and rank
          // values. Spin and n are left out, so pairs from different configurations and spins meet
          // under one key. The last two fields are always 0.
          const Key key{k, ta.w[0] * 100 + ta.w[1] * 10 + ta.w[2], ta.u.u1 * 10 + ta.u.u2, ta.l, ta.rank,
                        tb.u.u1 * 10 + tb.u.u2, tb.l, tb.rank, 0, 0};
          const bool negative = e.sign < 0;
          auto [it, fresh] = first.try_emplace(key, static_cast<int>(n), static_cast<int>(a), static_cast<int>(b), negative);
          if (fresh) continue;
          const auto& [n0, a0, b0, neg0] = it->second;
          // Requires the two elements to agree after the flips. An odd number of flips among the
          // four terms is needed exactly when their computed signs differ.
          Equation eq = pair_equation(v, static_cast<int>(n), static_cast<int>(a), static_cast<int>(b), negative != neg0,
                                      concat("U(", k, ") phase of ", ta.label, "-", tb.label, " in f", n));
          eq.vars.flip(v.of[static_cast<std::size_t>(n0)][static_cast<std::size_t>(a0)]);
          eq.vars.flip(v.of[static_cast<std::size_t>(n0)][static_cast<std::size_t>(b0)]);
          sys.add(std::move(eq));
        }
      }
  }
}

// One counted quantity: the entries whose sign it counts, with their default signs.
struct CountedEntry {
  // Variables of the entry's two terms; the sign of the entry changes when their values differ.
  std::size_t var_a, var_b;
  int sign;      // default sign
  bool unit;     // factor +-1
};

// True when the factor in the prime-exponent form is 1 or -1; only such entries are tallied by the
// unit_ counts.
bool is_unit(const SignedRoot& v) { return abs(prime_exponents(v).factor) == 1; }

// "E2" and "E3" select the off-diagonal electrostatic coefficients of that k that are non-zero,
// never counted as unit. "U2", "U4" and "U6" map to u[0..2] through (digit - 2) / 2, and "V11"
// maps to v11. Every stored element is listed, diagonals included.
std::vector<CountedEntry> counted_entries(const Variables& v, const Tables& t, const std::string& section) {
  std::vector<CountedEntry> out;
  const auto& of = v.of[static_cast<std::size_t>(t.n)];
  auto push = [&](int a, int b, int sign, bool unit) {
    out.push_back({of[static_cast<std::size_t>(a)], of[static_cast<std::size_t>(b)], sign, unit});
  };
  if (section[0] == 'E') {
    const std::size_t k = static_cast<std::size_t>(section[1] - '0');
    for (const auto& [ij, e] : t.electrostatic)
      if (ij.first != ij.second && !e[k].is_zero()) push(ij.first, ij.second, root_sum_sign(e[k]), false);
    return out;
  }
  const ElementMap& m = section == "V11" ? t.v11 : t.u[(section[1] - '2') / 2];
  for (const auto& [ij, e] : m) push(ij.first, ij.second, e.sign, is_unit(e));
  return out;
}

// Applies the choice x: an element changes sign when its two terms have different values. An
// electrostatic entry negates all four of its coefficients together, and diagonal elements never
// change.
void flip_tables(std::vector<Tables>& tables, const Variables& v, const std::vector<bool>& x) {
  for (std::size_t n = 0; n < tables.size(); ++n) {
    auto flipped = [&](int a, int b) { return x[v.of[n][static_cast<std::size_t>(a)]] != x[v.of[n][static_cast<std::size_t>(b)]]; };
    Tables& t = tables[n];
    for (ElementMap* m : {&t.u[0], &t.u[1], &t.u[2], &t.v11})
      for (auto& [ij, e] : *m)
        if (flipped(ij.first, ij.second)) e.sign = -e.sign;
    for (auto& [ij, e] : t.electrostatic)
      if (flipped(ij.first, ij.second))
        for (auto& r : e) r = r.scaled(-1);
  }
}

}  // namespace

// The choices of the free components (null space) that meet every stated sign count, found by
// running through all of them in Gray-code order: one component changes per step, and with it
// the signs of the entries whose two terms it separates.
std::vector<std::vector<bool>> choices_meeting_counts(const Variables& v, const std::vector<Tables>& tables,
                                                      const std::vector<bool>& x0,
                                                      const std::vector<std::vector<bool>>& null) {
  // The cap keeps the search to at most 2^24 steps and lets a signature fit in 32 bits, one bit
  // per null-space component.
  if (null.size() > 24) throw GeneratorError(concat("too many free signs: ", null.size()));
  struct Counter {
    SignCount target;
    int value = 0;
  };
  std::vector<Counter> counters;
  struct Entry {
    std::uint32_t signature = 0;  // the free components that change its sign
    int sign = 0;                 // sign under the particular solution
    bool unit = false;
    std::size_t counter_pos = 0, counter_neg = 0, counter_unit_pos = 0, counter_unit_neg = 0;  // index + 1, 0: none
  };
  std::vector<Entry> entries;
  {
    // For each (n, section), slot holds the counter positions for positive, negative,
    // unit_positive and unit_negative. Each position is stored plus 1, so 0 means the quantity is
    // not counted.
    std::map<std::pair<int, std::string>, std::array<std::size_t, 4>> slot;  // (n, section) -> counters
    for (const auto& c : read_sign_counts(data_path("sign_counts.txt"))) {
      static const std::map<std::string, std::size_t> what = {
          {"positive", 0}, {"negative", 1}, {"unit_positive", 2}, {"unit_negative", 3}};
      slot[{c.n, c.section}][what.at(c.what)] = counters.size() + 1;
      counters.push_back({c, 0});
    }
    // Bit j of an entry's signature is set when null vector j separates its two terms, that is,
    // when adding that vector flips its sign.
    for (const auto& [key, idx] : slot)
      for (const auto& e : counted_entries(v, tables[static_cast<std::size_t>(key.first)], key.second)) {
        Entry en;
        for (std::size_t j = 0; j < null.size(); ++j)
          if (null[j][e.var_a] != null[j][e.var_b]) en.signature |= std::uint32_t{1} << j;
        // The default sign, turned by the particular solution x0.
        en.sign = x0[e.var_a] != x0[e.var_b] ? -e.sign : e.sign;
        en.unit = e.unit;
        en.counter_pos = idx[0], en.counter_neg = idx[1], en.counter_unit_pos = idx[2], en.counter_unit_neg = idx[3];
        entries.push_back(en);
      }
  }
  // Entries alike in signature, sign and counters change together: one group each.
  struct Group {
    Entry entry;
    int weight = 0;
  };
  std::vector<Group> groups;
  {
    std::map<std::tuple<std::uint32_t, int, bool, std::size_t, std::size_t, std::size_t, std::size_t>, std::size_t> index;
    for (const auto& e : entries) {
      auto [it, fresh] = index.try_emplace(
          {e.signature, e.sign, e.unit, e.counter_pos, e.counter_neg, e.counter_unit_pos, e.counter_unit_neg}, groups.size());
      if (fresh) groups.push_back({e, 0});
      ++groups[it->second].weight;
    }
  }
  // Adds sign × weight to the counter for the group's current sign and, for unit entries, to the
  // matching unit counter. A call with -1 undoes a call with +1.
  auto tally = [&](const Group& g, int sign) {
    const Entry& e = g.entry;
    auto bump = [&](std::size_t c) {
      if (c) counters[c - 1].value += sign * g.weight;
    };
    bump(e.sign > 0 ? e.counter_pos : e.counter_neg);
    if (e.unit) bump(e.sign > 0 ? e.counter_unit_pos : e.counter_unit_neg);
  };
  // The counters now hold their values under x0, that is, under mask 0.
  for (const auto& g : groups) tally(g, 1);
  // touching[j] lists the groups whose sign flips when component j is toggled.
  std::vector<std::vector<std::size_t>> touching(null.size());
  for (std::size_t i = 0; i < groups.size(); ++i)
    for (std::size_t j = 0; j < null.size(); ++j)
      if (groups[i].entry.signature >> j & 1u) touching[j].push_back(i);
  std::vector<std::vector<bool>> matches;
  std::uint64_t mask = 0;
  // Step s toggles bit ctz(s+1) of mask, so mask runs through the Gray codes 1, 3, 2, 6 after
  // steps 0, 1, 2 and 3. Each of the 2^k masks is checked once, with x0 (mask 0) checked first.
  // With an empty null space only x0 is checked.
  for (std::uint64_t step = 0;; ++step) {
    bool ok = true;
    for (const auto& c : counters)
      if (c.value != c.target.value) { ok = false; break; }
    if (ok) {
      // Rebuilds the full choice as x0 plus the null vectors selected by mask.
      std::vector<bool> x = x0;
      for (std::size_t j = 0; j < null.size(); ++j)
        if (mask >> j & 1u)
          for (std::size_t i = 0; i < v.count; ++i) x[i] = x[i] != null[j][i];
      matches.push_back(x);
    }
    if (step + 1 == (std::uint64_t{1} << null.size())) break;
    const auto j = static_cast<std::size_t>(__builtin_ctzll(step + 1));
    mask ^= std::uint64_t{1} << j;
    // Toggling component j flips every group that touches it: the old tally is removed and the new
    // one is added.
    for (std::size_t i : touching[j]) {
      tally(groups[i], -1);
      groups[i].entry.sign = -groups[i].entry.sign;
      tally(groups[i], 1);
    }
  }
  return matches;
}

void apply_sign_convention(std::vector<Tables>& tables) {
  const Variables v = make_variables(tables);
  System sys(v.count);
  // f0, f1 and f2 are fixed: the vacuum, a+(3, up)|0> and the Condon-Shortley states.
  for (std::size_t i = 0; i < v.count; ++i)
    if (v.origin[i].first <= 2) {
      // rhs stays false, so each such variable is 0 and its state keeps its computed sign.
      Equation e;
      e.vars = Bits(v.count);
      e.vars.flip(i);
      e.why = concat("fixed state of f", v.origin[i].first);
      sys.add(std::move(e));
    }
  add_record_equations(sys, v, tables);
  add_universal_equations(sys, v, tables);
  // x0 is one solution, and null spans the choices that all the equations leave open.
  auto [x0, null] = sys.solve();
  const std::vector<std::vector<bool>> matches = choices_meeting_counts(v, tables, x0, null);
  if (matches.empty()) throw GeneratorError("no choice of the free signs meets the sign counts");
  // Choices that differ only by the sign of whole configurations give the same texts.
  flip_tables(tables, v, matches.front());
  for (std::size_t m = 1; m < matches.size(); ++m) {
    // other starts from the tables already flipped by the first match, so applying the difference
    // d yields the tables of match m. f0 is not compared.
    std::vector<Tables> other = tables;
    std::vector<bool> d(v.count);
    for (std::size_t i = 0; i < v.count; ++i) d[i] = matches[m][i] != matches.front()[i];
    flip_tables(other, v, d);
    for (std::size_t n = 1; n < tables.size(); ++n)
      if (table_text(other[n]) != table_text(tables[n]))
        throw GeneratorError("two choices of signs meet the sign counts with different texts");
  }
}

}  // namespace quorvel::tablegen
