#include "terms.hpp"

#include <algorithm>

namespace quorvel::tablegen {
namespace {

using QRow = std::vector<mpq_class>;

// Basis of the null space of a rational matrix by reduction to row echelon form. Basis vector
// j has 1 in free column free[j] and 0 in the other free columns.
struct Kernel {
  std::vector<QRow> basis;
  std::vector<int> free;
};

Kernel null_space(std::vector<QRow> rows, int ncols) {
  std::vector<int> pivot_col;
  std::size_t r = 0;
  for (int c = 0; c < ncols && r < rows.size(); ++c) {
    std::size_t p = r;
    while (p < rows.size() && rows[p][c] == 0) ++p;
    if (p == rows.size()) continue;
    std::swap(rows[r], rows[p]);
    const mpq_class inv = 1 / rows[r][c];
    for (int j = c; j < ncols; ++j)
      if (rows[r][j] != 0) rows[r][j] *= inv;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == r || rows[i][c] == 0) continue;
      const mpq_class f = rows[i][c];
      for (int j = c; j < ncols; ++j)
        if (rows[r][j] != 0) rows[i][j] -= f * rows[r][j];
    }
    pivot_col.push_back(c);
    ++r;
  }
  Kernel k;
  std::vector<bool> is_pivot(static_cast<std::size_t>(ncols), false);
  for (int c : pivot_col) is_pivot[static_cast<std::size_t>(c)] = true;
  for (int f = 0; f < ncols; ++f) {
    if (is_pivot[static_cast<std::size_t>(f)]) continue;
    QRow x(static_cast<std::size_t>(ncols), mpq_class(0));
    x[static_cast<std::size_t>(f)] = 1;
    for (std::size_t i = 0; i < pivot_col.size(); ++i)
      x[static_cast<std::size_t>(pivot_col[i])] = -rows[i][static_cast<std::size_t>(f)];
    k.basis.push_back(std::move(x));
    k.free.push_back(f);
  }
  return k;
}

Vector integral_vector(const std::vector<Det>& dets, const QRow& x) {
  mpz_class lcm = 1;
  for (const auto& q : x) mpz_lcm(lcm.get_mpz_t(), lcm.get_mpz_t(), q.get_den().get_mpz_t());
  Vector v;
  for (std::size_t i = 0; i < dets.size(); ++i)
    if (x[i] != 0) {
      mpq_class s = x[i] * lcm;
      v[dets[i]] = s.get_num();
    }
  return v;
}

// The highest-weight space of 2S, L in f^n: kernel of S+ and L+ on M_S = S, M_L = L.
struct HighestWeight {
  std::vector<Det> dets;
  std::vector<Vector> basis;  // integral; basis[j] is non-zero at free_det[j] only among them
  std::vector<Det> free_det;
};

HighestWeight highest_weight(int n, int two_s, int l) {
  HighestWeight hw;
  hw.dets = sector(n, two_s, l);
  std::map<Det, std::size_t> row_of;
  std::vector<QRow> rows;
  const auto ncols = hw.dets.size();
  for (std::size_t c = 0; c < ncols; ++c) {
    for (const OneBody* op : {&raise_s(), &raise_l()}) {
      Vector unit;
      unit.emplace(hw.dets[c], 1);
      Vector img = apply_operator(*op, unit);
      // Rows are labelled by the image determinant; S+ and L+ images lie in different
      // sectors, so one map serves both.
      for (const auto& [d, x] : img) {
        auto [it, fresh] = row_of.try_emplace(d, rows.size());
        if (fresh) rows.emplace_back(ncols, mpq_class(0));
        rows[it->second][c] += mpq_class(x);
      }
    }
  }
  Kernel k = null_space(std::move(rows), static_cast<int>(ncols));
  for (std::size_t j = 0; j < k.basis.size(); ++j) {
    hw.basis.push_back(integral_vector(hw.dets, k.basis[j]));
    hw.free_det.push_back(hw.dets[static_cast<std::size_t>(k.free[j])]);
  }
  return hw;
}

// Coordinates of a vector of the highest-weight space in its basis.
QRow coordinates(const HighestWeight& hw, const std::map<Det, mpq_class>& v) {
  QRow c;
  for (std::size_t j = 0; j < hw.basis.size(); ++j) {
    auto it = v.find(hw.free_det[j]);
    mpq_class x = it == v.end() ? mpq_class(0) : it->second;
    c.push_back(x / mpq_class(hw.basis[j].at(hw.free_det[j])));
  }
  return c;
}

