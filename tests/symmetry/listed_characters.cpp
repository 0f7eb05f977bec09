#include "listed_characters.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace quorvel::symmetry::testing {

namespace {

using C = std::complex<double>;
using SU2 = std::array<std::array<C, 2>, 2>;
using Matrix = std::vector<std::vector<C>>;

constexpr double kPi = 3.14159265358979323846;

// ---- the eigenvector listing ---------------------------------------------------------------

// A fixed-width field of a listing row as a number.
double field(std::string_view line, std::size_t at, std::size_t width) {
  char text[32] = {};
  line.substr(at, width).copy(text, std::min<std::size_t>(width, sizeof text - 1));
  return std::strtod(text, nullptr);
}

struct Block {
  std::vector<std::size_t> columns;  // 0-based levels
  std::vector<std::string_view> rows;
};

// Blocks: "    NR   2J    2MJ" and the vector numbers, an empty line, then one row per basis
// state: 3I6 and, per vector, F10.4 (real problem) or 2F10.4 1X (real and imaginary part).
std::vector<Block> listing_blocks(std::string_view text) {
  std::vector<Block> blocks;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find('\n', at);
    if (next == std::string_view::npos) next = text.size();
    const std::string_view line = text.substr(at, next - at);
    at = next + 1;
    if (line.rfind("    NR   2J    2MJ", 0) == 0) {
      blocks.emplace_back();
      std::istringstream numbers{std::string(line.substr(18))};
      for (std::size_t j; numbers >> j;) blocks.back().columns.push_back(j - 1);
    } else if (!blocks.empty() && line.size() >= 18 && line.find_first_not_of(' ') < 6 &&
               std::isdigit(static_cast<unsigned char>(line[17]))) {
      blocks.back().rows.push_back(line);
    }
  }
  return blocks;
}

}  // namespace

ListedVectors listed_vectors(const std::string& output) {
  ListedVectors v;
  const std::size_t begin = output.find(" ALL EIGENVECTORS CALCULATED");
  const std::size_t end = output.find(" EIGENVALUES ", begin);
  if (begin == std::string::npos || end == std::string::npos) return v;
  const std::vector<Block> blocks =
      listing_blocks(std::string_view(output).substr(begin, end - begin));
  if (blocks.empty() || blocks.front().columns.empty()) return v;
  const Block& first = blocks.front();
  v.n = static_cast<std::int64_t>(first.rows.size());
  for (std::string_view row : first.rows) {
    v.two_j.push_back(static_cast<int>(field(row, 6, 6)));
    v.two_mj.push_back(static_cast<int>(field(row, 12, 6)));
  }
  const std::size_t n = first.rows.size();
  const bool complex_layout = first.rows.front().size() > 18 + 10 * first.columns.size();
  v.re.assign(n * n, 0.0);
  if (complex_layout) v.im.assign(n * n, 0.0);
  for (const Block& b : blocks) {
    for (std::size_t k = 0; k < b.rows.size() && k < n; ++k) {
      for (std::size_t c = 0; c < b.columns.size() && b.columns[c] < n; ++c) {
        const std::size_t at = k + b.columns[c] * n;
        if (complex_layout) {
          v.re[at] = field(b.rows[k], 18 + 21 * c, 10);
          v.im[at] = field(b.rows[k], 28 + 21 * c, 10);
        } else {
          v.re[at] = field(b.rows[k], 18 + 10 * c, 10);
        }
      }
    }
  }
  return v;
}

