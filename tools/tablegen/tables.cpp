/*
 * Computes, for the terms of f^n, the reduced matrix elements of U(2), U(4), U(6) and V(11), each
 * from a matrix element between stretched states divided by 3j symbols. It then builds the
 * electrostatic matrix from the U(k) and writes everything as a fixed-column text. compute_tables
 * fills the upper triangle (bra index <= ket index) column by column on several threads before
 * merging it into the maps. electrostatic_matrix must run after those maps are complete.
 * record_layout fixes the order of the records, and table_text writes one line per record from it,
 * so record numbers used elsewhere match the lines of the text.
 */
#include "tables.hpp"

#include <cstdlib>
#include <sstream>
#include <thread>

namespace quorvel::tablegen {
namespace {

// Holds when |a - b| <= c <= a + b.
bool triangle(int a, int b, int c) { return c <= a + b && c >= std::abs(a - b); }

// Stores the reduced element as a sign and a square: value = factor × integral / sqrt(bra norm2 ×
// ket norm2) / 3j. Example, with positive factor and 3j: factor square 1, integral -2, norms 2 and
// 8 and 3j square 1/4 give sign -1 and square 4/16/(1/4) = 1.
SignedRoot reduce(const SignedRoot& factor, const mpz_class& integral, const Term& bra, const Term& ket,
                  const SignedRoot& three_j_product) {
  // A zero integral gives the zero element without looking at the 3j symbol.
  if (integral == 0) return {};
  if (three_j_product.is_zero()) throw GeneratorError("non-zero element with a vanishing 3j symbol");
  SignedRoot r;
  r.sign = factor.sign * sgn(integral) * three_j_product.sign;
  r.square = factor.square * mpq_class(integral * integral) / mpq_class(bra.norm2 * ket.norm2) / three_j_product.square;
  r.square.canonicalize();
  return r;
}

// <bra||U(k)||ket>: <S S L L|U(k)_q|S S L' L'> = (L k L'; -L q L') <||U(k)||>, q = L - L'.
SignedRoot unit_element(int k, const Term& bra, const Term& ket) {
  // With M_L = L and M_L' = L', q = L - L' is the only component that connects the two states.
  const int q = bra.l - ket.l;
  if (bra.two_s != ket.two_s || !triangle(bra.l, ket.l, k)) return {};
  const OneBody& op = unit_tensor(k, q);
  return reduce(op.factor, matrix_element(bra.state, op, ket.state), bra, ket,
                three_j(2 * bra.l, 2 * k, 2 * ket.l, -2 * bra.l, 2 * q, 2 * ket.l));
}

// <bra||V(11)||ket> with q_s = S - S', q_l = L - L' and both 3j symbols stretched.
SignedRoot double_element(const Term& bra, const Term& ket) {
  const int qs2 = bra.two_s - ket.two_s, ql = bra.l - ket.l;
  // The spins must couple to rank 1: |S - S'| <= 1 and S + S' >= 1. The second condition fails,
  // for example, when S = S' = 0.
  if (std::abs(qs2) > 2 || !triangle(bra.l, ket.l, 1)) return {};
  if (bra.two_s + ket.two_s < 2) return {};
  const OneBody& op = double_tensor(qs2 / 2, ql);
  // The 3j symbols take doubled arguments, as two_s already is.
  SignedRoot tj = three_j(bra.two_s, 2, ket.two_s, -bra.two_s, qs2, ket.two_s) *
                  three_j(2 * bra.l, 2, 2 * ket.l, -2 * bra.l, 2 * ql, 2 * ket.l);
  return reduce(op.factor, matrix_element(bra.state, op, ket.state), bra, ket, tj);
}

// Runs body(j) for j = 0..count-1 on a few threads; each j writes only its own slot.
template <typename Body>
void parallel_for(std::size_t count, Body body) {
  // Uses at most 8 threads; hardware_concurrency may report 0, hence the floor of 1.
  const std::size_t threads = std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  std::vector<std::exception_ptr> errors(threads);
  for (std::size_t t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      try {
        // Thread t takes j = t, t + threads, and so on. An exception stops only that thread's
        // share.
        for (std::size_t j = t; j < count; j += threads) body(j);
      } catch (...) {
        errors[t] = std::current_exception();
      }
    });
  for (auto& th : pool) th.join();
  // Once every thread has joined, the first stored exception in thread order is rethrown.
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Writes one blank, the label, then blanks up to 4 columns, so "3P" gives " 3P ". Labels of 3 or
// more characters get no padding.
std::string label_field(const std::string& label) {
  std::string s(1, ' ');
  s += label;
  return pad(s, 4);
}

// Writes three right-aligned columns: 12 gives "  C" and -5 gives " -5". Exponents from 10 to 16
// use one letter, and values outside -9 to 16 throw.
std::string exponent_field(int e) {
  if (e >= 10) {
    if (e > 16) throw GeneratorError("exponent above 16");
    return std::string("  ") + static_cast<char>('A' + e - 10);
  }
  if (e < -9) throw GeneratorError("exponent below -9");
  std::string s = std::to_string(e);
  return std::string(3 - s.size(), ' ') + s;
}

// Always starts with a sign, and a numerator of 1 or a radicand of 1 is left out. Example: c =
// -3/7, radicand 5, k = 2 gives "-3(5)E2/7", and c = 1, radicand 1, k = 1 gives "+E1".
std::string coefficient_term(const mpq_class& c, const mpz_class& radicand, int k) {
  std::ostringstream s;
  s << (c < 0 ? '-' : '+');
  mpz_class num = abs(c.get_num());
  if (num != 1) s << num.get_str();
  if (radicand != 1) s << '(' << radicand.get_str() << ')';
  s << 'E' << k;
  if (c.get_den() != 1) s << '/' << c.get_den().get_str();
  return s.str();
}

// Electrostatic matrix from the U(k), for every pair of equal 2S+1 and L (zero pairs off the
// diagonal are left out).
void electrostatic_matrix(Tables& t) {
  // X_k(t,t') = (2L+1)^-1 sum_u <t||U(k)||u><t'||U(k)||u>;
  // E0 = n(n-1)/2 and E1 = 5X2 + 9X4 + 13X6 + 9n(n-1)/14 - 27n/7 on the diagonal, E1 off it
  // = 5X2 + 9X4 + 13X6, E2 = 715X2 - 1170X4 + 455X6, E3 = 55X2 + 36X4 - 91X6. The product of
  // two elements with the same u does not depend on the order in which a pair is listed.
  const int n = t.n;
  const std::size_t nt = t.terms.size();
  // The maps hold only bra <= ket, so the pair is looked up in that order; an absent pair means
  // zero.
  auto element = [&](int s, int a, int b) -> const SignedRoot* {
    auto it = t.u[s].find({std::min(a, b), std::max(a, b)});
    return it == t.u[s].end() ? nullptr : &it->second;
  };
  static const int e1w[3] = {5, 9, 13}, e2w[3] = {715, -1170, 455}, e3w[3] = {55, 36, -91};
  for (std::size_t a = 0; a < nt; ++a)
    for (std::size_t b = a; b < nt; ++b) {
      const Term& ta = t.terms[a];
      const Term& tb = t.terms[b];
      // Only terms of equal 2S+1 and equal L are connected.
      if (ta.two_s != tb.two_s || ta.l != tb.l) continue;
      std::array<RootSum, 4> e;
      for (int s = 0; s < 3; ++s) {
        RootSum x;
        for (std::size_t u = 0; u < nt; ++u) {
          const SignedRoot* p = element(s, static_cast<int>(a), static_cast<int>(u));
          const SignedRoot* q = element(s, static_cast<int>(b), static_cast<int>(u));
          if (p && q) x.add(*p * *q);
        }
        x = x.scaled(mpq_class(1, 2 * ta.l + 1));
        e[1] += x.scaled(e1w[s]);
        e[2] += x.scaled(e2w[s]);
        e[3] += x.scaled(e3w[s]);
      }
      if (a == b) {
        // For n = 2 this adds E0 = 1 and E1 = 9/7 - 54/7 = -45/7.
        e[0].add_rational(fraction(n * (n - 1), 2));
        e[1].add_rational(fraction(9 * n * (n - 1), 14) - fraction(27 * n, 7));
        // Cross-check of the classification: E1 = 9(n-v)/2 + v(v+2)/4 - S(S+1).
        RootSum seniority;
        seniority.add_rational(fraction(9 * (n - ta.v), 2) + fraction(ta.v * (ta.v + 2), 4) -
                               fraction(ta.two_s * (ta.two_s + 2), 4));
        // terms() are compared exactly, so any mismatch in the rational part, or any leftover
        // root, fails.
        if (seniority.terms() != e[1].terms()) throw GeneratorError("E1 of " + ta.label + " contradicts its seniority");
      }
      bool any = false;
      for (auto& x : e) any = any || !x.is_zero();
      // Diagonal entries are always stored, and off-diagonal ones only when some coefficient is
      // non-zero.
      if (a == b || any) t.electrostatic[{static_cast<int>(a), static_cast<int>(b)}] = e;
    }
}

}  // namespace

Tables compute_tables(int n, std::vector<Term> terms) {
  Tables t;
  t.n = n;
  t.terms = std::move(terms);
  const std::size_t nt = t.terms.size();
  // Column j of each section: the elements with ket j and every bra i <= j.
  std::vector<std::array<std::vector<std::pair<int, SignedRoot>>, 4>> columns(nt);
  // Each j writes only columns[j], so the threads share no writable state; the maps are filled
  // serially afterwards.
  parallel_for(nt, [&](std::size_t j) {
    for (std::size_t i = 0; i <= j; ++i) {
      for (int s = 0; s < 3; ++s) {
        // Section s holds U(k) with k = 2s + 2.
        SignedRoot e = unit_element(2 * s + 2, t.terms[i], t.terms[j]);
        if (!e.is_zero()) columns[j][static_cast<std::size_t>(s)].push_back({static_cast<int>(i), e});
      }
      SignedRoot e = double_element(t.terms[i], t.terms[j]);
      if (!e.is_zero()) columns[j][3].push_back({static_cast<int>(i), e});
    }
  });
  for (std::size_t j = 0; j < nt; ++j) {
    for (int s = 0; s < 3; ++s)
      for (auto& [i, e] : columns[j][static_cast<std::size_t>(s)]) t.u[s][{i, static_cast<int>(j)}] = e;
    for (auto& [i, e] : columns[j][3]) t.v11[{i, static_cast<int>(j)}] = e;
  }
  // Reads the complete u maps, so it runs last.
  electrostatic_matrix(t);
  return t;
}

// Writes the bra padded to 4 columns, the ket label field and the factor right-aligned in 9
// columns. Then come the prime exponents up to the last non-zero one, in 3-column fields with two
// blanks before each group of four. A zero value ends after the factor, and an empty bra leaves 4
// blanks.
std::string matrix_line(const std::string& bra, const std::string& ket, const SignedRoot& value) {
  std::string s = pad(bra, 4) + label_field(ket);
  PrimeExponents pe = prime_exponents(value);
  std::string f = pe.factor.get_str();
  if (f.size() > 9) throw GeneratorError("factor wider than 9 columns");
  s += std::string(9 - f.size(), ' ') + f;
  if (value.is_zero()) return s;
  int last = 0;
  // pe.exponent has 12 entries, one for each prime from 2 to 37.
  for (int i = 0; i < 12; ++i)
    if (pe.exponent[i] != 0) last = i;
  for (int i = 0; i <= last; ++i) {
    if (i % 4 == 0) s += "  ";
    s += exponent_field(pe.exponent[i]);
  }
  return s;
}

// Writes coefficients E0 to E3 in order, each with at most one root, or "0" when all of them
// vanish.
std::string electrostatic_expression(const std::array<RootSum, 4>& e) {
  std::string s;
  for (int k = 0; k < 4; ++k) {
    const auto& terms = e[static_cast<std::size_t>(k)].terms();
    if (terms.empty()) continue;
    if (terms.size() > 1) throw GeneratorError("electrostatic coefficient with two different roots");
    const auto& [radicand, c] = *terms.begin();
    s += coefficient_term(c, radicand, k);
  }
  return s.empty() ? "0" : s;
}

// Adds a zero diagonal entry for each term without one, so the written V11 section lists every
// diagonal; try_emplace keeps entries that already exist.
ElementMap written_v11(const Tables& t) {
  ElementMap v = t.v11;
  for (std::size_t i = 0; i < t.terms.size(); ++i) v.try_emplace({static_cast<int>(i), static_cast<int>(i)}, SignedRoot{});
  return v;
}

// Lays out the sections in the order U2, U4, U6, V11, basis set, electrostatic, each after its
// header, and closes with "ZZ". Entries follow the iteration order of their maps.
std::vector<RecordRef> record_layout(const Tables& t) {
  std::vector<RecordRef> out;
  std::ostringstream f;
  f << 'f' << t.n;
  auto header = [&](const std::string& text) {
    RecordRef r;
    r.header = text;
    out.push_back(r);
  };
  auto section = [&](int s, const ElementMap& m) {
    for (const auto& [ij, value] : m) {
      RecordRef r;
      r.kind = RecordRef::Matrix;
      r.section = s;
      r.bra = ij.first;
      r.ket = ij.second;
      out.push_back(r);
    }
  };
  for (int s = 0; s < 3; ++s) {
    std::ostringstream h;
    h << "ZU" << 2 * s + 2 << " MATRIX FOR " << f.str();
    header(h.str());
    section(s, t.u[s]);
  }
  header("ZV11 MATRIX FOR " + f.str());
  section(3, written_v11(t));
  header("ZBASIS SET");
  RecordRef basis;
  basis.kind = RecordRef::Basis;
  out.push_back(basis);
  header("ZELECTROSTATIC MATRIX FOR " + f.str());
  for (const auto& [ij, e] : t.electrostatic) {
    RecordRef r;
    r.kind = RecordRef::Electrostatic;
    r.bra = ij.first;
    r.ket = ij.second;
    out.push_back(r);
  }
  header("ZZ");
  return out;
}

std::string table_text(const Tables& t) {
  // From f4 on, every line is padded to 64 columns and may not exceed them; below f4, lines stay
  // unpadded with a limit of 90.
  const std::size_t width = t.n >= 4 ? 64 : 0;
  const ElementMap v11 = written_v11(t);
  std::ostringstream out;
  int previous_bra = -1;
  for (const RecordRef& r : record_layout(t)) {
    std::string s;
    switch (r.kind) {
      case RecordRef::Header:
        s = r.header;
        break;
      case RecordRef::Basis:
        for (const auto& term : t.terms) s += label_field(term.label);
        // The last label field must end in a blank, which is then dropped. The basis line is
        // neither padded nor checked for length.
        if (s.back() != ' ') throw GeneratorError("last term with a running index");
        s.pop_back();
        out << s << '\n';
        continue;
      case RecordRef::Matrix: {
        const ElementMap& m = r.section == 3 ? v11 : t.u[r.section];
        // A bra repeated from the record before is left blank. previous_bra resets after each
        // header, so the first line of each section names its bra.
        const std::string bra = r.bra == previous_bra ? "" : label_field(t.terms[static_cast<std::size_t>(r.bra)].label);
        s = matrix_line(bra, t.terms[static_cast<std::size_t>(r.ket)].label, m.at({r.bra, r.ket}));
        break;
      }
      case RecordRef::Electrostatic: {
        const std::string bra = r.bra == previous_bra ? "    " : label_field(t.terms[static_cast<std::size_t>(r.bra)].label);
        s = bra + label_field(t.terms[static_cast<std::size_t>(r.ket)].label);
        s += "  ";
        s += electrostatic_expression(t.electrostatic.at({r.bra, r.ket}));
        break;
      }
    }
    previous_bra = r.kind == RecordRef::Header ? -1 : r.bra;
    if (s.size() > (width ? width : 90)) throw GeneratorError("line too long");
    out << (width ? pad(s, width) : s) << '\n';
  }
  return out.str();
}

}  // namespace quorvel::tablegen
