// Factorials, triangle coefficients, 3j and 6j symbols and the coupling factors.
// Racah's closed sums (Racah 1942; Edmonds 1957, eqs. 3.7.3 and 6.3.7), evaluated with the
// program's own rounding rules so that the coefficients agree to the last bit.
#include "algebra/algebra.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>

#include "io/run_stop.hpp"

namespace quorvel::algebra {

namespace {

constexpr std::int64_t kFacMax = 60;

// FAC(n) at index n - 1; the running product of fill_FAC.
std::array<double, kFacMax> fac_table = [] {
  std::array<double, kFacMax> t{};
  t[0] = 1.0;
  for (std::int64_t n = 2; n <= kFacMax; ++n) t[n - 1] = t[n - 2] * static_cast<double>(n);
  return t;
}();

// Whole number of a quantity that is whole up to rounding: add 0.02 and cut toward zero.
// Values far outside any factorial's range (or not numbers) become a large sentinel, which
// FAC refuses, instead of an undefined conversion.
std::int64_t whole(double x) {
  const double v = x + 0.02;
  if (!(v < 1.0e15)) return std::int64_t{1'000'000'000'000'000};
  if (v < -1.0e15) return -std::int64_t{1'000'000'000'000'000};
  return static_cast<std::int64_t>(v);
}

// A quantity counts as negative when it plus 0.02 is below 0.001.
bool negative(double x) { return x + 0.02 < 0.001; }

// (-1)^n from a positive double whose fractional part is 0.01 for even n and 0.51 for odd n.
double sign_of(double x) { return x - 0.3 - std::trunc(x) < 0.0 ? 1.0 : -1.0; }

// The coupling factors take their signs from doubled integers: +1 when divisible by 4.
double sign_of_doubled(std::int64_t n) { return n % 4 == 0 ? 1.0 : -1.0; }

// Running product of factorials, 0! leaving it unchanged.
template <std::size_t N>
double factorial_product(const std::array<std::int64_t, N>& args) {
  double p = 1.0;
  for (const std::int64_t n : args)
    if (n != 0) p *= FAC(n);
  return p;
}

// Element (i, column c) of a Fortran-ordered basis table with leading dimension ld.
std::int64_t basis_entry(const std::int64_t* IBAS, std::int64_t i, int c, std::int64_t ld) {
  return IBAS[(i - 1) + (c - 1) * ld];
}

double half(std::int64_t doubled) { return static_cast<double>(doubled) * 0.5; }

// Values of a coupling coefficient already computed, keyed by the doubled quantum numbers of
// its arguments. A crystal-field matrix of f7 asks for the same few hundred thousand 3j and
// 6j symbols millions of times; the memo returns the very double the sum gave.
class CoefficientMemo {
 public:
  // The key of up to eight doubled quantum numbers in -128..127; false when one lies outside
  // (a damaged basis table), which is then computed without the memo.
  static bool key(std::initializer_list<std::int64_t> fields, std::uint64_t& k) {
    k = 0;
    for (const std::int64_t f : fields) {
      if (f < -128 || f > 127) return false;
      k = (k << 8) | static_cast<std::uint64_t>(f + 128);
    }
    return true;
  }
  template <class Compute>
  double get(std::initializer_list<std::int64_t> fields, Compute compute) {
    std::uint64_t k = 0;
    if (!key(fields, k)) return compute();
    const auto found = values_.find(k);
    if (found != values_.end()) return found->second;
    const double v = compute();
    values_.emplace(k, v);
    return v;
  }

 private:
  std::unordered_map<std::uint64_t, double> values_;
};

}  // namespace

void fill_FAC() {
  fac_table[0] = 1.0;
  for (std::int64_t n = 2; n <= kFacMax; ++n)
    fac_table[n - 1] = fac_table[n - 2] * static_cast<double>(n);
}

double FAC(std::int64_t n) {
  if (n == 0) return 1.0;
  if (n < 0 || n > kFacMax)
    io::error_stop("ERROR: FACTORIAL ARGUMENT OUTSIDE 0 TO 60 IN THE COUPLING COEFFICIENTS");
  return fac_table[n - 1];
}

double DELTA(double a, double b, double c) {
  const std::array<std::int64_t, 3> top{whole(a + b - c), whole(a - b + c), whole(-a + b + c)};
  const std::int64_t bottom = whole(a + b + c + 1.0);
  return std::sqrt(factorial_product(top) / FAC(bottom));
}

double THREEJ(double j1, double j2, double j3, double m1, double m2, double m3) {
  if (std::fabs(m1 + m2 + m3) > 0.001) return 0.0;
  const std::array<double, 9> tests{j1 + j2 - j3, -j1 + j2 + j3, j1 - j2 + j3,
                                    j1 + m1,      j1 - m1,      j2 + m2,
                                    j2 - m2,      j3 + m3,      j3 - m3};
  for (const double t : tests)
    if (negative(t)) return 0.0;
  // The prefactor is formed before the sum (the product is the same): its factorials bound
  // the arguments, and with them the length of the sum.
  const std::array<std::int64_t, 9> pre{
      whole(j1 - j2 + j3), whole(-j1 + j2 + j3), whole(j1 + j2 - j3), whole(j1 + m1),
      whole(j1 - m1),      whole(j2 + m2),       whole(j2 - m2),      whole(j3 + m3),
      whole(j3 - m3)};
  const double prefactor = std::sqrt(factorial_product(pre) / FAC(whole(j1 + j2 + j3 + 1.0)));
  double sum = 0.0;
  for (std::int64_t k = 0; static_cast<double>(k) <= j1 + j2 + j3; ++k) {
    const double x = static_cast<double>(k);
    const std::array<double, 6> q{j1 + j2 - j3 - x, j1 - m1 - x,      j2 + m2 - x,
                                  j3 - j2 + m1 + x, j3 - j1 - m2 + x, x};
    bool skip = false;
    std::array<std::int64_t, 6> n{};
    for (std::size_t i = 0; i < q.size(); ++i) {
      if (negative(q[i])) skip = true;
      n[i] = whole(q[i]);
    }
    if (skip) continue;
    sum += sign_of((x + 2.02) / 2.0) / factorial_product(n);
  }
  const double s = sign_of((100.02 + j1 - j2 - m3) / 2.0);
  return s * (sum * prefactor);
}

double SIXJ(double a, double b, double c, double d, double e, double f) {
  const std::array<double, 12> triads{a + b - c, -a + b + c, a - b + c, c + d - e,
                                      -c + d + e, c - d + e, a + e - f, -a + e + f,
                                      a - e + f,  b + d - f, b - d + f, -b + d + f};
  for (const double t : triads)
    if (negative(t)) return 0.0;
  // The triangle coefficients come first (same product): their factorials bound the sum.
  const double dec = DELTA(d, e, c);
  const double dab = DELTA(a, b, c);
  const double dae = DELTA(a, e, f);
  const double ddb = DELTA(d, b, f);
  double sum = 0.0;
  for (std::int64_t z = 0; static_cast<double>(z) <= a + b + c + d + e + f; ++z) {
    const double x = static_cast<double>(z);
    const std::array<double, 7> q{x - a - b - c,     x - a - e - f,     x - b - d - f,
                                  x - c - d - e,     a + b + d + e - x, b + c + e + f - x,
                                  a + c + d + f - x};
    bool skip = false;
    std::array<std::int64_t, 7> n{};
    for (std::size_t i = 0; i < q.size(); ++i) {
      if (negative(q[i])) skip = true;
      n[i] = whole(q[i]);
    }
    if (skip) continue;
    sum += (FAC(whole(x + 1.0)) * sign_of((x + 2.02) / 2.0)) / factorial_product(n);
  }
  return dec * (((sum * dab) * dae) * ddb);
}

double CFFAC(const std::int64_t* IBAS, std::int64_t LQN, std::int64_t i, std::int64_t j,
             double XL, std::int64_t k, std::int64_t q, std::int64_t LD) {
  const std::int64_t l2 = basis_entry(IBAS, i, 2, LD), s2 = basis_entry(IBAS, i, 3, LD);
  const std::int64_t j2 = basis_entry(IBAS, i, 4, LD), m2 = basis_entry(IBAS, i, 5, LD);
  const std::int64_t lp2 = basis_entry(IBAS, j, 2, LD), jp2 = basis_entry(IBAS, j, 4, LD);
  const std::int64_t mp2 = basis_entry(IBAS, j, 5, LD);
  const double L = half(l2), S = half(s2), J = half(j2), M = half(m2);
  const double Lp = half(lp2), Jp = half(jp2), Mp = half(mp2);
  const double xk = static_cast<double>(k), xq = static_cast<double>(q);
  thread_local CoefficientMemo t1_memo, t2_memo, t6_memo;
  // XL is the shell's l; another value is computed as it comes.
  const double t1 = XL == static_cast<double>(LQN)
                        ? t1_memo.get({LQN, k}, [&] { return THREEJ(XL, xk, XL, 0.0, 0.0, 0.0); })
                        : THREEJ(XL, xk, XL, 0.0, 0.0, 0.0);
  const double t2 =
      t2_memo.get({j2, k, jp2, m2, q, mp2}, [&] { return THREEJ(J, xk, Jp, -M, xq, Mp); });
  const double t6 =
      t6_memo.get({l2, j2, s2, jp2, lp2, k}, [&] { return SIXJ(L, J, S, Jp, Lp, xk); });
  // 12.56636 stands for 4 pi, as written.
  const double root = std::sqrt(((1.0 + J + J) * (1.0 + Jp + Jp) * (1.0 + xk + xk)) / 12.56636);
  // (-1)^(J - M + L + S + J' + k + l) from the doubled quantum numbers.
  const double sign = sign_of_doubled(s2 - m2 - j2 - jp2 - l2 + 2 * LQN + 2 * k);
  return t6 * ((((sign * root) * (1.0 + 2.0 * XL)) * t1) * t2);
}

double SOFAC(const std::int64_t* IBAS, std::int64_t i, std::int64_t j, double XL,
             std::int64_t LD) {
  const std::int64_t l2 = basis_entry(IBAS, i, 2, LD), s2 = basis_entry(IBAS, i, 3, LD);
  const std::int64_t j2 = basis_entry(IBAS, i, 4, LD);
  const std::int64_t lp2 = basis_entry(IBAS, j, 2, LD), sp2 = basis_entry(IBAS, j, 3, LD);
  const double t6 = SIXJ(half(s2), half(l2), half(j2), half(lp2), half(sp2), 1.0);
  // sqrt(l (l + 1) (2l + 1)): sqrt(84) for the f shell.
  const double root = std::sqrt(((1.0 + XL) * XL) * (1.0 + 2.0 * XL));
  // (-1)^(J + S + L').
  const double sign = sign_of_doubled(j2 + s2 + lp2);
  return t6 * (sign * root);
}

}  // namespace quorvel::algebra
