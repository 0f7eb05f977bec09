// The wrapper's DSYEVD and ZHEEVD against the library's own drivers, called directly on the
// same matrices: eigenvalues and eigenvectors must agree bit for bit. Run by the wrapper's
// tests in a child with a team of one (OPENBLAS_NUM_THREADS=1), so that both calls use the
// same thread count. Prints one line per case that differs, then "identical" or "differ".
#include <dlfcn.h>

#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "algebra/lapack.hpp"

namespace {

using cd = std::complex<double>;
using Dsyevd = void (*)(const char*, const char*, const int*, double*, const int*, double*,
                        double*, const int*, int*, const int*, int*, std::size_t, std::size_t);
using Zheevd = void (*)(const char*, const char*, const int*, cd*, const int*, double*, cd*,
                        const int*, double*, const int*, int*, const int*, int*, std::size_t,
                        std::size_t);

void* library() {
  static void* h = ::dlopen(QUORVEL_SOLVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return h;
}

struct Lcg {
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  double next() {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(x >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

bool same(const void* a, const void* b, std::size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// A dense matrix with a spread spectrum, times `scale`, in the lower triangle of an lda x n
// array; the upper triangle and the rows below n hold other values, which neither driver
// may use or change differently.
template <class T>
std::vector<T> matrix(int n, int lda, double scale, Lcg& g) {
  std::vector<T> a(static_cast<std::size_t>(lda) * n);
  for (auto& v : a) {
    if constexpr (std::is_same_v<T, cd>)
      v = cd(g.next(), g.next());
    else
      v = g.next();
  }
  for (int j = 0; j < n; ++j) {
    a[j + static_cast<std::size_t>(j) * lda] = scale * (10.0 * j + g.next());
    for (int i = j + 1; i < n; ++i) a[i + static_cast<std::size_t>(j) * lda] *= scale;
  }
  return a;
}

bool real_case(int n, int lda, double scale, Lcg& g) {
  const auto own = reinterpret_cast<Dsyevd>(::dlsym(library(), "dsyevd_"));
  std::vector<double> a = matrix<double>(n, lda, scale, g), b = a;
  const int lwork = 2 * n * n + 6 * n + 1, liwork = 5 * n + 3;
  std::vector<double> wa(n), wb(n), work(lwork);
  std::vector<std::int64_t> iwork(liwork);
  quorvel::algebra::DSYEVD('V', 'L', n, a.data(), lda, wa.data(), work.data(), lwork, iwork.data(), liwork);
  std::vector<int> iw(liwork);
  int info = 0;
  own("V", "L", &n, b.data(), &lda, wb.data(), work.data(), &lwork, iw.data(), &liwork, &info, 1, 1);
  const bool ok = info == 0 && same(wa.data(), wb.data(), n * sizeof(double)) &&
                  same(a.data(), b.data(), a.size() * sizeof(double));
  if (!ok) std::printf("DSYEVD n=%d lda=%d scale=%g differs\n", n, lda, scale);
  return ok;
}

// `classes` > 1: only elements between rows and columns of equal index modulo `classes` are
// kept, so the matrix falls apart into blocks (contiguous ones with `contiguous`): its
// reflectors end in zeros or its eigenvector columns are zero in whole stretches of rows.
bool complex_case(int n, int lda, double scale, int extra_work, Lcg& g, int classes = 1,
                  bool contiguous = false) {
  const auto own = reinterpret_cast<Zheevd>(::dlsym(library(), "zheevd_"));
  std::vector<cd> a = matrix<cd>(n, lda, scale, g);
  const int size = (n + classes - 1) / classes;
  for (int j = 0; j < n; ++j)
    for (int i = j + 1; i < n; ++i) {
      const bool apart = contiguous ? i / size != j / size : i % classes != j % classes;
      if (classes > 1 && apart) a[i + static_cast<std::size_t>(j) * lda] = 0.0;
    }
  std::vector<cd> b = a;
  for (int j = 0; j < n; ++j) {  // a Hermitian diagonal is real
    a[j + static_cast<std::size_t>(j) * lda].imag(0.0);
    b[j + static_cast<std::size_t>(j) * lda].imag(0.0);
  }
  const int lwork = n * n + 2 * n + extra_work, lrwork = 2 * n * n + 5 * n + 1, liwork = 5 * n + 3;
  std::vector<double> wa(n), wb(n), rwork(lrwork);
  std::vector<cd> work(lwork);
  std::vector<std::int64_t> iwork(liwork);
  quorvel::algebra::ZHEEVD('V', 'L', n, a.data(), lda, wa.data(), work.data(), lwork, rwork.data(),
                           lrwork, iwork.data(), liwork);
  std::vector<int> iw(liwork);
  int info = 0;
  own("V", "L", &n, b.data(), &lda, wb.data(), work.data(), &lwork, rwork.data(), &lrwork,
      iw.data(), &liwork, &info, 1, 1);
  const bool ok = info == 0 && same(wa.data(), wb.data(), n * sizeof(double)) &&
                  same(a.data(), b.data(), a.size() * sizeof(cd));
  if (!ok) std::printf("ZHEEVD n=%d lda=%d scale=%g extra=%d differs\n", n, lda, scale, extra_work);
  return ok;
}

}  // namespace

int main() {
  if (library() == nullptr) {
    std::printf("no library\n");
    return 2;
  }
  Lcg g;
  bool ok = true;
  // Orders below, at and above the panel width (32) and the crossover of the blocked
  // reduction, one with several panels and an unblocked rest; matrices scaled into the
  // drivers' safe range from below and from above.
  struct Case {
    int n, lda;
    double scale;
  } const cases[] = {{2, 2, 1.0},   {17, 20, 1.0}, {32, 32, 1.0}, {33, 40, 1.0}, {70, 75, 1.0},
                     {300, 310, 1.0}, {90, 90, 1e-160}, {90, 96, 1e160}};
  for (const Case& c : cases) {
    ok &= real_case(c.n, c.lda, c.scale, g);
    ok &= complex_case(c.n, c.lda, c.scale, 0, g);
  }
  // A longer complex work list: the back-transformation is the library's blocked one.
  ok &= complex_case(300, 300, 1.0, 64 * 300 + 65 * 64, g);
  // Matrices in blocks: the back-transformation's shortened reflectors and columns.
  ok &= complex_case(150, 150, 1.0, 0, g, 3, true);
  ok &= complex_case(151, 160, 1.0, 0, g, 3, false);
  ok &= complex_case(97, 97, 1.0, 0, g, 2, false);
  std::printf(ok ? "identical\n" : "differ\n");
  return ok ? 0 : 1;
}