namespace {

// ---- SU(2), the Wigner matrices and the 3 x 3 rotations -----------------------------------

// exp(-i omega n.sigma / 2) in the basis |1/2, +1/2>, |1/2, -1/2>.
SU2 rotation(std::array<double, 3> axis, double omega) {
  const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double x = axis[0] / norm, y = axis[1] / norm, z = axis[2] / norm;
  const double c = std::cos(0.5 * omega), s = std::sin(0.5 * omega);
  return {{{C(c, -z * s), C(-y * s, -x * s)}, {C(y * s, -x * s), C(c, z * s)}}};
}

SU2 product(const SU2& a, const SU2& b) {
  SU2 r{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
  return r;
}

SU2 inverse(const SU2& a) {
  return {{{std::conj(a[0][0]), std::conj(a[1][0])}, {std::conj(a[0][1]), std::conj(a[1][1])}}};
}

bool same(const SU2& a, const SU2& b) {
  double d = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) d = std::max(d, std::abs(a[i][j] - b[i][j]));
  return d < 1e-9;
}

double factorial(int n) { return std::tgamma(n + 1.0); }

// D^J(U), rows and columns in the basis order 2MJ = 2J, 2J - 2, ..., -2J. The state |J, M> is
// the polynomial u^(J+M) v^(J-M) / sqrt((J+M)! (J-M)!) of the two spinor states (Schwinger),
// which gives the Condon-Shortley phases; U u = U00 u + U10 v and U v = U01 u + U11 v.
Matrix wigner(int two_j, const SU2& u) {
  const int n = two_j + 1;
  Matrix d(n, std::vector<C>(n));
  for (int col = 0; col < n; ++col) {
    const int p = two_j - col;  // J + M
    const int q = col;          // J - M
    std::vector<C> poly = {1.0};  // coefficient of u^k v^(degree - k)
    const auto multiply = [&poly](C cu, C cv) {
      std::vector<C> next(poly.size() + 1);
      for (std::size_t k = 0; k < poly.size(); ++k) {
        next[k + 1] += poly[k] * cu;
        next[k] += poly[k] * cv;
      }
      poly = next;
    };
    for (int i = 0; i < p; ++i) multiply(u[0][0], u[1][0]);
    for (int i = 0; i < q; ++i) multiply(u[0][1], u[1][1]);
    for (int row = 0; row < n; ++row) {
      const int k = two_j - row;  // J + M'
      d[row][col] = poly[k] * std::sqrt(factorial(k) * factorial(two_j - k) /
                                        (factorial(p) * factorial(q)));
    }
  }
  return d;
}

C trace(const Matrix& m) {
  C t = 0;
  for (std::size_t i = 0; i < m.size(); ++i) t += m[i][i];
  return t;
}

// The rotation of space that U stands for: R_ij = Tr(sigma_i U sigma_j U^+) / 2.
std::array<std::array<double, 3>, 3> space_rotation(const SU2& u) {
  const C i(0, 1);
  const SU2 sigma[3] = {{{{0, 1}, {1, 0}}}, {{{0, -i}, {i, 0}}}, {{{1, 0}, {0, -1}}}};
  std::array<std::array<double, 3>, 3> r{};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const SU2 m = product(product(sigma[a], u), product(sigma[b], inverse(u)));
      r[a][b] = 0.5 * (m[0][0] + m[1][1]).real();
    }
  return r;
}

// Sign of the permutation part of a signed permutation matrix (the rotations of O).
int permutation_sign(const std::array<std::array<double, 3>, 3>& r) {
  int p[3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      if (std::abs(r[a][b]) > 0.5) p[a] = b;
  int inversions = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) inversions += p[a] > p[b];
  return inversions % 2 == 0 ? 1 : -1;
}

std::vector<SU2> generators(RotationGroup g) {
  switch (g) {
    case RotationGroup::O: return {rotation({0, 0, 1}, kPi / 2), rotation({1, 1, 1}, 2 * kPi / 3)};
    case RotationGroup::D4: return {rotation({0, 0, 1}, kPi / 2), rotation({1, 0, 0}, kPi)};
    default: return {rotation({0, 0, 1}, 2 * kPi / 3), rotation({0, 1, 0}, kPi)};
  }
}

// Characters of the irreducible representations (Koster's numbering) on an element U,
// from the spin characters chi_J = Tr D^J(U) and the one-dimensional representations that
// the rotation R of U gives.
std::vector<C> irreducible_characters(RotationGroup g, const SU2& u) {
  const auto chi = [&u](int two_j) { return trace(wigner(two_j, u)); };
  const auto r = space_rotation(u);
  const double a2 = std::round(r[2][2]);  // D4, D3: +1 when z stays, -1 when it turns over
  switch (g) {
    case RotationGroup::O: {
      // A2: the sign of the permutation of the axes; T2 = A2 x T1, E1/2 x A2 = E5/2, and
      // D^2 = E + T2.
      const double s = permutation_sign(r);
      return {1.0, s, chi(4) - s * chi(2), chi(2), s * chi(2), chi(1), s * chi(1), chi(3)};
    }
    case RotationGroup::D4: {
      // B1: +1 where the x axis stays on itself (C4^2 and the C2' axes x, y), -1 elsewhere;
      // D^1 = A2 + E; E3/2 = B1 x E1/2.
      const double b1 = std::abs(r[0][0]) > 0.5 ? 1.0 : -1.0;
      return {1.0, a2, b1, a2 * b1, chi(2) - a2, chi(1), b1 * chi(1)};
    }
    default: {
      // D^1 = A2 + E. G5, G6: the one-dimensional representations on |3/2, +-3/2>,
      // eigenvectors of the rotation by pi about y with the eigenvalues +i and -i.
      const Matrix d0 = wigner(3, rotation({0, 1, 0}, kPi));
      // d0 maps |3/2, 3/2> (index 0) and |3/2, -3/2> (index 3) onto each other.
      std::vector<C> w = {-C(0, 1) * d0[0][3], 0.0, 0.0, 1.0};
      const double norm = std::sqrt(std::norm(w[0]) + std::norm(w[3]));
      for (C& x : w) x /= norm;
      const Matrix d = wigner(3, u);
      C g5 = 0;
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) g5 += std::conj(w[a]) * d[a][b] * w[b];
      return {1.0, a2, chi(2) - a2, chi(1), g5, std::conj(g5)};
    }
  }
}

}  // namespace

