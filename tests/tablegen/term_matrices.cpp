/*
 * Builds Hamiltonian matrices for f electrons and returns their eigenvalues through the LAPACK
 * routine zheevd. Wigner 3j and 6j symbols come from Racah sums over a precomputed long double
 * factorial table, with every angular momentum passed doubled. one_electron_matrix fills a full 14
 * x 14 matrix of ligand field and spin-orbit terms. term_spectrum lays out |S L J MJ> states from
 * a table's terms, takes the unit tensor and electrostatic elements from the table, and fills only
 * the lower triangle. That triangle is exactly what the "L" argument tells zheevd to read.
 */
#include "term_matrices.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

// Fortran LAPACK interface: every argument goes by pointer, and the matrix is column-major.
extern "C" void zheevd_(const char* jobz, const char* uplo, const int* n, std::complex<double>* a, const int* lda,
                        double* w, std::complex<double>* work, const int* lwork, double* rwork, const int* lrwork,
                        int* iwork, const int* liwork, int* info);

namespace quorvel::tablecheck {
namespace {

long double factorial(int n) {
  // Built once on first call and holds 0! through 119!; table.at throws std::out_of_range for n of
  // 120 or more.
  static const std::vector<long double> table = [] {
    std::vector<long double> f(120, 1.0L);
    for (std::size_t i = 1; i < f.size(); ++i) f[i] = f[i - 1] * static_cast<long double>(i);
    return f;
  }();
  if (n < 0) throw std::logic_error("factorial of a negative number");
  return table.at(static_cast<std::size_t>(n));
}

// Triangle coefficient of doubled arguments.
long double delta(int a, int b, int c) {
  // Halves its doubled arguments, e.g. delta(2,2,2) = 1!1!1!/4! = 1/24. It is only meaningful when
  // triangle holds, so callers check that first.
  return factorial((a + b - c) / 2) * factorial((a - b + c) / 2) * factorial((-a + b + c) / 2) / factorial((a + b + c) / 2 + 1);
}

// The even sum makes the halved sums integers, e.g. triangle(6,4,6): 4 <= 12, 4 >= 0, 16 even
// gives true.
bool triangle(int a, int b, int c) { return c <= a + b && c >= std::abs(a - b) && (a + b + c) % 2 == 0; }

// (-1)^(twice/2). Division truncates toward zero, so twice = -2 gives -1 % 2 = -1, which is
// nonzero and yields -1 as it should.
double parity(int twice) { return (twice / 2) % 2 ? -1.0 : 1.0; }

// <f||C(k)||f> = -7 (3 k 3; 0 0 0).
double c_reduced(int k) { return -7.0 * three_j(6, 2 * k, 6, 0, 0, 0); }

// B(k,-q) comes from the stored B(k,|q|). For example k = 4, q = -3 reads b[1][3] and returns
// -conj, because -3 % 2 is nonzero.
std::complex<double> field(const FieldParameters& p, int k, int q) {
  const std::complex<double> b = p.b[k / 2 - 1][std::abs(q)];
  if (q >= 0) return b;
  return (q % 2 ? -1.0 : 1.0) * std::conj(b);
}

}  // namespace

double three_j(int j1, int j2, int j3, int m1, int m2, int m3) {
  // Selection rules: a nonzero symbol needs m sum zero, the triangle, |m| <= j and j + m even.
  if (m1 + m2 + m3 != 0 || !triangle(j1, j2, j3)) return 0;
  if (std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m3) > j3) return 0;
  if ((j1 + m1) % 2 || (j2 + m2) % 2 || (j3 + m3) % 2) return 0;
  long double sum = 0;
  // tmin and tmax keep all six factorial arguments below nonnegative, so factorial never throws
  // inside the sum.
  const int tmin = std::max({0, (j2 - j3 - m1) / 2, (j1 - j3 + m2) / 2});
  const int tmax = std::min({(j1 + j2 - j3) / 2, (j1 - m1) / 2, (j2 + m2) / 2});
  for (int t = tmin; t <= tmax; ++t) {
    const int a[] = {t, (j3 - j2 + m1) / 2 + t, (j3 - j1 - m2) / 2 + t, (j1 + j2 - j3) / 2 - t, (j1 - m1) / 2 - t, (j2 + m2) / 2 - t};
    long double d = 1;
    for (int x : a) d *= factorial(x);
    sum += (t % 2 ? -1.0L : 1.0L) / d;
  }
  const long double pre = std::sqrt(delta(j1, j2, j3) * factorial((j1 + m1) / 2) * factorial((j1 - m1) / 2) *
                                    factorial((j2 + m2) / 2) * factorial((j2 - m2) / 2) * factorial((j3 + m3) / 2) *
                                    factorial((j3 - m3) / 2));
  // Racah's phase (-1)^(j1-j2-m3) on the prefactor times the alternating sum.
  return static_cast<double>(parity(j1 - j2 - m3) * pre * sum);
}

