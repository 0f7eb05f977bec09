/*
 * Exact GMP arithmetic for table values. A SignedRoot keeps a sign and the square of a value, so
 * products and quotients of square roots stay exact rationals. three_j builds the Wigner 3j symbol
 * from doubled angular momenta as such a root. RootSum gathers signed roots into rational
 * coefficients keyed by square-free radicand. prime_exponents splits a root into exponents of the
 * first twelve format primes and one signed integer factor.
 */
#include "exact.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvel::tablegen {
namespace {

// The negative check is needed because casting a negative long to unsigned long would wrap to a
// huge argument.
mpz_class factorial(long n) {
  if (n < 0) throw GeneratorError("factorial of a negative number");
  mpz_class f;
  mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(n));
  return f;
}

// Exponent of the prime p in n (n > 0); n is divided by p that often.
int strip_prime(mpz_class& n, unsigned long p) {
  // For example, n = 72 and p = 2 give 3 and leave n = 9.
  int e = 0;
  while (mpz_divisible_ui_p(n.get_mpz_t(), p)) {
    mpz_divexact_ui(n.get_mpz_t(), n.get_mpz_t(), p);
    ++e;
  }
  return e;
}

// On a false return, root keeps whatever it held before.
bool integer_sqrt(const mpz_class& n, mpz_class& root) {
  if (n < 0 || !mpz_perfect_square_p(n.get_mpz_t())) return false;
  mpz_sqrt(root.get_mpz_t(), n.get_mpz_t());
  return true;
}

}  // namespace

// For example, q = -2/3 gives sign -1 and square 4/9.
SignedRoot SignedRoot::from_rational(const mpq_class& q) {
  SignedRoot r;
  r.sign = sgn(q);
  r.square = q * q;
  return r;
}

double SignedRoot::to_double() const { return sign * std::sqrt(square.get_d()); }

SignedRoot operator*(const SignedRoot& a, const SignedRoot& b) {
  SignedRoot r;
  r.sign = a.sign * b.sign;
  // A zero sign forces the square to 0, so operator== sees every zero as equal.
  r.square = r.sign == 0 ? mpq_class(0) : mpq_class(a.square * b.square);
  return r;
}

SignedRoot operator/(const SignedRoot& a, const SignedRoot& b) {
  if (b.sign == 0) throw GeneratorError("division by a zero root");
  SignedRoot r;
  r.sign = a.sign * b.sign;
  r.square = r.sign == 0 ? mpq_class(0) : mpq_class(a.square / b.square);
  return r;
}

SignedRoot operator*(const SignedRoot& a, const mpq_class& q) { return a * SignedRoot::from_rational(q); }

bool operator==(const SignedRoot& a, const SignedRoot& b) { return a.sign == b.sign && a.square == b.square; }

mpq_class fraction(const mpz_class& a, const mpz_class& b) {
  mpq_class q(a, b);
  q.canonicalize();
  return q;
}

bool rational_sqrt(const mpq_class& q, mpq_class& root) {
  mpz_class n, d;
  if (!integer_sqrt(q.get_num(), n) || !integer_sqrt(q.get_den(), d)) return false;
  root = mpq_class(n, d);
  root.canonicalize();
  return true;
}

mpq_class rational_ratio(const SignedRoot& a, const SignedRoot& b) {
  // A zero numerator returns 0 before the ratio of squares is tested.
  if (a.sign == 0) return 0;
  mpq_class root;
  if (!rational_sqrt(a.square / b.square, root)) throw GeneratorError("ratio of two roots is not rational");
  // For example, sqrt(8) over sqrt(2) has squares in the ratio 4, so the result is 2.
  return a.sign * b.sign * root;
}

void RootSum::add_term(const mpz_class& radicand, const mpq_class& coefficient) {
  if (coefficient == 0) return;
  // Coefficients with the same radicand add up, and a sum of zero is erased. The map therefore
  // holds only nonzero terms.
  auto [it, fresh] = terms_.try_emplace(radicand, coefficient);
  if (!fresh) {
    it->second += coefficient;
    if (it->second == 0) terms_.erase(it);
  }
}

// sign sqrt(p/q) = sign sqrt(p q) / q; p q splits into a square and a square-free part made of
// primes up to 37 (every larger prime of a table value stands to an even power).
void RootSum::add(const SignedRoot& x) {
  if (x.sign == 0) return;
  // For example, sqrt(3/8) gives n = 24 = 2^3·3. That yields radicand 6, outside 2 and rest 1, so
  // the term is (1/4)·sqrt(6).
  mpz_class n = x.square.get_num() * x.square.get_den();
  mpz_class radicand = 1, outside = 1;
  for (int p : kFormatPrimes) {
    int e = strip_prime(n, static_cast<unsigned long>(p));
    if (e % 2) radicand *= p;
    mpz_class pp;
    mpz_ui_pow_ui(pp.get_mpz_t(), static_cast<unsigned long>(p), static_cast<unsigned long>(e / 2));
    outside *= pp;
  }
  mpz_class rest;
  if (!integer_sqrt(n, rest)) throw GeneratorError("root with a prime above 37 to an odd power");
  mpq_class coefficient(outside * rest, x.square.get_den());
  coefficient.canonicalize();
  add_term(radicand, x.sign * coefficient);
}

