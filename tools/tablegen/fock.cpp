/*
 * Provides integral arithmetic over scaled Slater determinants. One-body operators are held as one
 * root factor times integer a~+ a~ entries, and apply_operator, apply_pair_creation and component
 * act on integral vectors with fermion signs read from the bit masks. Scaled determinants are
 * orthogonal but not normalised, so matrix_element and inner weight each determinant by
 * det_weight. The operator tables are built once on first use and then returned as shared const
 * references; unit_tensor and double_tensor convert their normalised-orbital matrices through
 * one_body_from_matrix.
 */
#include "fock.hpp"

#include <array>
#include <bit>
#include <mutex>

namespace quorvel::tablegen {
namespace {

// N_m^2 = 720 (3+m)!/(3-m)!, indexed by m + 3.
mpz_class scaled_norm2(int m) {
  mpz_class num, den;
  mpz_fac_ui(num.get_mpz_t(), static_cast<unsigned long>(3 + m));
  mpz_fac_ui(den.get_mpz_t(), static_cast<unsigned long>(3 - m));
  // The product 720 (3+m)! is formed before the division, and (3-m)! divides 6! = 720, so the
  // division is exact: m = -1 gives 720 x 2 / 24 = 60, and m = 3 gives 720 x 720 = 518400.
  return 720 * num / den;
}

// Products of scaled_norm2 over the set bits of each of the 2^14 masks, built once; entry 0 is 1
// for the empty determinant.
const std::vector<mpz_class>& weight_table() {
  static const std::vector<mpz_class> table = [] {
    std::vector<mpz_class> t(1u << kSpinOrbitals);
    for (unsigned d = 0; d < t.size(); ++d) {
      mpz_class w = 1;
      for (int i = 0; i < kSpinOrbitals; ++i)
        if (d >> i & 1u) w *= scaled_norm2(orbital_m(i));
      t[d] = w;
    }
    return t;
  }();
  return table;
}

// Fermion sign of moving past the occupied orbitals below i.
int sign_below(unsigned d, int i) { return std::popcount(d & ((1u << i) - 1u)) % 2 ? -1 : 1; }

OneBody integral_operator(const std::vector<OneBody::Entry>& entries) {
  OneBody op;
  op.factor = SignedRoot::from_rational(1);
  op.entries = entries;
  return op;
}

// One-electron spherical components: <m'|u(k)_q|m> = (-1)^(3-m') (3 k 3; -m' q m).
SignedRoot unit_element(int k, int q, int mp, int m) {
  // The three_j arguments are doubled; 3 - mp lies in 0..6, so the remainder is the parity of the
  // phase.
  SignedRoot r = three_j(6, 2 * k, 6, -2 * mp, 2 * q, 2 * m);
  if ((3 - mp) % 2) r.sign = -r.sign;
  return r;
}

// <sigma'|s_q|sigma>: s_(+1) = -s+/sqrt 2, s_0 = s_z, s_(-1) = s-/sqrt 2.
SignedRoot spin_element(int q, int sp, int s) {
  SignedRoot r;
  // s_z gives +1/2 for sigma 0 and -1/2 for sigma 1, the ladder components have square 1/2, and
  // every other combination stays zero (sign 0).
  if (q == 0 && sp == s) return SignedRoot::from_rational(mpq_class(s == 0 ? 1 : -1, 2));
  if (q == 1 && sp == 0 && s == 1) { r.sign = -1; r.square = mpq_class(1, 2); }
  if (q == -1 && sp == 1 && s == 0) { r.sign = 1; r.square = mpq_class(1, 2); }
  return r;
}

}  // namespace

// Even indices are spin up and count +1, odd indices count -1, so the sum is 2 M_S.
int det_two_ms(Det d) {
  int ms = 0;
  for (int i = 0; i < kSpinOrbitals; ++i)
    if (d >> i & 1u) ms += orbital_spin(i) ? -1 : 1;
  return ms;
}

int det_ml(Det d) {
  int ml = 0;
  for (int i = 0; i < kSpinOrbitals; ++i)
    if (d >> i & 1u) ml += orbital_m(i);
  return ml;
}

const mpz_class& det_weight(Det d) { return weight_table()[d]; }

// Scans all 16384 masks upward, so the result is in mask order, the order the Vector maps use.
std::vector<Det> sector(int n, int two_ms, int ml) {
  std::vector<Det> out;
  for (unsigned d = 0; d < (1u << kSpinOrbitals); ++d)
    if (std::popcount(d) == n && det_two_ms(static_cast<Det>(d)) == two_ms && det_ml(static_cast<Det>(d)) == ml)
      out.push_back(static_cast<Det>(d));
  return out;
}

OneBody one_body_from_matrix(const SignedRoot (&matrix)[kSpinOrbitals][kSpinOrbitals]) {
  // Scaled element: o phi_from = sum_to <to|o|from> N_from / N_to phi_to.
  SignedRoot scaled[kSpinOrbitals][kSpinOrbitals];
  // base is the first non-zero scaled element in row-major (to, from) order; every other element
  // must be a rational multiple of it, or rational_ratio throws.
  const SignedRoot* base = nullptr;
  for (int to = 0; to < kSpinOrbitals; ++to)
    for (int from = 0; from < kSpinOrbitals; ++from) {
      const SignedRoot& e = matrix[to][from];
      if (e.is_zero()) continue;
      SignedRoot ratio;
      ratio.sign = 1;
      // The ratio is +sqrt(N_from^2 / N_to^2); canonicalize is needed because the two-argument
      // constructor does not reduce.
      ratio.square = mpq_class(scaled_norm2(orbital_m(from)), scaled_norm2(orbital_m(to)));
      ratio.square.canonicalize();
      scaled[to][from] = e * ratio;
      if (!base) base = &scaled[to][from];
    }
  OneBody op;
  // An all-zero matrix gives no entries and the default zero factor.
  if (!base) return op;
  std::vector<std::pair<std::pair<int, int>, mpq_class>> ratios;
  mpz_class lcm = 1;
  for (int to = 0; to < kSpinOrbitals; ++to)
    for (int from = 0; from < kSpinOrbitals; ++from) {
      if (scaled[to][from].is_zero()) continue;
      mpq_class r = rational_ratio(scaled[to][from], *base);
      mpz_lcm(lcm.get_mpz_t(), lcm.get_mpz_t(), r.get_den().get_mpz_t());
      ratios.push_back({{to, from}, r});
    }
  // Ratios 1 and 1/2 give lcm 2, factor base/2 and entries 2 and 1; after the multiplication by
  // the lcm each c has denominator 1.
  op.factor = *base * mpq_class(1, lcm);
  for (auto& [tf, r] : ratios) {
    mpq_class c = r * lcm;
    op.entries.push_back({tf.first, tf.second, c.get_num()});
  }
  return op;
}

// Each entry acts as a~+(to) a~(from). Annihilating from gives (-1) to the number of occupied
// orbitals below it, and creating to in the reduced mask gives the same count below to. Masks
// without from, or with to still occupied after the removal, contribute nothing. Zero sums are
// erased at the end, so the result holds only non-zero coefficients.
Vector apply_operator(const OneBody& op, const Vector& v) {
  Vector out;
  for (const auto& [d, c] : v) {
    for (const auto& e : op.entries) {
      unsigned dd = d;
      if (!(dd >> e.from & 1u)) continue;
      int s = sign_below(dd, e.from);
      dd &= ~(1u << e.from);
      if (dd >> e.to & 1u) continue;
      s *= sign_below(dd, e.to);
      dd |= 1u << e.to;
      mpz_class& slot = out[static_cast<Det>(dd)];
      if (s > 0) mpz_addmul(slot.get_mpz_t(), e.c.get_mpz_t(), c.get_mpz_t());
      else mpz_submul(slot.get_mpz_t(), e.c.get_mpz_t(), c.get_mpz_t());
    }
  }
  for (auto it = out.begin(); it != out.end();) it = it->second == 0 ? out.erase(it) : std::next(it);
  return out;
}

// The down orbital at -m is created before the up orbital at m, each with the sign of the orbitals
// below it; masks that already hold either orbital are skipped.
Vector apply_pair_creation(const Vector& v) {
  Vector out;
  for (const auto& [d, c] : v) {
    for (int m = -3; m <= 3; ++m) {
      const int up = spin_orbital(m, 0), down = spin_orbital(-m, 1);
      unsigned dd = d;
      if (dd >> down & 1u || dd >> up & 1u) continue;
      int s = sign_below(dd, down);
      dd |= 1u << down;
      s *= sign_below(dd, up);
      dd |= 1u << up;
      if ((3 - m) % 2) s = -s;
      mpz_class& slot = out[static_cast<Det>(dd)];
      if (s > 0) slot += c;
      else slot -= c;
    }
  }
  for (auto it = out.begin(); it != out.end();) it = it->second == 0 ? out.erase(it) : std::next(it);
  return out;
}

// Works backwards from D: the source mask is D without to, plus from. The sign product equals the
// one apply_operator gives that source, because rest and rest | from have the same bits below
// from.
mpz_class component(const OneBody& op, const Vector& v, Det d) {
  mpz_class sum = 0;
  for (const auto& e : op.entries) {
    if (!(d >> e.to & 1u)) continue;
    const unsigned rest = d & ~(1u << e.to);
    if (rest >> e.from & 1u) continue;
    auto it = v.find(static_cast<Det>(rest | 1u << e.from));
    if (it == v.end()) continue;
    if (sign_below(rest, e.from) * sign_below(rest, e.to) > 0)
      mpz_addmul(sum.get_mpz_t(), e.c.get_mpz_t(), it->second.get_mpz_t());
    else
      mpz_submul(sum.get_mpz_t(), e.c.get_mpz_t(), it->second.get_mpz_t());
  }
  return sum;
}

// Distinct scaled determinants are orthogonal, so only the weight of each bra determinant enters.
mpz_class matrix_element(const Vector& bra, const OneBody& op, const Vector& ket) {
  mpz_class sum = 0, t;
  for (const auto& [d, b] : bra) {
    t = component(op, ket, d) * b;
    mpz_addmul(sum.get_mpz_t(), t.get_mpz_t(), det_weight(d).get_mpz_t());
  }
  return sum;
}

mpz_class inner(const Vector& a, const Vector& b) {
  mpz_class sum = 0, t;
  auto ia = a.begin(), ib = b.begin();
  while (ia != a.end() && ib != b.end()) {
    if (ia->first < ib->first) ++ia;
    else if (ib->first < ia->first) ++ib;
    else {
      t = ia->second * ib->second;
      mpz_addmul(sum.get_mpz_t(), t.get_mpz_t(), det_weight(ia->first).get_mpz_t());
      ++ia, ++ib;
    }
  }
  return sum;
}

// L+ maps phi_m to phi_(m+1) with coefficient 1 for both spins; m stops at 2 because phi_3 has no
// higher state.
const OneBody& raise_l() {
  static const OneBody op = [] {
    std::vector<OneBody::Entry> e;
    for (int m = -3; m < 3; ++m)
      for (int s = 0; s < 2; ++s) e.push_back({spin_orbital(m + 1, s), spin_orbital(m, s), 1});
    return integral_operator(e);
  }();
  return op;
}

// Moves the down orbital at m to the up orbital at m with coefficient 1, since N_m does not depend
// on spin.
const OneBody& raise_s() {
  static const OneBody op = [] {
    std::vector<OneBody::Entry> e;
    for (int m = -3; m <= 3; ++m) e.push_back({spin_orbital(m, 0), spin_orbital(m, 1), 1});
    return integral_operator(e);
  }();
  return op;
}

// All components with |q| <= k are built once under call_once, with only same-spin elements set. A
// k or q + 6 out of range makes at() throw std::out_of_range, and an in-range slot with |q| > k
// holds an empty operator.
const OneBody& unit_tensor(int k, int q) {
  static std::array<std::array<OneBody, 13>, 7> table;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int kk = 0; kk <= 6; ++kk)
      for (int qq = -kk; qq <= kk; ++qq) {
        SignedRoot m[kSpinOrbitals][kSpinOrbitals];
        for (int to = 0; to < kSpinOrbitals; ++to)
          for (int from = 0; from < kSpinOrbitals; ++from)
            if (orbital_spin(to) == orbital_spin(from))
              m[to][from] = unit_element(kk, qq, orbital_m(to), orbital_m(from));
        table[kk][qq + 6] = one_body_from_matrix(m);
      }
  });
  return table.at(k).at(q + 6);
}

const OneBody& double_tensor(int qs, int ql) {
  static std::array<std::array<OneBody, 3>, 3> table;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b) {
        SignedRoot m[kSpinOrbitals][kSpinOrbitals];
        for (int to = 0; to < kSpinOrbitals; ++to)
          for (int from = 0; from < kSpinOrbitals; ++from)
            m[to][from] = spin_element(a, orbital_spin(to), orbital_spin(from)) *
                          unit_element(1, b, orbital_m(to), orbital_m(from));
        table[a + 1][b + 1] = one_body_from_matrix(m);
      }
  });
  return table.at(qs + 1).at(ql + 1);
}

// Coefficients -4 and 6 give gcd 2, first sign -1 and divisor -2, which leaves 2 and -3 and
// returns -1; an empty or all-zero vector is unchanged and returns 0.
int make_primitive(Vector& v) {
  mpz_class g = 0;
  for (const auto& [d, c] : v) mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), c.get_mpz_t());
  if (g == 0) return 0;
  const int s = sgn(v.begin()->second);
  if (s < 0) g = -g;
  for (auto& [d, c] : v) mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), g.get_mpz_t());
  return s;
}

}  // namespace quorvel::tablegen