double six_j(int j1, int j2, int j3, int j4, int j5, int j6) {
  if (!triangle(j1, j2, j3) || !triangle(j1, j5, j6) || !triangle(j4, j2, j6) || !triangle(j4, j5, j3)) return 0;
  const int a[] = {(j1 + j2 + j3) / 2, (j1 + j5 + j6) / 2, (j4 + j2 + j6) / 2, (j4 + j5 + j3) / 2};
  const int b[] = {(j1 + j2 + j4 + j5) / 2, (j2 + j3 + j5 + j6) / 2, (j3 + j1 + j6 + j4) / 2};
  long double sum = 0;
  // t runs from the largest triad sum to the smallest quad sum. Outside that range some factorial
  // argument would be negative.
  for (int t = *std::max_element(a, a + 4); t <= *std::min_element(b, b + 3); ++t) {
    long double d = factorial(t - a[0]) * factorial(t - a[1]) * factorial(t - a[2]) * factorial(t - a[3]) *
                    factorial(b[0] - t) * factorial(b[1] - t) * factorial(b[2] - t);
    sum += (t % 2 ? -1.0L : 1.0L) * factorial(t + 1) / d;
  }
  return static_cast<double>(std::sqrt(delta(j1, j2, j3) * delta(j1, j5, j6) * delta(j4, j2, j6) * delta(j4, j5, j3)) * sum);
}