void RootSum::add_rational(const mpq_class& q) { add_term(1, q); }

RootSum RootSum::scaled(const mpq_class& q) const {
  RootSum r;
  // A zero scale returns an empty sum, so no zero coefficient is ever stored.
  if (q == 0) return r;
  for (const auto& [rad, c] : terms_) r.terms_.emplace(rad, c * q);
  return r;
}

RootSum& RootSum::operator+=(const RootSum& other) {
  for (const auto& [rad, c] : other.terms_) add_term(rad, c);
  return *this;
}

SignedRoot three_j(int j1, int j2, int j3, int m1, int m2, int m3) {
  SignedRoot zero;
  // The arguments are doubled values: each j+m must be even and the three j must sum to an even
  // number.
  if (m1 + m2 + m3 != 0) return zero;
  if (std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m3) > j3) return zero;
  if ((j1 + m1) % 2 || (j2 + m2) % 2 || (j3 + m3) % 2) return zero;
  if ((j1 + j2 + j3) % 2) return zero;
  if (j3 > j1 + j2 || j3 < std::abs(j1 - j2)) return zero;
  // a, b and c are the triangle numbers. s is the half-sum plus one, whose factorial is the
  // denominator of the prefactor.
  const long a = (j1 + j2 - j3) / 2, b = (j1 - j2 + j3) / 2, c = (-j1 + j2 + j3) / 2;
  const long s = (j1 + j2 + j3) / 2 + 1;
  mpq_class pre(factorial(a) * factorial(b) * factorial(c), factorial(s));
  pre *= factorial((j1 + m1) / 2) * factorial((j1 - m1) / 2) * factorial((j2 + m2) / 2) *
         factorial((j2 - m2) / 2) * factorial((j3 + m3) / 2) * factorial((j3 - m3) / 2);
  pre.canonicalize();
  // The bounds on t keep every factorial argument in the sum nonnegative.
  const long tmin = std::max({0L, static_cast<long>((j2 - j3 - m1) / 2), static_cast<long>((j1 - j3 + m2) / 2)});
  const long tmax = std::min({a, static_cast<long>((j1 - m1) / 2), static_cast<long>((j2 + m2) / 2)});
  mpq_class sum = 0;
  for (long t = tmin; t <= tmax; ++t) {
    mpz_class den = factorial(t) * factorial((j3 - j2 + m1) / 2 + t) * factorial((j3 - j1 - m2) / 2 + t) *
                    factorial(a - t) * factorial((j1 - m1) / 2 - t) * factorial((j2 + m2) / 2 - t);
    mpq_class term(t % 2 ? -1 : 1, den);
    term.canonicalize();
    sum += term;
  }
  // A sum that cancels to zero gives a zero root even when the selection rules allow the symbol.
  if (sum == 0) return zero;
  // The phase is (-1)^((j1-j2-m3)/2) in undoubled units. The result's square is the prefactor
  // times the sum squared.
  const int phase = ((j1 - j2 - m3) / 2) % 2 ? -1 : 1;
  SignedRoot r;
  r.sign = phase * sgn(sum);
  r.square = pre * sum * sum;
  return r;
}

PrimeExponents prime_exponents(const SignedRoot& value) {
  PrimeExponents pe;
  if (value.sign == 0) {
    // A zero value gets factor 0, and its exponents stay as PrimeExponents initializes them.
    pe.factor = 0;
    return pe;
  }
  mpz_class num = value.square.get_num(), den = value.square.get_den();
  // Each exponent is that prime's count in the numerator minus its count in the denominator. For
  // example, a square of 3/4 gives -2 for 2 and 1 for 3, leaving factor ±1.
  for (int i = 0; i < 12; ++i) {
    const auto p = static_cast<unsigned long>(kFormatPrimes[i]);
    pe.exponent[i] = strip_prime(num, p) - strip_prime(den, p);
  }
  mpz_class root;
  if (den != 1 || !integer_sqrt(num, root))
    throw GeneratorError("value with a prime above 37 to an odd or negative power");
  pe.factor = value.sign * root;
  return pe;
}

}  // namespace quorvel::tablegen