// Coordinates of C b for the Casimir-type operator C = sum over k of weight_k U(k).U(k),
// U(k).U(k) = sum_q (-1)^q U(k)_q U(k)_-q.
QRow casimir_coordinates(const HighestWeight& hw, const Vector& b, const std::vector<std::pair<int, int>>& weights) {
  std::map<Det, mpq_class> out;
  for (auto [k, weight] : weights)
    for (int q = -k; q <= k; ++q) {
      const OneBody& lo = unit_tensor(k, -q);
      const OneBody& hi = unit_tensor(k, q);
      mpq_class c = rational_ratio(hi.factor * lo.factor, SignedRoot::from_rational(1)) * weight;
      if (q % 2) c = -c;
      Vector mid = apply_operator(lo, b);
      for (Det d : hw.free_det) out[d] += c * mpq_class(component(hi, mid, d));
    }
  return coordinates(hw, out);
}

mpq_class so7_casimir(const std::array<int, 3>& w) {
  // 5 g(W), g(W) = (w1(w1+5) + w2(w2+3) + w3(w3+1))/10 (Racah 1949)
  return fraction(w[0] * (w[0] + 5) + w[1] * (w[1] + 3) + w[2] * (w[2] + 1), 2);
}

mpq_class g2_casimir(const GroupLabel& u) {
  // 4 g(U), g(U) = (u1^2 + u1 u2 + u2^2 + 5 u1 + 4 u2)/12
  return fraction(u.u1 * u.u1 + u.u1 * u.u2 + u.u2 * u.u2 + 5 * u.u1 + 4 * u.u2, 3);
}

const std::vector<GroupLabel>& group_labels() {
  static const std::vector<GroupLabel> all = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1},
                                              {2, 2}, {3, 0}, {3, 1}, {4, 0}};
  return all;
}

using QMatrix = std::vector<QRow>;  // QMatrix[i][j]: row i, column j

// Joint kernel of (A - a) and (B - b) in the coordinates of a d-dimensional space.
std::vector<QRow> joint_eigenspace(const QMatrix& a, const mpq_class& ea, const QMatrix& b, const mpq_class& eb) {
  const std::size_t d = a.size();
  std::vector<QRow> rows;
  for (const QMatrix* m : {&a, &b}) {
    const mpq_class& e = m == &a ? ea : eb;
    for (std::size_t i = 0; i < d; ++i) {
      QRow r = (*m)[i];
      r[i] -= e;
      rows.push_back(std::move(r));
    }
  }
  return null_space(std::move(rows), static_cast<int>(d)).basis;
}

bool is_eigenvector(const QMatrix& m, const QRow& x, const mpq_class& e) {
  for (std::size_t i = 0; i < m.size(); ++i) {
    mpq_class s = 0;
    for (std::size_t j = 0; j < x.size(); ++j) s += m[i][j] * x[j];
    if (s != e * x[i]) return false;
  }
  return true;
}

std::map<Det, mpq_class> rational_map(const Vector& v) {
  std::map<Det, mpq_class> m;
  for (const auto& [d, c] : v) m.emplace(d, mpq_class(c));
  return m;
}

Vector combine(const HighestWeight& hw, const QRow& x) {
  std::map<Det, mpq_class> acc;
  for (std::size_t j = 0; j < x.size(); ++j)
    if (x[j] != 0)
      for (const auto& [d, c] : hw.basis[j]) acc[d] += x[j] * mpq_class(c);
  QRow dense;
  for (Det d : hw.dets) dense.push_back(acc.count(d) ? acc[d] : mpq_class(0));
  return integral_vector(hw.dets, dense);
}

// Condon-Shortley state of f2: the coefficient of a+(3, up) a+(L-3, up for S = 1, down for
// S = 0)|0> is positive (electron 1 in m = 3 created first).
int condon_shortley_sign(const Term& t) {
  const Det d = static_cast<Det>(1u << spin_orbital(3, 0) | 1u << spin_orbital(t.l - 3, t.two_s == 2 ? 0 : 1));
  auto it = t.state.find(d);
  if (it == t.state.end() || it->second == 0) throw GeneratorError("f2 state without its Condon-Shortley determinant");
  return sgn(it->second);
}

void finish_state(Term& t) {
  t.norm2 = inner(t.state, t.state);
}

}  // namespace

int group_label_order(const GroupLabel& u) {
  const auto& all = group_labels();
  return static_cast<int>(std::find(all.begin(), all.end(), u) - all.begin());
}

std::array<int, 3> so7_label(int two_s, int v) {
  // Two-column diagram of columns a = v/2 + S and b = v/2 - S; a column longer than 3 is
  // replaced by its complement 7 - a.
  int a = (v + two_s) / 2, b = (v - two_s) / 2;
  if (a > 3) a = 7 - a;
  if (b > 3) b = 7 - b;
  if (a < b) std::swap(a, b);
  std::array<int, 3> w{};
  for (int i = 0; i < 3; ++i) w[static_cast<std::size_t>(i)] = (i < b ? 1 : 0) + (i < a ? 1 : 0);
  return w;
}

