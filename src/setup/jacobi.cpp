// Classical Jacobi eigen-solver for small real symmetric matrices (Jacobi 1846): each step
// annihilates the largest off-diagonal element, found through a recorded maximum per column.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "io/run_stop.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup {

namespace {

// The orientation check diagonalises 3 x 3 tensors, which converge in a handful of rotations;
// this bound only stops a pathological matrix from looping for ever.
constexpr std::int64_t kMaxRotations = 1000;

// Column-major access with 1-based indices.
struct Matrix {
  double* a;
  std::int64_t ld;
  double& operator()(std::int64_t i, std::int64_t j) const { return a[(i - 1) + (j - 1) * ld]; }
};

// Largest |A(i,j)|, i = 1..j-1, strictly greater wins; `skip` counts as zero.
void scan_column(const Matrix& A, std::int64_t j, std::int64_t skip, double& amax,
                 std::int64_t& imax) {
  amax = 0.0;
  for (std::int64_t i = 1; i < j; ++i) {
    const double v = i == skip ? 0.0 : std::abs(A(i, j));
    if (v > amax) {
      amax = v;
      imax = i;
    }
  }
}

// (x, y) := (c x + s y, c y - s x).
void rotate(double& x, double& y, double c, double s) {
  const double xo = x, yo = y;
  x = c * xo + s * yo;
  y = c * yo - s * xo;
}

void note_max(double v, std::int64_t row, double& amax, std::int64_t& imax) {
  if (std::abs(v) > amax) {
    amax = std::abs(v);
    imax = row;
  }
}

void sort_ascending(double* D, const Matrix& V, std::int64_t N) {
  for (std::int64_t i = 1; i < N; ++i) {
    std::int64_t m = i;
    for (std::int64_t k = i + 1; k <= N; ++k)
      if (D[k - 1] < D[m - 1]) m = k;
    if (m == i) continue;
    std::swap(D[i - 1], D[m - 1]);
    for (std::int64_t r = 1; r <= N; ++r) std::swap(V(r, i), V(r, m));
  }
}

}  // namespace

// Long by nature: the pivot search, the rotation and the renewal of the column maxima share
// their state step by step.
void EIGSYM(double* Ap, std::int64_t N, std::int64_t LDA, std::int64_t NOVEC, double* D,
            double* Vp, std::int64_t& NROT) {
  NROT = 0;
  if (N < 1) return;
  const Matrix A{Ap, LDA}, V{Vp, LDA};
  for (std::int64_t j = 1; j <= N; ++j) D[j - 1] = A(j, j);
  if (NOVEC == 0)
    for (std::int64_t j = 1; j <= N; ++j)
      for (std::int64_t i = 1; i <= N; ++i) V(i, j) = i == j ? 1.0 : 0.0;
  if (N == 1) return;

  std::vector<double> AMAX(static_cast<std::size_t>(N + 1), 0.0);
  std::vector<std::int64_t> IMAX(static_cast<std::size_t>(N + 1), 1);
  for (std::int64_t j = 2; j <= N; ++j) {
    IMAX[j] = 1;
    AMAX[j] = std::abs(A(1, j));
    for (std::int64_t i = 2; i < j; ++i) note_max(A(i, j), i, AMAX[j], IMAX[j]);
  }
  double THR = 1.0e38;
  for (;;) {
    double AM = 0.0;
    std::int64_t P = 0, Q = 0;
    for (std::int64_t j = 2; j <= N; ++j)
      if (AMAX[j] > AM) {
        AM = AMAX[j];
        P = IMAX[j];
        Q = j;
      }
    if (AM <= 0.0) break;
    if (THR <= 0.0 || THR >= AM) {
      double dmin = std::abs(D[0]);
      for (std::int64_t k = 2; k <= N; ++k) dmin = std::min(dmin, std::abs(D[k - 1]));
      THR = 1.0e-10 * dmin;
      if (THR >= AM) break;
    }
    if (NROT == kMaxRotations)
      io::error_stop("ERROR: NO CONVERGENCE OF THE JACOBI ROTATIONS IN EIGSYM");
    ++NROT;

    // t = tan of the rotation angle, the smaller root of t^2 + 2 theta t - 1 = 0. A pivot that
    // is exactly zero is rotated with t = 0, also when the two diagonal elements are equal
    // (theta would be 0/0).
    const double a = A(P, Q);
    double t = 0.0;
    if (a != 0.0) {
      const double theta = (D[P - 1] - D[Q - 1]) / (2.0 * a);
      t = 1.0 / (theta + (theta < 0.0 ? -1.0 : 1.0) * SAFHYP(theta, 1.0));
    }
    const double c = 1.0 / SAFHYP(1.0, t);
    const double s = t * c;
    const double dp = D[P - 1], dq = D[Q - 1];
    D[P - 1] = ((dq * t + 2.0 * a) * t + dp) * (c * c);
    D[Q - 1] = (c * c) * (dq - t * (2.0 * a - dp * t));
    A(P, Q) = 0.0;

    for (std::int64_t j = 2; j <= N; ++j)
      if (j != P && j != Q && (IMAX[j] == P || IMAX[j] == Q)) {
        std::int64_t imax = IMAX[j];
        scan_column(A, j, IMAX[j], AMAX[j], imax);
        IMAX[j] = imax;
      }
    AMAX[P] = 0.0;
    AMAX[Q] = 0.0;

    for (std::int64_t i = 1; i < P; ++i) {
      rotate(A(i, P), A(i, Q), c, s);
      note_max(A(i, P), i, AMAX[P], IMAX[P]);
      note_max(A(i, Q), i, AMAX[Q], IMAX[Q]);
    }
    for (std::int64_t i = P + 1; i < Q; ++i) {
      rotate(A(P, i), A(i, Q), c, s);
      note_max(A(i, Q), i, AMAX[Q], IMAX[Q]);
      note_max(A(P, i), P, AMAX[i], IMAX[i]);
    }
    for (std::int64_t i = Q + 1; i <= N; ++i) {
      rotate(A(P, i), A(Q, i), c, s);
      note_max(A(P, i), P, AMAX[i], IMAX[i]);
      note_max(A(Q, i), Q, AMAX[i], IMAX[i]);
    }
    if (NOVEC == 0)
      for (std::int64_t k = 1; k <= N; ++k) rotate(V(k, P), V(k, Q), c, s);
  }
  sort_ascending(D, V, N);
}

double SAFHYP(double a, double b) {
  // A non-finite argument would never meet the end test; its result is that of the formula.
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
  double p = std::max(std::abs(a), std::abs(b));
  if (p == 0.0) return 0.0;
  const double q = std::min(std::abs(a), std::abs(b)) / p;
  double r = q * q;
  for (;;) {
    const double t = 4.0 + r;
    if (t == 4.0) return p;
    const double s = r / t;
    const double u = 1.0 + s + s;
    p = u * p;
    r = r * ((s / u) * (s / u));
  }
}

void CROSS(double X1, double Y1, double Z1, double X2, double Y2, double Z2, double& X3,
           double& Y3, double& Z3) {
  X3 = Y1 * Z2 - Z1 * Y2;
  Y3 = Z1 * X2 - X1 * Z2;
  Z3 = X1 * Y2 - Y1 * X2;
}

}  // namespace quorvel::setup
