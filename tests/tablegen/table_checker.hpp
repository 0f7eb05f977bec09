// Independent reader and checker of the coefficient-table texts f1 .. f7: layout of the
// table format, record counts, trace sum rules of U(k) and V(11), the electrostatic section
// recomputed exactly from the U(k) sections, the E1 seniority formula, the seniority selection
// rules and the quasispin ratios between configurations. It shares no code with the generator.
#pragma once

#include <gmpxx.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace quorvel::tablecheck {

inline constexpr int kPrimes[12] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

// A matrix-element value: factor x sqrt(prod p^e), exact.
struct Root {
  mpz_class factor = 0;
  std::array<int, 12> exponent{};
  bool is_zero() const { return factor == 0; }
  int sign() const { return sgn(factor); }
  mpq_class square() const;
  double to_double() const;
};
Root operator*(const Root& a, const Root& b);

// c x sqrt(r) with square-free r made of the primes up to 37.
struct RootTerm {
  mpq_class c = 0;
  mpz_class r = 1;
};

struct Term {
  std::string label;
  int two_s = 0;  // 2S
  int l = 0;
  int index = 0;  // running index, 0 when none
  int seniority = -1;  // from the E1 coefficient of the diagonal
};

struct Element {
  int bra = 0, ket = 0;  // term positions, bra <= ket
  Root value;
  int record = 0;        // line number in the text (from 1)
};

struct Electrostatic {
  int bra = 0, ket = 0;
  std::array<RootTerm, 4> e;  // coefficients of E0 .. E3
  int record = 0;
};

struct Table {
  int n = 0;
  std::vector<std::string> lines;
  std::vector<Term> terms;
  std::array<std::vector<Element>, 4> sections;  // U(2), U(4), U(6), V(11)
  std::vector<Electrostatic> electrostatic;
};

// Reads a table text; problems of layout go to problems (the reading goes on where it can).
// The seniority of every term is read off its E1 coefficient.
Table read_table(const std::string& text, int n, std::vector<std::string>& problems);

// Every check of one text; returns the problems found (empty when the text passes).
std::vector<std::string> check_table(const std::string& text, int n);

// The quasispin relations between the texts of f^n and f^m (m < n, same parity): elements of
// U(2), U(4), U(6), V(11) between partner terms (equal 2S+1, L, seniority and rank) scale by
// M_n/M_m between equal seniorities and by sqrt((Q^2 - M_n^2)/(Q^2 - M_m^2)) between v and v + 2,
// M = (N - 7)/2, Q = (7 - v)/2.
std::vector<std::string> check_quasispin(const Table& high, const Table& low);

// The value of a matrix-element line and of an electrostatic expression.
Root parse_matrix_value(const std::string& line, bool& ok);
std::array<RootTerm, 4> parse_expression(const std::string& expression, bool& ok);

// Rendering in the normal form of the format.
std::string render_matrix_line(const std::string& bra_field, const std::string& ket_label, const Root& v);
std::string render_expression(const std::array<RootTerm, 4>& e);

// Lookup of a section element in either order (the exchanged element carries the phase of the
// format, which a product of two elements with one common term does not see).
const Root* find_element(const Table& t, int section, int a, int b);

}  // namespace quorvel::tablecheck
