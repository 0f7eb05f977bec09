/*
 * Selects the two states of each pair of terms. bilinear gives the integral or rational part of an
 * element between two integral vectors, together with the factor that completes it.
 * candidate_directions turns one condition into a quadratic in the plane coordinates (alpha, beta)
 * and returns its rational roots. resolve_plane builds an orthogonal pair from each root, checks
 * every condition on it through section_element, and keeps the one distinct result.
 */
#include "planes.hpp"

#include <cstdlib>
#include <optional>

namespace quorvel::tablegen {
namespace {

// The triangle rule on plain integers, applied to L values and ranks.
bool triangle(int a, int b, int c) { return c <= a + b && c >= std::abs(a - b); }

struct Form {
  SignedRoot factor;  // element = factor x integral / sqrt(norm x norm)
  bool zero = false;
};

// The scalar operator sum over k of weight_k U(k).U(k): the electrostatic coefficients of
// E1 (without its constant), E2 and E3.
std::vector<std::pair<int, int>> scalar_weights(const std::string& section) {
  if (section == "E1") return {{2, 5}, {4, 9}, {6, 13}};
  if (section == "E2") return {{2, 715}, {4, -1170}, {6, 455}};
  if (section == "E3") return {{2, 55}, {4, 36}, {6, -91}};
  return {};
}

bool is_scalar(const std::string& section) { return section[0] == 'E'; }

// Integral (tensor) or rational (scalar) part of <x|O|y> and the factor that completes it.
mpq_class bilinear(const std::string& section, const Term& tx, const Vector& x, const Term& ty, const Vector& y,
                   Form& form) {
  form = {};
  if (is_scalar(section)) {
    form.factor = SignedRoot::from_rational(1);
    // A scalar only connects terms of equal S and L.
    if (tx.two_s != ty.two_s || tx.l != ty.l) { form.zero = true; return 0; }
    // U(k).U(k) is summed as (-1)^q U(k)_q U(k)_(-q) over q, applying U(k)_(-q) to y first; the
    // two root factors must multiply to a rational, or rational_ratio throws.
    mpq_class sum = 0;
    for (auto [k, w] : scalar_weights(section))
      for (int q = -k; q <= k; ++q) {
        const OneBody& lo = unit_tensor(k, -q);
        const OneBody& hi = unit_tensor(k, q);
        mpq_class c = rational_ratio(hi.factor * lo.factor, SignedRoot::from_rational(1)) * w;
        if (q % 2) c = -c;
        sum += c * mpq_class(matrix_element(x, hi, apply_operator(lo, y)));
      }
    return sum;
  }
  if (section == "V11") {
    const int qs2 = tx.two_s - ty.two_s, ql = tx.l - ty.l;
    // Spin rank 1 needs |2S - 2S'| <= 2 and 2S + 2S' >= 2, and the orbital part needs the triangle
    // with 1.
    if (std::abs(qs2) > 2 || !triangle(tx.l, ty.l, 1) || tx.two_s + ty.two_s < 2) { form.zero = true; return 0; }
    const OneBody& op = double_tensor(qs2 / 2, ql);
    // The 3j symbols are taken at M_S = S and M_L = L in both states, where the phase (-1)^(L-M)
    // is 1, so dividing by them turns the component into a reduced element.
    SignedRoot tj = three_j(tx.two_s, 2, ty.two_s, -tx.two_s, qs2, ty.two_s) *
                    three_j(2 * tx.l, 2, 2 * ty.l, -2 * tx.l, 2 * ql, 2 * ty.l);
    if (tj.is_zero()) { form.zero = true; return 0; }
    form.factor = op.factor / tj;
    return mpq_class(matrix_element(x, op, y));
  }
  // The digit after U is k; once the triangle test passes, q = L - L' lies in -k..k, a built
  // component.
  const int k = section[1] - '0';
  const int q = tx.l - ty.l;
  if (tx.two_s != ty.two_s || !triangle(tx.l, ty.l, k)) { form.zero = true; return 0; }
  const OneBody& op = unit_tensor(k, q);
  form.factor = op.factor / three_j(2 * tx.l, 2 * k, 2 * ty.l, -2 * tx.l, 2 * q, 2 * ty.l);
  return mpq_class(matrix_element(x, op, y));
}

// The value is factor x r / sqrt(nx ny), with the norms of the integral vectors, so it is the
// element between the normalised states.
SignedRoot complete(const Form& form, const mpq_class& r, const mpz_class& nx, const mpz_class& ny) {
  if (form.zero || r == 0) return {};
  SignedRoot v = form.factor * r;
  v.square /= mpq_class(nx * ny);
  v.square.canonicalize();
  return v;
}

// Accumulated coefficients 1/2 and 1/3 give lcm 6 and integers 3 and 2; the scale is lost, so
// callers recompute norms.
Vector combination(const mpq_class& a, const Vector& va, const mpq_class& b, const Vector& vb) {
  std::map<Det, mpq_class> acc;
  for (const auto& [d, c] : va) acc[d] += a * mpq_class(c);
  for (const auto& [d, c] : vb) acc[d] += b * mpq_class(c);
  mpz_class lcm = 1;
  for (const auto& [d, c] : acc) mpz_lcm(lcm.get_mpz_t(), lcm.get_mpz_t(), c.get_den().get_mpz_t());
  Vector v;
  for (const auto& [d, c] : acc)
    if (c != 0) {
      mpq_class s = c * lcm;
      v[d] = s.get_num();
    }
  make_primitive(v);
  return v;
}

// The pair states (x0, x1) with x_slot along t = (alpha, beta) in the basis (a, b) and the
// other state orthogonal to it.
std::pair<Vector, Vector> pair_from_direction(int slot, const mpq_class& alpha, const mpq_class& beta, const Vector& a,
                                              const Vector& b) {
  Vector x = combination(alpha, a, beta, b);
  // y = <x|b> a - <x|a> b, so <x|y> = <x|b><x|a> - <x|a><x|b> = 0.
  Vector y = combination(mpq_class(inner(x, b)), a, mpq_class(-inner(x, a)), b);
  if (slot == 0) return {x, y};
  return {y, x};
}

// Rational directions (alpha, beta) with A alpha^2 + B alpha beta + C beta^2 = 0.
std::vector<std::pair<mpq_class, mpq_class>> quadratic_roots(const mpq_class& A, const mpq_class& B, const mpq_class& C) {
  std::vector<std::pair<mpq_class, mpq_class>> out;
  // With A = 0, beta = 0 always solves the equation, and B alpha + C beta = 0 gives (-C, B). With
  // A != 0, beta = 0 would force alpha = 0, so fixing beta = 1 loses no direction: A = 1, B = 0, C
  // = -4 gives (2, 1) and (-2, 1).
  if (A == 0) {
    out.push_back({1, 0});
    if (B != 0) out.push_back({-C, B});
    return out;
  }
  mpq_class disc = B * B - 4 * A * C, root;
  if (disc < 0 || !rational_sqrt(disc, root)) return {};
  out.push_back({(-B + root) / (2 * A), 1});
  if (root != 0) out.push_back({(-B - root) / (2 * A), 1});
  return out;
}

// Directions (alpha, beta) in the plane that can meet one condition on its own.
std::vector<std::pair<mpq_class, mpq_class>> candidate_directions(const PlaneCondition& c, const Term& ta, const Vector& a,
                                                                  const Vector& b, const std::vector<Term>& terms) {
  Form f;
  if (c.other >= 0) {
    const Term& o = terms[static_cast<std::size_t>(c.other)];
    mpq_class ra, rb;
    if (c.other_is_bra) {
      ra = bilinear(c.section, o, o.state, ta, a, f);
      rb = bilinear(c.section, o, o.state, ta, b, f);
    } else {
      ra = bilinear(c.section, ta, a, o, o.state, f);
      rb = bilinear(c.section, ta, b, o, o.state, f);
    }
    // bilinear is linear in the ket or bra vector, so alpha ra + beta rb is the integral part for
    // alpha a + beta b, and f is the same for a and b. If both parts are zero, this condition
    // proposes no direction.
    if (ra == 0 && rb == 0) return {};
    // (rb, -ra) makes alpha ra + beta rb vanish.
    if (c.value.is_zero()) return {{rb, -ra}};
    // A non-zero element fixes the direction through its square (the signs are free):
    // (alpha ra + beta rb)^2 = rho x^T N x with rho = value^2 norm(other) / factor^2.
    const mpq_class rho = c.value.square * mpq_class(o.norm2) / f.factor.square;
    return quadratic_roots(ra * ra - rho * mpq_class(inner(a, a)), 2 * ra * rb - 2 * rho * mpq_class(inner(a, b)),
                           rb * rb - rho * mpq_class(inner(b, b)));
  }
  // x^T M x = rho x^T N x with rho = value / factor.
  const mpq_class maa = bilinear(c.section, ta, a, ta, a, f), mab = bilinear(c.section, ta, a, ta, b, f),
                  mba = bilinear(c.section, ta, b, ta, a, f), mbb = bilinear(c.section, ta, b, ta, b, f);
  if (f.zero) return {};
  // Here x^T M x / x^T N x = value / factor, with N the Gram matrix from inner; that ratio must be
  // rational, or rational_ratio throws.
  const mpq_class rho = c.value.is_zero() ? mpq_class(0) : rational_ratio(c.value, f.factor);
  const mpq_class A = maa - rho * mpq_class(inner(a, a)), B = mab + mba - 2 * rho * mpq_class(inner(a, b)),
                  C = mbb - rho * mpq_class(inner(b, b));
  return quadratic_roots(A, B, C);
}

// Valid because combination leaves every vector primitive with a positive first coefficient.
bool same_direction(const Vector& x, const Vector& y) { return x == y; }

}  // namespace

SignedRoot section_element(const std::string& section, const Term& x, const Term& y) {
  Form f;
  mpq_class r = bilinear(section, x, x.state, y, y.state, f);
  return complete(f, r, x.norm2, y.norm2);
}

void resolve_plane(std::vector<Term>& terms, std::size_t first, const std::vector<PlaneCondition>& conditions) {
  Term& t0 = terms[first];
  Term& t1 = terms[first + 1];
  const Vector a = t0.state, b = t1.state;
  std::vector<std::pair<Vector, Vector>> found;
  for (const auto& c : conditions)
    for (auto& [alpha, beta] : candidate_directions(c, t0, a, b, terms)) {
      auto cand = pair_from_direction(c.slot, alpha, beta, a, b);
      bool ok = true;
      for (const auto& check : conditions) {
        // The probe copies the pair term, so its quantum numbers stay and only the state and its
        // norm change.
        Term probe = check.slot == 0 ? t0 : t1;
        probe.state = check.slot == 0 ? cand.first : cand.second;
        probe.norm2 = inner(probe.state, probe.state);
        SignedRoot v;
        if (check.other < 0) v = section_element(check.section, probe, probe);
        else if (check.other_is_bra) v = section_element(check.section, terms[static_cast<std::size_t>(check.other)], probe);
        else v = section_element(check.section, probe, terms[static_cast<std::size_t>(check.other)]);
        // Off the diagonal a non-zero value is compared up to its sign.
        const bool met = check.other >= 0 && !check.value.is_zero()
                             ? !v.is_zero() && v.square == check.value.square
                             : v == check.value;
        if (!met) { ok = false; break; }
      }
      if (!ok) continue;
      bool seen = false;
      for (auto& f : found) seen = seen || (same_direction(f.first, cand.first) && same_direction(f.second, cand.second));
      if (!seen) found.push_back(cand);
    }
  // A direction proposed by several conditions counts once; no choice, or two distinct ones,
  // throws.
  if (found.size() != 1)
    throw GeneratorError(concat("plane of ", t0.label, "/", t1.label, ": ", found.size(), " choices meet the conditions"));
  t0.state = found[0].first;
  t1.state = found[0].second;
  t0.norm2 = inner(t0.state, t0.state);
  t1.norm2 = inner(t1.state, t1.state);
}

}  // namespace quorvel::tablegen
