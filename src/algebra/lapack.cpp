#include "algebra/lapack.hpp"

#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "io/run_stop.hpp"

namespace quorvel::algebra {

namespace {

// The library's Fortran entry points (LP64: 32-bit integers). The trailing size_t
// arguments are the hidden lengths of the character arguments.
using Dsyevd = void (*)(const char* jobz, const char* uplo, const int* n, double* a,
                        const int* lda, double* w, double* work, const int* lwork, int* iwork,
                        const int* liwork, int* info, std::size_t jobz_len, std::size_t uplo_len);
using Zheevd = void (*)(const char* jobz, const char* uplo, const int* n, std::complex<double>* a,
                        const int* lda, double* w, std::complex<double>* work, const int* lwork,
                        double* rwork, const int* lrwork, int* iwork, const int* liwork,
                        int* info, std::size_t jobz_len, std::size_t uplo_len);
using Drot = void (*)(const int* n, double* dx, const int* incx, double* dy, const int* incy,
                      const double* c, const double* s);
using Zdrot = void (*)(const int* n, std::complex<double>* cx, const int* incx,
                       std::complex<double>* cy, const int* incy, const double* c,
                       const double* s);
// OpenBLAS's own thread control; in its OpenMP build it also sets the OpenMP team size.
using SetNumThreads = void (*)(int num_threads);

struct SolverLibrary {
  Dsyevd dsyevd = nullptr;
  Zheevd zheevd = nullptr;
  Drot drot = nullptr;
  Zdrot zdrot = nullptr;
  SetNumThreads set_num_threads = nullptr;
};

int last_solver_threads = 0;

// OpenMP threads of the solver library spin only briefly (GOMP_SPINCOUNT 2000, some tens of
// microseconds) at the end of each parallel region and then sleep. With the run time's
// default wait (3 ms of spinning), a team that shares its cores with work started after the
// thread count was chosen spends its time spinning for descheduled members: one DSYEVD of
// 3432 states took 130 s instead of 2 s on an 8-core machine when four busy processes
// started beside it. A wait without any spinning avoids that but pays a wake-up at every one
// of the many small regions of the tridiagonal reduction: 5.5 s instead of 2 s on a quiet
// machine. The brief spin keeps both (2 s quiet, 6 s beside the busy processes).
// A wait policy or spin count set by the user is kept.
void set_brief_openmp_wait() {
  if (std::getenv("OMP_WAIT_POLICY") == nullptr && std::getenv("GOMP_SPINCOUNT") == nullptr) {
    setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    setenv("GOMP_SPINCOUNT", "2000", 0);
  }
}

// The solver threads the user asked for: the first of OPENBLAS_NUM_THREADS,
// GOTO_NUM_THREADS and OMP_NUM_THREADS (its first entry) that holds a positive number, the
// order in which OpenBLAS reads them; 0 when none does.
int requested_threads = 0;

int threads_from_environment() {
  for (const char* name : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"}) {
    const char* v = std::getenv(name);
    if (v == nullptr) continue;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end != v && n > 0) return n > INT_MAX ? INT_MAX : static_cast<int>(n);
  }
  return 0;
}

// Address space. OpenBLAS maps one buffer (BUFFER_SIZE, 128 MiB on x86-64) for each thread
// of its team when it starts and whenever the team grows, and one for the calling thread at
// a level-2 or level-3 call; it keeps them all. A buffer that cannot be mapped it tries
// again, forever: under an address-space limit (RLIMIT_AS, "ulimit -v", a common batch
// setting) its start-up with one buffer for every core spun before the program began.
// So, under a limit, the library starts with a team of one (its OpenMP build takes the
// start-up team from OMP_NUM_THREADS), and before each solver call the team is sized to the
// room the limit leaves, the stacks of its threads counted with their buffers.
struct AddressSpace {
  std::uint64_t limit = 0;           // the soft limit in bytes; 0 when there is none
  std::uint64_t before_library = 0;  // bytes mapped before the library was loaded
  std::uint64_t buffer = 0;          // bytes of one buffer: what loading took, or more
  int held_buffers = 1;              // buffers the library holds (a team of one at start)
  int held_threads = 0;              // team threads besides the caller, kept by OpenMP
};
AddressSpace address_space;

// The buffer of the library's x86-64 builds, and the room its loading needs: the buffer,
// its code and that of the OpenMP and Fortran run times.
constexpr std::uint64_t kLibraryBuffer = std::uint64_t{128} << 20;
constexpr std::uint64_t kLoadRoom = kLibraryBuffer + (std::uint64_t{96} << 20);
// Kept free at a solver call beyond the buffers and stacks of its team.
constexpr std::uint64_t kSolverMargin = std::uint64_t{32} << 20;

// Bytes the process has mapped (the first field of /proc/self/statm, in pages); 0 when it
// cannot be read.
std::uint64_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The settings the OpenMP run time and the library read once, as they start: the brief
// wait, and under an address-space limit a start-up team of one. A limit that leaves no
// room for the library itself is std::bad_alloc: it is not loaded, so its start-up cannot
// spin.
void prepare_library_start() {
  set_brief_openmp_wait();
  requested_threads = threads_from_environment();
  struct rlimit as {};
  if (::getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur == RLIM_INFINITY) return;
  address_space.limit = as.rlim_cur;
  address_space.before_library = mapped_bytes();
  if (address_space.limit < address_space.before_library + kLoadRoom) throw std::bad_alloc();
  setenv("OMP_NUM_THREADS", "1", 1);
}

template <class F>
F symbol(void* handle, const char* name) {
  void* p = ::dlsym(handle, name);
  if (p == nullptr)
    throw io::FileLayerError(std::string("quorvel: the eigen-solver library ") +
                             QUORVEL_SOLVER_LIBRARY + " lacks " + name);
  F f;
  static_assert(sizeof f == sizeof p);
  std::memcpy(&f, &p, sizeof f);
  return f;
}

// The solver library, loaded at its first use: its start-up reads the settings of the
// environment, which the program can set only once it runs (the C library puts back the
// environment it was started with before any library initialiser runs). Runs that end
// before the solver never load it.
const SolverLibrary& library() {
  static SolverLibrary lib;
  if (lib.dsyevd != nullptr) return lib;
  prepare_library_start();
  void* h = ::dlopen(QUORVEL_SOLVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr)
    throw io::FileLayerError(std::string("quorvel: cannot load the eigen-solver library: ") +
                             ::dlerror());
  SolverLibrary l;
  l.dsyevd = symbol<Dsyevd>(h, "dsyevd_");
  l.zheevd = symbol<Zheevd>(h, "zheevd_");
  l.drot = symbol<Drot>(h, "drot_");
  l.zdrot = symbol<Zdrot>(h, "zdrot_");
  l.set_num_threads = symbol<SetNumThreads>(h, "openblas_set_num_threads");
  if (address_space.limit != 0) {
    const std::uint64_t now = mapped_bytes();
    const std::uint64_t taken = now > address_space.before_library ? now - address_space.before_library : 0;
    address_space.buffer = taken > (std::uint64_t{1} << 20) ? taken : kLibraryBuffer;
  }
  lib = l;
  return lib;
}

// Stack of one OpenMP thread: the stack limit, as threads inherit it (8 MiB by default);
// 32 MiB where it is unlimited.
std::uint64_t thread_stack_bytes() {
  struct rlimit st {};
  if (::getrlimit(RLIMIT_STACK, &st) != 0 || st.rlim_cur == RLIM_INFINITY)
    return std::uint64_t{32} << 20;
  return std::max<std::uint64_t>(st.rlim_cur, std::uint64_t{1} << 20) + (std::uint64_t{64} << 10);
}

// The largest team of at most `wanted` threads whose new buffers and stacks fit the room
// left under the limit; 0 when not even one thread fits.
int threads_that_fit(int wanted) {
  const AddressSpace& a = address_space;
  if (a.limit == 0) return wanted;
  const std::uint64_t used = mapped_bytes();
  const std::uint64_t room = a.limit > used ? a.limit - used : 0;
  const std::uint64_t stack = thread_stack_bytes();
  for (int n = wanted; n >= 1; --n) {
    const auto buffers = static_cast<std::uint64_t>(std::max(0, n + 1 - a.held_buffers));
    const auto threads = static_cast<std::uint64_t>(std::max(0, n - 1 - a.held_threads));
    if (buffers * a.buffer + threads * stack + kSolverMargin <= room) return n;
  }
  return 0;
}

// After a call with a team of n: the library keeps n + 1 buffers, OpenMP n - 1 threads.
void note_team(int n) {
  address_space.held_buffers = std::max(address_space.held_buffers, n + 1);
  address_space.held_threads = std::max(address_space.held_threads, n - 1);
}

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

// The team for the next solver call: the cores left by the other work, no more than the
// user asked for, and no more than the address space holds (std::bad_alloc when it holds
// not even one).
int set_solver_threads(const SolverLibrary& lib) {
  const int cores = allowed_cores();
  const int others = runnable_tasks() - 1;
  int n = cores - (others > 0 ? others : 0);
  if (n < 1) n = 1;
  if (requested_threads > 0) n = std::min(n, requested_threads);
  n = threads_that_fit(n);
  if (n < 1) throw std::bad_alloc();
  lib.set_num_threads(n);
  last_solver_threads = n;
  return n;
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
  const SolverLibrary& lib = library();
  const int team = set_solver_threads(lib);
  lib.dsyevd(&JOBZ, &UPLO, &n, A, &lda, W, WORK, &lwork, iwork.data(), &liwork, &info, 1, 1);
  note_team(team);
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
  const SolverLibrary& lib = library();
  const int team = set_solver_threads(lib);
  lib.zheevd(&JOBZ, &UPLO, &n, A, &lda, W, WORK, &lwork, RWORK, &lrwork, iwork.data(), &liwork,
             &info, 1, 1);
  note_team(team);
  widen_back(iwork, IWORK, LIWORK);
  if (info != 0) throw SolverFailure(info);
}

void DROT(std::int64_t N, double* DX, std::int64_t INCX, double* DY, std::int64_t INCY, double C,
          double S) {
  const int n = narrow(N), incx = narrow(INCX), incy = narrow(INCY);
  library().drot(&n, DX, &incx, DY, &incy, &C, &S);
}

void ZDROT(std::int64_t N, std::complex<double>* CX, std::int64_t INCX, std::complex<double>* CY,
           std::int64_t INCY, double C, double S) {
  const int n = narrow(N), incx = narrow(INCX), incy = narrow(INCY);
  library().zdrot(&n, CX, &incx, CY, &incy, &C, &S);
}

int solver_threads() { return last_solver_threads; }

}  // namespace quorvel::algebra