GroupCharacters::GroupCharacters(RotationGroup g) {
  // The double group: closure of the generators in SU(2).
  std::vector<SU2> elements = {rotation({0, 0, 1}, 0.0)};
  for (std::size_t at = 0; at < elements.size(); ++at)
    for (const SU2& gen : generators(g)) {
      const SU2 x = product(elements[at], gen);
      bool known = false;
      for (const SU2& e : elements) known = known || same(e, x);
      if (!known) elements.push_back(x);
    }
  std::vector<bool> assigned(elements.size(), false);
  for (std::size_t a = 0; a < elements.size(); ++a) {
    if (assigned[a]) continue;
    Class c{0, {}, {}};
    c.u[0][0] = elements[a][0][0];
    c.u[0][1] = elements[a][0][1];
    c.u[1][0] = elements[a][1][0];
    c.u[1][1] = elements[a][1][1];
    for (const SU2& h : elements) {
      const SU2 x = product(product(h, elements[a]), inverse(h));
      for (std::size_t b = 0; b < elements.size(); ++b)
        if (!assigned[b] && same(elements[b], x)) {
          assigned[b] = true;
          ++c.size;
        }
    }
    classes_.push_back(c);
  }
  for (Class& c : classes_) {
    const SU2 u = {{{c.u[0][0], c.u[0][1]}, {c.u[1][0], c.u[1][1]}}};
    const std::vector<C> row = irreducible_characters(g, u);
    for (int two_j = 0; two_j <= kLargestTwoJ; ++two_j) {
      Wigner w{two_j + 1, {}, {}};
      for (const auto& r : wigner(two_j, u))
        for (const C& x : r) {
          w.re.push_back(x.real());
          w.im.push_back(x.imag());
        }
      c.wigner.push_back(std::move(w));
    }
    if (irreps_.empty()) irreps_.resize(row.size());
    for (std::size_t m = 0; m < row.size(); ++m) irreps_[m].push_back(row[m]);
  }
}

int GroupCharacters::order() const {
  int h = 0;
  for (const Class& c : classes_) h += c.size;
  return h;
}

int GroupCharacters::dimension(int m) const {
  return static_cast<int>(std::lround(irreps_[m - 1][0].real()));
}

std::complex<double> GroupCharacters::multiplicity(int m, const std::vector<C>& f) const {
  C sum = 0;
  for (std::size_t c = 0; c < classes_.size(); ++c)
    sum += static_cast<double>(classes_[c].size) * std::conj(irreps_[m - 1][c]) * f[c];
  return sum / static_cast<double>(order());
}

double GroupCharacters::orthogonality_defect() const {
  double worst = 0;
  for (int a = 1; a <= irrep_count(); ++a)
    for (int b = 1; b <= irrep_count(); ++b)
      worst = std::max(worst, std::abs(multiplicity(a, irreps_[b - 1]) - (a == b ? 1.0 : 0.0)));
  return worst;
}

int GroupCharacters::dimension_square_sum() const {
  int sum = 0;
  for (int m = 1; m <= irrep_count(); ++m) sum += dimension(m) * dimension(m);
  return sum;
}