char l_letter(int l) { return "SPDFGHIKLMNOQ"[l]; }

namespace {

// The Casimir matrices of SO(7) and G2 in the coordinates of a highest-weight space.
std::pair<QMatrix, QMatrix> casimir_matrices(const HighestWeight& hw) {
  const std::size_t d = hw.basis.size();
  QMatrix c_so7(d, QRow(d)), c_g2(d, QRow(d));
  for (std::size_t j = 0; j < d; ++j) {
    QRow a = casimir_coordinates(hw, hw.basis[j], {{1, 3}, {3, 7}, {5, 11}});
    QRow b = casimir_coordinates(hw, hw.basis[j], {{1, 3}, {5, 11}});
    for (std::size_t i = 0; i < d; ++i) c_so7[i][j] = a[i], c_g2[i][j] = b[i];
  }
  return {c_so7, c_g2};
}

// The states of one joint eigenspace (labels already set in found): Q+ images of the partners
// in f^(n-2) for v < n, the eigenspace's rational basis for v = n.
void fill_states(std::vector<Term>& found, const std::vector<QRow>& space, const HighestWeight& hw,
                 const std::pair<QMatrix, QMatrix>& casimirs, const std::vector<Term>* previous) {
  const Term& label = found.front();
  if (label.v == label.n) {
    for (std::size_t r = 0; r < space.size(); ++r) {
      found[r].state = combine(hw, space[r]);
      make_primitive(found[r].state);
    }
    return;
  }
  std::size_t r = 0;
  for (std::size_t pi = 0; pi < previous->size(); ++pi) {
    const Term& p = (*previous)[pi];
    if (p.two_s != label.two_s || p.l != label.l || p.v != label.v || !(p.u == label.u)) continue;
    if (r == found.size()) throw GeneratorError("more partners than states");
    Vector img = apply_pair_creation(p.state);
    const QRow x = coordinates(hw, rational_map(img));
    if (!is_eigenvector(casimirs.first, x, so7_casimir(label.w)) || !is_eigenvector(casimirs.second, x, g2_casimir(label.u)))
      throw GeneratorError("quasispin image outside its eigenspace");
    found[r].partner = static_cast<int>(pi);
    found[r++].state = std::move(img);
  }
  if (r != found.size()) throw GeneratorError("states without a partner in f^(n-2)");
}

// The terms of one 2S+1 and L, in the order v, U, rank, with their labels.
std::vector<Term> classify_block(int n, int two_s, int l, const std::vector<Term>* previous) {
  const HighestWeight hw = highest_weight(n, two_s, l);
  std::vector<Term> block;
  if (hw.basis.empty()) return block;
  const auto casimirs = casimir_matrices(hw);
  for (int v = n % 2; v <= n; v += 2) {
    if (v < two_s) continue;
    const auto w = so7_label(two_s, v);
    for (const GroupLabel& u : group_labels()) {
      const std::vector<QRow> space = joint_eigenspace(casimirs.first, so7_casimir(w), casimirs.second, g2_casimir(u));
      if (space.empty()) continue;
      std::vector<Term> found(space.size());
      for (std::size_t r = 0; r < space.size(); ++r) {
        Term& t = found[r];
        t.n = n, t.two_s = two_s, t.l = l, t.v = v, t.w = w, t.u = u, t.rank = static_cast<int>(r);
      }
      fill_states(found, space, hw, casimirs, previous);
      for (auto& t : found) block.push_back(std::move(t));
    }
  }
  if (block.size() != hw.basis.size()) throw GeneratorError("classification does not exhaust a highest-weight space");
  for (std::size_t i = 0; i < block.size(); ++i) {
    Term& t = block[i];
    t.label = concat(static_cast<char>('1' + t.two_s), l_letter(t.l));
    if (block.size() > 1) {
      t.index = static_cast<int>(i + 1);
      t.label += "123456789A"[i];
    }
    if (n == 2 && t.v == n && condon_shortley_sign(t) < 0)
      for (auto& [det, c] : t.state) c = -c;
    finish_state(t);
  }
  return block;
}

}  // namespace

std::vector<Term> build_terms(int n, const std::vector<Term>* previous) {
  std::vector<Term> terms;
  // 2S+1 descending, then L ascending.
  for (int two_s = std::min(n, 14 - n); two_s >= 0; two_s -= 2)
    for (int l = 0; l <= 12; ++l)
      for (auto& t : classify_block(n, two_s, l, previous)) terms.push_back(std::move(t));
  return terms;
}

}  // namespace quorvel::tablegen
