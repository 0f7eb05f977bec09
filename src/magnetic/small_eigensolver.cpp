// The small symmetric eigen-solver of the magnetic part: EISPACK TRED2 and TQL2 (Martin,
// Reinsch and Wilkinson 1968; Bowdler, Martin, Reinsch and Wilkinson 1968), with the
// precision constant 2^-30 and without the final sort. The order of the printed principal
// values and the signs of the printed direction angles come straight from these steps, so
// they follow the published algorithm operation by operation.
#include <cmath>

#include "magnetic/magnetic.hpp"

namespace quorvel::magnetic {

namespace {

// 1-based column-major element access.
struct ColumnMajor {
  double* p;
  std::int64_t ld;
  double& operator()(std::int64_t i, std::int64_t j) const { return p[(i - 1) + (j - 1) * ld]; }
};

// Householder step for row i (i >= 2): reduces Z(i, 1..i-1) and updates the leading block.
void householder_row(const ColumnMajor& z, double* D, double* E, std::int64_t i) {
  const std::int64_t l = i - 1;
  double h = 0.0;
  double scale = 0.0;
  if (l >= 2) {
    for (std::int64_t k = 1; k <= l; ++k) scale += std::fabs(z(i, k));
  }
  if (l < 2 || scale == 0.0) {
    E[i - 1] = z(i, l);
    D[i - 1] = 0.0;
    return;
  }
  for (std::int64_t k = 1; k <= l; ++k) {
    z(i, k) /= scale;
    h += z(i, k) * z(i, k);
  }
  double f = z(i, l);
  double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
  E[i - 1] = scale * g;
  h -= f * g;
  z(i, l) = f - g;
  f = 0.0;
  for (std::int64_t j = 1; j <= l; ++j) {
    z(j, i) = z(i, j) / (scale * h);
    g = 0.0;
    for (std::int64_t k = 1; k <= j; ++k) g += z(j, k) * z(i, k);
    for (std::int64_t k = j + 1; k <= l; ++k) g += z(k, j) * z(i, k);
    E[j - 1] = g / h;
    f += E[j - 1] * z(i, j);
  }
  const double hh = f / (h + h);
  for (std::int64_t j = 1; j <= l; ++j) {
    f = z(i, j);
    g = E[j - 1] - hh * f;
    E[j - 1] = g;
    for (std::int64_t k = 1; k <= j; ++k) z(j, k) = z(j, k) - f * E[k - 1] - g * z(i, k);
  }
  for (std::int64_t k = 1; k <= l; ++k) z(i, k) *= scale;
  D[i - 1] = h;
}

// One implicit-shift QL sweep on rows l..m, rotating the vectors in Z.
void ql_sweep(const ColumnMajor& z, std::int64_t n, double* D, double* E, std::int64_t l,
              std::int64_t m, double& f) {
  double g = D[l - 1];
  double p = (D[l] - g) / (2.0 * E[l - 1]);
  double r = std::sqrt(p * p + 1.0);
  double h = p >= 0.0 ? g - E[l - 1] / (p + r) : g - E[l - 1] / (p - r);
  for (std::int64_t i = l; i <= n; ++i) D[i - 1] -= h;
  f += h;
  p = D[m - 1];
  double c = 1.0;
  double s = 0.0;
  for (std::int64_t i = m - 1; i >= l; --i) {
    g = c * E[i - 1];
    h = c * p;
    if (std::fabs(p) >= std::fabs(E[i - 1])) {
      c = E[i - 1] / p;
      r = std::sqrt(c * c + 1.0);
      E[i] = s * p * r;
      s = c / r;
      c = 1.0 / r;
    } else {
      c = p / E[i - 1];
      r = std::sqrt(c * c + 1.0);
      E[i] = s * E[i - 1] * r;
      s = 1.0 / r;
      c = c * s;
    }
    p = c * D[i - 1] - s * g;
    D[i] = h + s * (c * g + s * D[i - 1]);
    for (std::int64_t k = 1; k <= n; ++k) {
      h = z(k, i + 1);
      z(k, i + 1) = s * z(k, i) + c * h;
      z(k, i) = c * z(k, i) - s * h;
    }
  }
  E[l - 1] = s * p;
  D[l - 1] = c * p;
}

}  // namespace

void TRED2(std::int64_t NM, std::int64_t N, const double* A, double* D, double* E, double* Z) {
  const ColumnMajor z{Z, NM};
  for (std::int64_t i = 1; i <= N; ++i)
    for (std::int64_t j = 1; j <= i; ++j) z(i, j) = A[(i - 1) + (j - 1) * NM];
  for (std::int64_t i = N; i >= 2; --i) householder_row(z, D, E, i);
  D[0] = 0.0;
  E[0] = 0.0;
  // Accumulation of the transformation.
  for (std::int64_t i = 1; i <= N; ++i) {
    const std::int64_t l = i - 1;
    if (D[i - 1] != 0.0) {
      for (std::int64_t j = 1; j <= l; ++j) {
        double g = 0.0;
        for (std::int64_t k = 1; k <= l; ++k) g += z(i, k) * z(k, j);
        for (std::int64_t k = 1; k <= l; ++k) z(k, j) -= g * z(k, i);
      }
    }
    D[i - 1] = z(i, i);
    z(i, i) = 1.0;
    for (std::int64_t j = 1; j <= l; ++j) {
      z(i, j) = 0.0;
      z(j, i) = 0.0;
    }
  }
}

void TQL2(std::int64_t NM, std::int64_t N, double* D, double* E, double* Z, std::int64_t& IERR) {
  // 2^-30: the convergence bound relative to the size of the tridiagonal elements.
  constexpr double kPrecision = 9.313225746154785e-10;
  constexpr int kMaxIterations = 30;
  const ColumnMajor z{Z, NM};
  IERR = 0;
  if (N == 1) return;
  for (std::int64_t i = 2; i <= N; ++i) E[i - 2] = E[i - 1];
  E[N - 1] = 0.0;
  double f = 0.0;
  double b = 0.0;
  for (std::int64_t l = 1; l <= N; ++l) {
    int j = 0;
    const double h = kPrecision * (std::fabs(D[l - 1]) + std::fabs(E[l - 1]));
    if (b < h) b = h;
    std::int64_t m = l;
    while (m < N && !(std::fabs(E[m - 1]) <= b)) ++m;
    if (m != l) {
      for (;;) {
        ++j;
        ql_sweep(z, N, D, E, l, m, f);
        if (std::fabs(E[l - 1]) <= b) break;
        if (j == kMaxIterations) {
          IERR = l;
          return;
        }
      }
    }
    D[l - 1] += f;
  }
}

}  // namespace quorvel::magnetic