namespace {

// y := D(U) x for the vector x (real and imaginary parts, imaginary part absent in the real
// problem), multiplet by multiplet.
void turn(const ListedVectors& v, const std::vector<GroupCharacters::Wigner>& d, std::size_t col,
          std::vector<double>& yr, std::vector<double>& yi) {
  const std::size_t n = static_cast<std::size_t>(v.n);
  const double* xr = v.re.data() + col * n;
  const double* xi = v.im.empty() ? nullptr : v.im.data() + col * n;
  for (std::size_t start = 0; start < n; start += static_cast<std::size_t>(v.two_j[start]) + 1) {
    const GroupCharacters::Wigner& m = d.at(static_cast<std::size_t>(v.two_j[start]));
    const std::size_t size = static_cast<std::size_t>(m.size);
    for (std::size_t r = 0; r < size; ++r) {
      double sr = 0, si = 0;
      for (std::size_t s = 0; s < size; ++s) {
        const double dr = m.re[r * size + s], di = m.im[r * size + s];
        const double ar = xr[start + s], ai = xi ? xi[start + s] : 0.0;
        sr += dr * ar - di * ai;
        si += dr * ai + di * ar;
      }
      yr[start + r] = sr;
      yi[start + r] = si;
    }
  }
}

}  // namespace

GroupCharacters::SetCharacter GroupCharacters::of_levels(
    const ListedVectors& v, const std::vector<std::int64_t>& levels) const {
  const std::size_t n = static_cast<std::size_t>(v.n);
  const std::size_t count = levels.size();
  SetCharacter out;
  std::vector<std::vector<double>> yr(count, std::vector<double>(n)), yi = yr;
  for (const Class& c : classes_) {
    for (std::size_t a = 0; a < count; ++a)
      turn(v, c.wigner, static_cast<std::size_t>(levels[a]), yr[a], yi[a]);
    // <v_b| D |v_a>: the trace is the character, the sum of squares the dimension when the
    // levels span a representation.
    C chi = 0;
    double weight = 0;
    for (std::size_t b = 0; b < count; ++b) {
      const std::size_t col = static_cast<std::size_t>(levels[b]) * n;
      const double* br = v.re.data() + col;
      const double* bi = v.im.empty() ? nullptr : v.im.data() + col;
      for (std::size_t a = 0; a < count; ++a) {
        double sr = 0, si = 0;
        for (std::size_t k = 0; k < n; ++k) {
          const double xr = br[k], xi = bi ? -bi[k] : 0.0;  // conjugate
          sr += xr * yr[a][k] - xi * yi[a][k];
          si += xr * yi[a][k] + xi * yr[a][k];
        }
        if (a == b) chi += C(sr, si);
        weight += sr * sr + si * si;
      }
    }
    out.chi.push_back(chi);
    out.invariance_defect += std::abs(static_cast<double>(count) - weight);
  }
  return out;
}

std::string label_mismatch(const GroupCharacters& group, bool with_inversion, int nconf,
                           const ListedVectors& v, const std::vector<std::int64_t>& levels,
                           const std::vector<std::string>& labels) {
  std::ostringstream why;
  const GroupCharacters::SetCharacter set = group.of_levels(v, levels);
  if (set.invariance_defect > 0.05 * static_cast<double>(levels.size())) {
    why << "the levels span no representation (defect " << set.invariance_defect << ")";
    return why.str();
  }
  std::vector<C> rest = set.chi;
  int blanks = 0;
  for (const std::string& raw : labels) {
    std::string label = raw;
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (label.empty()) {
      ++blanks;
      continue;
    }
    const char sign = with_inversion ? (nconf % 2 == 0 ? '+' : '-') : '\0';
    std::size_t digits = 1;
    while (digits < label.size() && std::isdigit(static_cast<unsigned char>(label[digits])))
      ++digits;
    const int m = digits > 1 ? std::atoi(label.substr(1, digits - 1).c_str()) : 0;
    const std::string tail = label.substr(digits);
    if (label[0] != 'G' || m < 1 || m > group.irrep_count() ||
        tail != (sign ? std::string(1, sign) : std::string())) {
      why << "label '" << label << "' names no representation of this parity";
      return why.str();
    }
    for (std::size_t c = 0; c < rest.size(); ++c)
      rest[c] -= group.chi(m, c) / static_cast<double>(group.dimension(m));
  }
  // What the blank members hold must itself be a representation of their number of states.
  int states = 0;
  bool whole = true;
  for (int m = 1; m <= group.irrep_count(); ++m) {
    const C n = group.multiplicity(m, rest);
    const double k = std::round(n.real());
    whole = whole && std::abs(n - k) < 0.1 && k >= 0;
    states += static_cast<int>(k) * group.dimension(m);
  }
  if (whole && states == blanks) return "";
  why << "the levels hold";
  for (int m = 1; m <= group.irrep_count(); ++m) {
    const C n = group.multiplicity(m, set.chi);
    if (std::abs(n) > 0.1) why << " " << n.real() << " x G" << m;
  }
  why << "; labelled";
  for (const std::string& l : labels) why << " '" << l << "'";
  return why.str();
}

}  // namespace quorvel::symmetry::testing
