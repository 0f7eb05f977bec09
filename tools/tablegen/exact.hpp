// Exact numbers of the coefficient tables: signed square roots of rationals, sums of such
// roots, Wigner 3j symbols and the prime-exponent notation of the table files.
#pragma once

#include <gmpxx.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quorvel::tablegen {

// Any failure of the generator: an identity that does not hold or a value the format cannot
// write. The generator never writes a table after one.
struct GeneratorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The texts of the arguments written one after the other (messages and labels).
template <typename... Items>
std::string concat(const Items&... items) {
  std::ostringstream s;
  (s << ... << items);
  return s.str();
}

// sign x sqrt(square), square a non-negative rational; sign is -1, 0 or +1 (0 only with
// square 0). Every reduced matrix element of the tables has this form.
struct SignedRoot {
  int sign = 0;
  mpq_class square = 0;

  static SignedRoot from_rational(const mpq_class& q);
  bool is_zero() const { return sign == 0; }
  double to_double() const;
};

SignedRoot operator*(const SignedRoot& a, const SignedRoot& b);
SignedRoot operator/(const SignedRoot& a, const SignedRoot& b);
SignedRoot operator*(const SignedRoot& a, const mpq_class& q);
bool operator==(const SignedRoot& a, const SignedRoot& b);

// a / b when it is rational (the ratio of the squares a perfect rational square); throws
// otherwise.
mpq_class rational_ratio(const SignedRoot& a, const SignedRoot& b);

// a/b in lowest terms (GMP leaves a two-argument mpq_class uncancelled).
mpq_class fraction(const mpz_class& a, const mpz_class& b);

// True when q is the square of a rational; root receives the non-negative root.
bool rational_sqrt(const mpq_class& q, mpq_class& root);

// Sum of c_r sqrt(r) over square-free integers r >= 1 with rational c_r.
class RootSum {
 public:
  void add(const SignedRoot& x);
  void add_rational(const mpq_class& q);
  RootSum scaled(const mpq_class& q) const;
  RootSum& operator+=(const RootSum& other);
  bool is_zero() const { return terms_.empty(); }
  const std::map<mpz_class, mpq_class>& terms() const { return terms_; }

 private:
  void add_term(const mpz_class& radicand, const mpq_class& coefficient);
  std::map<mpz_class, mpq_class> terms_;
};

// Wigner 3j symbol (j1 j2 j3; m1 m2 m3), every argument given doubled (2j, 2m).
SignedRoot three_j(int j1, int j2, int j3, int m1, int m2, int m3);

// The primes whose exponents the table format writes, in field order.
inline constexpr int kFormatPrimes[12] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

// Factor and exponents of a value in the prime-exponent notation: value = factor x
// sqrt(prod p^exponent[p]) over the twelve primes. Throws when a prime of 41 or above occurs to
// an odd power.
struct PrimeExponents {
  mpz_class factor;
  int exponent[12] = {};
};
PrimeExponents prime_exponents(const SignedRoot& value);

}  // namespace quorvel::tablegen
