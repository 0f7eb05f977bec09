// The floor of a run: one call of the eigen-solver alone, on a matrix of the run's size and
// storage (leading dimension 3500, lower triangle, eigenvectors wanted).
//
//   bench_bare_solver real|complex N [default]
//
// `real` times DSYEVD, `complex` ZHEEVD. The matrix is dense with a spread spectrum
// (a diagonal of level energies plus small pseudo-random couplings), like a ligand-field
// Hamiltonian. A load beside it is started by the caller (bench/run_benchmarks.sh).
// Without `default` the call goes through the program's wrapper, with its thread and wait
// settings; with `default` the library is loaded and called directly, with its own defaults
// (no wait policy, no spin count, no thread count set). Prints "SOLVER <seconds> <threads>"
// (threads 0 for the library's default team).
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "algebra/lapack.hpp"
#include "io/capacities.hpp"
#include "io/large_array.hpp"

namespace {

namespace io = quorvel::io;
namespace algebra = quorvel::algebra;
constexpr std::int64_t LD = quorvel::NBMAX;

// Deterministic pseudo-random numbers in [-1, 1).
struct Lcg {
  std::uint64_t x = 88172645463325252ULL;
  double next() {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(x >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

// The library's own entry points, for the `default` reference (LP64 Fortran interface).
using Dsyevd = void (*)(const char*, const char*, const int*, double*, const int*, double*,
                        double*, const int*, int*, const int*, int*, std::size_t, std::size_t);
using Zheevd = void (*)(const char*, const char*, const int*, std::complex<double>*, const int*,
                        double*, std::complex<double>*, const int*, double*, const int*, int*,
                        const int*, int*, std::size_t, std::size_t);

template <class F>
F direct_symbol(const char* name) {
  static void* handle = nullptr;
  if (handle == nullptr) handle = ::dlopen(QUORVEL_SOLVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error(::dlerror());
  void* p = ::dlsym(handle, name);
  if (p == nullptr) throw std::runtime_error(std::string("no symbol ") + name);
  F f;
  std::memcpy(&f, &p, sizeof f);
  return f;
}

bool library_defaults = false;

void call_dsyevd(std::int64_t N, double* A, double* W, double* work, std::int64_t lwork,
                 std::int64_t* iwork, std::int64_t liwork) {
  if (!library_defaults) {
    algebra::DSYEVD('V', 'L', N, A, LD, W, work, lwork, iwork, liwork);
    return;
  }
  const int n = static_cast<int>(N), lda = static_cast<int>(LD), lw = static_cast<int>(lwork),
            liw = static_cast<int>(liwork);
  std::vector<int> iw(static_cast<std::size_t>(liwork));
  int info = 0;
  direct_symbol<Dsyevd>("dsyevd_")("V", "L", &n, A, &lda, W, work, &lw, iw.data(), &liw, &info,
                                   1, 1);
  if (info != 0) throw std::runtime_error("DSYEVD failed");
}

void call_zheevd(std::int64_t N, std::complex<double>* A, double* W, std::complex<double>* work,
                 std::int64_t lwork, double* rwork, std::int64_t lrwork, std::int64_t* iwork,
                 std::int64_t liwork) {
  if (!library_defaults) {
    algebra::ZHEEVD('V', 'L', N, A, LD, W, work, lwork, rwork, lrwork, iwork, liwork);
    return;
  }
  const int n = static_cast<int>(N), lda = static_cast<int>(LD), lw = static_cast<int>(lwork),
            lrw = static_cast<int>(lrwork), liw = static_cast<int>(liwork);
  std::vector<int> iw(static_cast<std::size_t>(liwork));
  int info = 0;
  direct_symbol<Zheevd>("zheevd_")("V", "L", &n, A, &lda, W, work, &lw, rwork, &lrw, iw.data(),
                                   &liw, &info, 1, 1);
  if (info != 0) throw std::runtime_error("ZHEEVD failed");
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double time_real(std::int64_t N) {
  io::LargeArray<double> A, W, work;
  io::LargeArray<std::int64_t> iwork;
  const std::int64_t lwork = 2 * N * N + 6 * N + 1, liwork = 5 * N + 3;
  if (!A.reserve(static_cast<std::size_t>(LD * LD)) || !W.reserve(static_cast<std::size_t>(LD)) ||
      !work.reserve(static_cast<std::size_t>(lwork)) || !iwork.reserve(static_cast<std::size_t>(liwork)))
    throw std::bad_alloc();
  Lcg g;
  for (std::int64_t j = 0; j < N; ++j) {
    A.data()[j + j * LD] = 20.0 * static_cast<double>(j);
    for (std::int64_t i = j + 1; i < N; ++i) A.data()[i + j * LD] = 50.0 * g.next();
  }
  const auto t0 = std::chrono::steady_clock::now();
  call_dsyevd(N, A.data(), W.data(), work.data(), lwork, iwork.data(), liwork);
  return seconds_since(t0);
}

double time_complex(std::int64_t N) {
  io::LargeArray<std::complex<double>> A, work;
  io::LargeArray<double> W, rwork;
  io::LargeArray<std::int64_t> iwork;
  const std::int64_t lwork = N * N + 2 * N, lrwork = 2 * N * N + 5 * N + 1, liwork = 5 * N + 3;
  if (!A.reserve(static_cast<std::size_t>(LD * LD)) || !W.reserve(static_cast<std::size_t>(LD)) ||
      !work.reserve(static_cast<std::size_t>(lwork)) ||
      !rwork.reserve(static_cast<std::size_t>(lrwork)) || !iwork.reserve(static_cast<std::size_t>(liwork)))
    throw std::bad_alloc();
  Lcg g;
  for (std::int64_t j = 0; j < N; ++j) {
    A.data()[j + j * LD] = 20.0 * static_cast<double>(j);
    for (std::int64_t i = j + 1; i < N; ++i) A.data()[i + j * LD] = {50.0 * g.next(), 50.0 * g.next()};
  }
  const auto t0 = std::chrono::steady_clock::now();
  call_zheevd(N, A.data(), W.data(), work.data(), lwork, rwork.data(), lrwork, iwork.data(),
              liwork);
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_bare_solver real|complex N [default]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const long n = std::atol(argv[2]);
  library_defaults = argc > 3 && std::string(argv[3]) == "default";
  if ((kind != "real" && kind != "complex") || n < 1 || n > LD) {
    std::fprintf(stderr, "bench_bare_solver: kind must be real or complex, N in 1..%ld\n",
                 static_cast<long>(LD));
    return 2;
  }
  double t = 0.0;
  try {
    t = kind == "real" ? time_real(n) : time_complex(n);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_bare_solver: %s\n", e.what());
    return 1;
  }
  std::printf("SOLVER %.3f %d\n", t, algebra::solver_threads());
  return 0;
}
