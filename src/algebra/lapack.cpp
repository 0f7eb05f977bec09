#include "algebra/lapack.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The library's Fortran entry points (LP64: 32-bit integers). The trailing size_t
// arguments are the hidden lengths of the character arguments.
extern "C" {
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
             double* w, double* work, const int* lwork, int* iwork, const int* liwork, int* info,
             std::size_t jobz_len, std::size_t uplo_len);
void zheevd_(const char* jobz, const char* uplo, const int* n, std::complex<double>* a,
             const int* lda, double* w, std::complex<double>* work, const int* lwork,
             double* rwork, const int* lrwork, int* iwork, const int* liwork, int* info,
             std::size_t jobz_len, std::size_t uplo_len);
void drot_(const int* n, double* dx, const int* incx, double* dy, const int* incy,
           const double* c, const double* s);
void zdrot_(const int* n, std::complex<double>* cx, const int* incx, std::complex<double>* cy,
            const int* incy, const double* c, const double* s);
// OpenBLAS's own thread control; in its OpenMP build it also sets the OpenMP team size.
void openblas_set_num_threads(int num_threads);
}

namespace quorvel::algebra {

namespace {

int last_solver_threads = 0;

// OpenMP threads of the solver library spin only briefly (GOMP_SPINCOUNT 2000, some tens of
// microseconds) at the end of each parallel region and then sleep. With the run time's
// default wait (3 ms of spinning), a team that shares its cores with work started after the
// thread count was chosen spends its time spinning for descheduled members: one DSYEVD of
// 3432 states took 130 s instead of 2 s on an 8-core machine when four busy processes
// started beside it. A wait without any spinning avoids that but pays a wake-up at every one
// of the many small regions of the tridiagonal reduction: 5.5 s instead of 2 s on a quiet
// machine. The brief spin keeps both (2 s quiet, 6 s beside the busy processes).
// The OpenMP run time reads its settings once, when it initialises; this function runs from
// the program's pre-initialisation array, before any library initialiser, so the setting is
// in place when it is read. A wait policy or spin count set by the user is kept.
extern "C" void quorvel_brief_openmp_wait(int, char**, char**) {
  if (std::getenv("OMP_WAIT_POLICY") == nullptr && std::getenv("GOMP_SPINCOUNT") == nullptr) {
    setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    setenv("GOMP_SPINCOUNT", "2000", 0);
  }
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const preinit_wait_policy)(
    int, char**, char**) = &quorvel_brief_openmp_wait;

int narrow(std::int64_t v) {
  if (v < INT_MIN || v > INT_MAX)
    throw std::out_of_range("LAPACK argument does not fit the library's 32-bit integers");
  return static_cast<int>(v);
}

// Cores in this process's CPU affinity mask (what a container or taskset leaves it).
int allowed_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

// Tasks runnable on the machine at this moment, this one included ("procs_running" of
// /proc/stat); 1 when the count cannot be read.
int runnable_tasks_now() {
  std::ifstream stat("/proc/stat");
  std::string key;
  long long value = 0;
  while (stat >> key) {
    if (key == "procs_running" && stat >> value) return value > 0 ? static_cast<int>(value) : 1;
    stat.ignore(1 << 20, '\n');
  }
  return 1;
}

// The steady load: the fewest runnable tasks seen in a few samples 1 ms apart, so that a
// process that only wakes briefly does not take a core from the solver.
int runnable_tasks() {
  int fewest = runnable_tasks_now();
  for (int k = 1; k < 8 && fewest > 1; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fewest = std::min(fewest, runnable_tasks_now());
  }
  return fewest;
}

void set_solver_threads() {
  const int cores = allowed_cores();
  const int others = runnable_tasks() - 1;
  int n = cores - (others > 0 ? others : 0);
  if (n < 1) n = 1;
  openblas_set_num_threads(n);
  last_solver_threads = n;
}

// The library's integer work list; LAPACK writes its minimum length into element 1.
std::vector<int> int_work(std::int64_t n) {
  return std::vector<int>(static_cast<std::size_t>(n > 0 ? n : 1));
}

void widen_back(const std::vector<int>& from, std::int64_t* to, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) to[i] = from[static_cast<std::size_t>(i)];
}

}  // namespace

void DSYEVD(char JOBZ, char UPLO, std::int64_t N, double* A, std::int64_t LDA, double* W,
            double* WORK, std::int64_t LWORK, std::int64_t* IWORK, std::int64_t LIWORK) {
  const int n = narrow(N), lda = narrow(LDA), lwork = narrow(LWORK), liwork = narrow(LIWORK);
  std::vector<int> iwork = int_work(LIWORK);
  int info = 0;
  set_solver_threads();
  dsyevd_(&JOBZ, &UPLO, &n, A, &lda, W, WORK, &lwork, iwork.data(), &liwork, &info, 1, 1);
  widen_back(iwork, IWORK, LIWORK);
  if (info != 0) throw SolverFailure(info);
}

void ZHEEVD(char JOBZ, char UPLO, std::int64_t N, std::complex<double>* A, std::int64_t LDA,
            double* W, std::complex<double>* WORK, std::int64_t LWORK, double* RWORK,
            std::int64_t LRWORK, std::int64_t* IWORK, std::int64_t LIWORK) {
  const int n = narrow(N), lda = narrow(LDA), lwork = narrow(LWORK), lrwork = narrow(LRWORK),
            liwork = narrow(LIWORK);
  std::vector<int> iwork = int_work(LIWORK);
  int info = 0;
  set_solver_threads();
  zheevd_(&JOBZ, &UPLO, &n, A, &lda, W, WORK, &lwork, RWORK, &lrwork, iwork.data(), &liwork,
          &info, 1, 1);
  widen_back(iwork, IWORK, LIWORK);
  if (info != 0) throw SolverFailure(info);
}

void DROT(std::int64_t N, double* DX, std::int64_t INCX, double* DY, std::int64_t INCY, double C,
          double S) {
  const int n = narrow(N), incx = narrow(INCX), incy = narrow(INCY);
  drot_(&n, DX, &incx, DY, &incy, &C, &S);
}

void ZDROT(std::int64_t N, std::complex<double>* CX, std::int64_t INCX, std::complex<double>* CY,
           std::int64_t INCY, double C, double S) {
  const int n = narrow(N), incx = narrow(INCX), incy = narrow(INCY);
  zdrot_(&n, CX, &incx, CY, &incy, &C, &S);
}

int solver_threads() { return last_solver_threads; }

}  // namespace quorvel::algebra