// a is taken by value because zheevd overwrites it. With jobz "N" only the eigenvalues, in
// ascending order, come back.
std::vector<double> hermitian_eigenvalues(std::vector<std::complex<double>> a, int n) {
  std::vector<double> w(static_cast<std::size_t>(n));
  int info = 0, lwork = -1, lrwork = -1, liwork = -1, iw = 0;
  std::complex<double> wq;
  double rq = 0;
  // A first call with lengths of -1 only reports the best workspace sizes in wq, rq and iw. The +1
  // below guards against truncation when converting them to int.
  zheevd_("N", "L", &n, a.data(), &n, w.data(), &wq, &lwork, &rq, &lrwork, &iw, &liwork, &info);
  lwork = static_cast<int>(wq.real()) + 1;
  lrwork = static_cast<int>(rq) + 1;
  liwork = iw + 1;
  std::vector<std::complex<double>> work(static_cast<std::size_t>(lwork));
  std::vector<double> rwork(static_cast<std::size_t>(lrwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  zheevd_("N", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &lrwork, iwork.data(), &liwork, &info);
  if (info != 0) throw std::runtime_error("zheevd failed");
  return w;
}

std::vector<std::complex<double>> one_electron_matrix(const FieldParameters& p) {
  // Column-major index i + 14j. Rows 0..6 hold spin up with m = -3..3, rows 7..13 spin down.
  std::vector<std::complex<double>> h(14 * 14);
  auto at = [&](int i, int j) -> std::complex<double>& { return h[static_cast<std::size_t>(i + 14 * j)]; };
  for (int s = 0; s < 2; ++s)
    for (int mp = -3; mp <= 3; ++mp)
      for (int m = -3; m <= 3; ++m)
        for (int k = 2; k <= 6; k += 2) {
          // c(k)_q raises m by q, so q = m' - m, and only |q| <= k contributes.
          const int q = mp - m;
          if (std::abs(q) > k) continue;
          // <m'|c(k)_q|m> = (-1)^(3-m') (3 k 3; -m' q m) <f||C(k)||f>
          const double c = ((3 - mp) % 2 ? -1.0 : 1.0) * three_j(6, 2 * k, 6, -2 * mp, 2 * q, 2 * m) * c_reduced(k);
          // The ligand field acts on orbit only, so it fills each spin block alone and
          // identically.
          at(mp + 3 + 7 * s, m + 3 + 7 * s) += field(p, k, q) * c;
        }
  // zeta l.s = zeta (lz sz + (l+ s- + l- s+)/2)
  for (int m = -3; m <= 3; ++m) {
    // The lz sz diagonal uses sz = +1/2 in the first block and -1/2 in the second.
    at(m + 3, m + 3) += p.zeta * m * 0.5;
    at(m + 3 + 7, m + 3 + 7) += -p.zeta * m * 0.5;
    if (m < 3) {
      // l+ s- takes (m, up) to (m+1, down), l- s+ back.
      const double lp = std::sqrt(12.0 - m * (m + 1.0));  // <m+1|l+|m>
      // Both mirror elements are written, so the matrix is full Hermitian, not only its lower
      // triangle.
      at(m + 4 + 7, m + 3) += 0.5 * p.zeta * lp;
      at(m + 3, m + 4 + 7) += 0.5 * p.zeta * lp;
    }
  }
  return h;
}

std::vector<double> one_electron_spectrum(const FieldParameters& p) { return hermitian_eigenvalues(one_electron_matrix(p), 14); }

std::vector<double> term_spectrum(const Table& t, const FieldParameters& p) {
  // J multiplets in basis order; the states of one multiplet are consecutive, MJ from J down.
  struct Multiplet {
    int term, two_j, first;
  };
  std::vector<Multiplet> multiplets;
  int n = 0;
  for (std::size_t i = 0; i < t.terms.size(); ++i) {
    const Term& term = t.terms[i];
    // 2J steps from |2L - 2S| to 2L + 2S. For example 4F (two_s 3, l 3) gives 2J = 3, 5, 7, 9,
    // that is 28 states.
    for (int j = std::abs(2 * term.l - term.two_s); j <= 2 * term.l + term.two_s; j += 2) {
      multiplets.push_back({static_cast<int>(i), j, n});
      n += j + 1;
    }
  }
  std::vector<std::complex<double>> h(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  auto at = [&](int row, int col) -> std::complex<double>& {
    return h[static_cast<std::size_t>(row) + static_cast<std::size_t>(n) * static_cast<std::size_t>(col)];
  };
  // Element with bra a, ket b of a section, from the line of either order; the exchanged element
  // carries (-1)^(L-L') for U(k) and (-1)^(S-S'+L-L') for V(11).
  auto element = [&](int section, int a, int b) {
    const Root* r = find_element(t, section, a, b);
    if (!r) return 0.0;
    double v = r->to_double();
    if (a > b) {
      const Term& ta = t.terms[static_cast<std::size_t>(a)];
      const Term& tb = t.terms[static_cast<std::size_t>(b)];
      // parity(2(La - Lb)) is (-1)^(La - Lb).
      int phase = 2 * (ta.l - tb.l);
      if (section == 3) phase += ta.two_s - tb.two_s;
      v *= parity(phase);
    }
    return v;
  };
  std::map<std::pair<int, int>, double> repulsion;
  for (const auto& e : t.electrostatic) {
    double v = 0;
    // Each coefficient is c times sqrt(r) weighted by E0..E3. Both orders are stored so lookups
    // ignore which term came first.
    for (std::size_t k = 0; k < 4; ++k) v += p.e[k] * e.e[k].c.get_d() * std::sqrt(e.e[k].r.get_d());
    repulsion[{e.bra, e.ket}] = v;
    repulsion[{e.ket, e.bra}] = v;
  }
  for (const Multiplet& y : multiplets)      // ket
    for (const Multiplet& x : multiplets) {  // bra
      // Only blocks on or below the diagonal are visited, matching the lower triangle zheevd
      // reads.
      if (x.first < y.first) continue;
      const Term& tx = t.terms[static_cast<std::size_t>(x.term)];
      const Term& ty = t.terms[static_cast<std::size_t>(y.term)];
      // Repulsion and spin-orbit are scalars: they join only equal J and equal MJ, hence index i
      // on both sides below.
      if (x.two_j == y.two_j) {
        std::complex<double> v = 0;
        auto it = repulsion.find({x.term, y.term});
        if (it != repulsion.end()) v += it->second;
        // zeta sum s.l = zeta sqrt(84) sum_q (-1)^q V(11)_(q,-q):
        // <S L J|..|S' L' J> = (-1)^(S' + L + J) {J L S; 1 S' L'} <S L||V(11)||S' L'>
        // (scalar product of a spin and an orbital tensor; Edmonds 1957, 7.1.6)
        const double so = element(3, x.term, y.term);
        if (so != 0)
          v += p.zeta * std::sqrt(84.0) * parity(ty.two_s + 2 * tx.l + x.two_j) *
               six_j(x.two_j, 2 * tx.l, tx.two_s, 2, ty.two_s, 2 * ty.l) * so;
        if (v != 0.0)
          for (int i = 0; i <= x.two_j; ++i) at(x.first + i, y.first + i) += v;
      }
      // U(k) acts on orbit only and needs equal spin.
      if (tx.two_s != ty.two_s) continue;
      // <S L J M|U(k)_q|S L' J' M'> = (-1)^(J-M) (J k J'; -M q M') <S L J||U(k)||S L' J'>,
      // <S L J||U(k)||S L' J'> = (-1)^(S+L'+J+k) sqrt((2J+1)(2J'+1)) {L J S; J' L' k} <L||U(k)||L'>
      // (U(k) acting on the second part of |S L J>; Edmonds 1957, 7.1.7)
      for (int k = 2; k <= 6; k += 2) {
        const double u = element(k / 2 - 1, x.term, y.term);
        if (u == 0) continue;
        const double reduced = c_reduced(k) * parity(tx.two_s + 2 * ty.l + x.two_j + 2 * k) *
                               std::sqrt((x.two_j + 1.0) * (y.two_j + 1.0)) *
                               six_j(2 * tx.l, x.two_j, tx.two_s, y.two_j, 2 * ty.l, 2 * k) * u;
        if (reduced == 0) continue;
        for (int i = 0; i <= x.two_j; ++i)
          for (int j = 0; j <= y.two_j; ++j) {
            const int row = x.first + i, col = y.first + j;
            // Only in the diagonal block (x == y) can row fall below col; those entries are
            // skipped.
            if (row < col) continue;
            // i counts down from MJ = J, so mx = 2J - 2i doubled; q2 is the doubled q.
            const int mx = x.two_j - 2 * i, my = y.two_j - 2 * j, q2 = mx - my;
            if (std::abs(q2) > 2 * k) continue;
            // parity(x.two_j - mx) supplies (-1)^(J-M) from the Wigner-Eckart form above.
            at(row, col) += field(p, k, q2 / 2) * parity(x.two_j - mx) * three_j(x.two_j, 2 * k, y.two_j, -mx, q2, my) * reduced;
          }
      }
    }
  return hermitian_eigenvalues(std::move(h), n);
}

}  // namespace quorvel::tablecheck
