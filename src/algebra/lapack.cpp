#include "algebra/lapack.hpp"

#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "io/cores.hpp"
#include "io/run_stop.hpp"
#include "io/work_team.hpp"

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

// The steps of the two divide-and-conquer drivers, which the wrapper calls one by one (see
// "The drivers" below).
using cd = std::complex<double>;
using Ilaenv = int (*)(const int* ispec, const char* name, const char* opts, const int* n1,
                       const int* n2, const int* n3, const int* n4, std::size_t name_len,
                       std::size_t opts_len);
using Dlamch = double (*)(const char* cmach, std::size_t cmach_len);
using Dlansy = double (*)(const char* norm, const char* uplo, const int* n, const double* a,
                          const int* lda, double* work, std::size_t, std::size_t);
using Zlanhe = double (*)(const char* norm, const char* uplo, const int* n, const cd* a,
                          const int* lda, double* work, std::size_t, std::size_t);
using Dlascl = void (*)(const char* type, const int* kl, const int* ku, const double* cfrom,
                        const double* cto, const int* m, const int* n, double* a, const int* lda,
                        int* info, std::size_t);
using Zlascl = void (*)(const char* type, const int* kl, const int* ku, const double* cfrom,
                        const double* cto, const int* m, const int* n, cd* a, const int* lda,
                        int* info, std::size_t);
using Dlatrd = void (*)(const char* uplo, const int* n, const int* nb, double* a, const int* lda,
                        double* e, double* tau, double* w, const int* ldw, std::size_t);
using Zlatrd = void (*)(const char* uplo, const int* n, const int* nb, cd* a, const int* lda,
                        double* e, cd* tau, cd* w, const int* ldw, std::size_t);
using Dsyr2k = void (*)(const char* uplo, const char* trans, const int* n, const int* k,
                        const double* alpha, const double* a, const int* lda, const double* b,
                        const int* ldb, const double* beta, double* c, const int* ldc,
                        std::size_t, std::size_t);
using Zher2k = void (*)(const char* uplo, const char* trans, const int* n, const int* k,
                        const cd* alpha, const cd* a, const int* lda, const cd* b,
                        const int* ldb, const double* beta, cd* c, const int* ldc, std::size_t,
                        std::size_t);
using Dsytd2 = void (*)(const char* uplo, const int* n, double* a, const int* lda, double* d,
                        double* e, double* tau, int* info, std::size_t);
using Zhetd2 = void (*)(const char* uplo, const int* n, cd* a, const int* lda, double* d,
                        double* e, cd* tau, int* info, std::size_t);
using Dstedc = void (*)(const char* compz, const int* n, double* d, double* e, double* z,
                        const int* ldz, double* work, const int* lwork, int* iwork,
                        const int* liwork, int* info, std::size_t);
using Zstedc = void (*)(const char* compz, const int* n, double* d, double* e, cd* z,
                        const int* ldz, cd* work, const int* lwork, double* rwork,
                        const int* lrwork, int* iwork, const int* liwork, int* info, std::size_t);
using Dormtr = void (*)(const char* side, const char* uplo, const char* trans, const int* m,
                        const int* n, const double* a, const int* lda, const double* tau,
                        double* c, const int* ldc, double* work, const int* lwork, int* info,
                        std::size_t, std::size_t, std::size_t);
using Zunmtr = void (*)(const char* side, const char* uplo, const char* trans, const int* m,
                        const int* n, const cd* a, const int* lda, const cd* tau, cd* c,
                        const int* ldc, cd* work, const int* lwork, int* info, std::size_t,
                        std::size_t, std::size_t);
using Dlarft = void (*)(const char* direct, const char* storev, const int* n, const int* k,
                        const double* v, const int* ldv, const double* tau, double* t,
                        const int* ldt, std::size_t, std::size_t);
using Dlarfb = void (*)(const char* side, const char* trans, const char* direct,
                        const char* storev, const int* m, const int* n, const int* k,
                        const double* v, const int* ldv, const double* t, const int* ldt,
                        double* c, const int* ldc, double* work, const int* ldwork, std::size_t,
                        std::size_t, std::size_t, std::size_t);
using Dlacpy = void (*)(const char* uplo, const int* m, const int* n, const double* a,
                        const int* lda, double* b, const int* ldb, std::size_t);
using Zlacpy = void (*)(const char* uplo, const int* m, const int* n, const cd* a,
                        const int* lda, cd* b, const int* ldb, std::size_t);
using Dscal = void (*)(const int* n, const double* a, double* x, const int* incx);
using Zgemv = void (*)(const char* trans, const int* m, const int* n, const cd* alpha, const cd* a,
                       const int* lda, const cd* x, const int* incx, const cd* beta, cd* y,
                       const int* incy, std::size_t);
using Zgerc = void (*)(const int* m, const int* n, const cd* alpha, const cd* x, const int* incx,
                       const cd* y, const int* incy, cd* a, const int* lda);

struct SolverLibrary {
  Dsyevd dsyevd = nullptr;
  Zheevd zheevd = nullptr;
  Drot drot = nullptr;
  Zdrot zdrot = nullptr;
  SetNumThreads set_num_threads = nullptr;
  Ilaenv ilaenv = nullptr;
  Dlamch dlamch = nullptr;
  Dlansy dlansy = nullptr;
  Zlanhe zlanhe = nullptr;
  Dlascl dlascl = nullptr;
  Zlascl zlascl = nullptr;
  Dlatrd dlatrd = nullptr;
  Zlatrd zlatrd = nullptr;
  Dsyr2k dsyr2k = nullptr;
  Zher2k zher2k = nullptr;
  Dsytd2 dsytd2 = nullptr;
  Zhetd2 zhetd2 = nullptr;
  Dstedc dstedc = nullptr;
  Zstedc zstedc = nullptr;
  Dormtr dormtr = nullptr;
  Zunmtr zunmtr = nullptr;
  Zgemv zgemv = nullptr;
  Zgerc zgerc = nullptr;
  Dlarft dlarft = nullptr;
  Dlarfb dlarfb = nullptr;
  Dlacpy dlacpy = nullptr;
  Zlacpy zlacpy = nullptr;
  Dscal dscal = nullptr;
};

int last_solver_threads = 0;

// The OpenMP threads of the solver library wait at the end of each parallel region as the
// run time does by default (a spin of some milliseconds, then sleep), or as the user set it
// (OMP_WAIT_POLICY, GOMP_SPINCOUNT): the team follows the load during the call (SolverTeam),
// so a spinning member does not wait for one that shares its core. A brief spin instead
// paid a wake-up at every one of the many small regions of the tridiagonal reduction: a
// quarter more time for a quiet 3432-state ZHEEVD.

// The solver threads the user asked for (threads_from_environment), read as the library
// starts; 0 when none.
int requested_threads = 0;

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

// The settings the OpenMP run time and the library read once, as they start: under an
// address-space limit a start-up team of one. A limit that leaves no
// room for the library itself is std::bad_alloc: it is not loaded, so its start-up cannot
// spin.
void prepare_library_start() {
  requested_threads = io::threads_from_environment();
  struct rlimit as {};
  if (::getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur == RLIM_INFINITY) return;
  address_space.limit = as.rlim_cur;
  address_space.before_library = io::mapped_bytes();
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
  l.ilaenv = symbol<Ilaenv>(h, "ilaenv_");
  l.dlamch = symbol<Dlamch>(h, "dlamch_");
  l.dlansy = symbol<Dlansy>(h, "dlansy_");
  l.zlanhe = symbol<Zlanhe>(h, "zlanhe_");
  l.dlascl = symbol<Dlascl>(h, "dlascl_");
  l.zlascl = symbol<Zlascl>(h, "zlascl_");
  l.dlatrd = symbol<Dlatrd>(h, "dlatrd_");
  l.zlatrd = symbol<Zlatrd>(h, "zlatrd_");
  l.dsyr2k = symbol<Dsyr2k>(h, "dsyr2k_");
  l.zher2k = symbol<Zher2k>(h, "zher2k_");
  l.dsytd2 = symbol<Dsytd2>(h, "dsytd2_");
  l.zhetd2 = symbol<Zhetd2>(h, "zhetd2_");
  l.dstedc = symbol<Dstedc>(h, "dstedc_");
  l.zstedc = symbol<Zstedc>(h, "zstedc_");
  l.dormtr = symbol<Dormtr>(h, "dormtr_");
  l.zunmtr = symbol<Zunmtr>(h, "zunmtr_");
  l.zgemv = symbol<Zgemv>(h, "zgemv_");
  l.zgerc = symbol<Zgerc>(h, "zgerc_");
  l.dlarft = symbol<Dlarft>(h, "dlarft_");
  l.dlarfb = symbol<Dlarfb>(h, "dlarfb_");
  l.dlacpy = symbol<Dlacpy>(h, "dlacpy_");
  l.zlacpy = symbol<Zlacpy>(h, "zlacpy_");
  l.dscal = symbol<Dscal>(h, "dscal_");
  if (address_space.limit != 0) {
    const std::uint64_t now = io::mapped_bytes();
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
  const std::uint64_t used = io::mapped_bytes();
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

// The team that `others` runnable tasks leave: the cores left, at least 1, no more than the
// user asked for, and no more than the address space holds (0 when it holds not even one).
int team_beside(int others) {
  int n = io::allowed_cores() - others;
  if (n < 1) n = 1;
  if (requested_threads > 0) n = std::min(n, requested_threads);
  return threads_that_fit(n);
}

// The team of one solver call. It is chosen from the steady load when the call starts and
// follows the load between the steps of the decomposition: work that starts beside the
// solver would otherwise meet a team of the full size, whose members wait at every one of
// the many small parallel regions of the tridiagonal reduction for those that share a core
// (one DSYEVD of 3432 states took minutes instead of 2 s when four busy processes started
// beside its team of eight). The team changes when two looks in a row see the same change:
// a kernel thread or a short process that is runnable at one look does not cost the call a
// member (and the library the start of a new thread when it comes back).
class SolverTeam {
 public:
  explicit SolverTeam(const SolverLibrary& lib) : lib_(lib) {
    size_ = team_beside(io::other_runnable_tasks());
    if (size_ < 1) throw std::bad_alloc();
    lib_.set_num_threads(size_);
    largest_ = size_;
    last_ = std::chrono::steady_clock::now();
  }
  ~SolverTeam() {
    note_team(largest_);
    last_solver_threads = largest_;
  }
  SolverTeam(const SolverTeam&) = delete;
  SolverTeam& operator=(const SolverTeam&) = delete;

  // After work that the program's own team shared out, each piece having set the library
  // to one thread of its own (OpenMP keeps the count per calling thread): the team again.
  void take_back_cores() {
    largest_ = std::max(largest_, io::work_team_size());
    lib_.set_num_threads(size_);
    follow_load();
  }

  // After a step: the load is looked at again when at least 5 ms have passed since the last
  // look, and the team follows it.
  void follow_load() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(5)) return;
    last_ = now;
    note_team(size_);  // the buffers of the team so far are mapped
    const int n = team_beside(io::other_runnable_tasks_now());
    if (n < 1 || n == size_) {
      seen_ = 0;
      return;
    }
    // A smaller team is taken as the larger of the two looks, a larger one as the smaller.
    if (seen_ == 0 || (seen_ < size_) != (n < size_)) {
      seen_ = n;
      return;
    }
    const int take = n < size_ ? std::max(n, seen_) : std::min(n, seen_);
    seen_ = 0;
    size_ = take;
    largest_ = std::max(largest_, take);
    lib_.set_num_threads(take);
  }

 private:
  const SolverLibrary& lib_;
  int size_ = 1;
  int largest_ = 1;
  int seen_ = 0;  // the team the last look asked for, when it differed; 0 when none
  std::chrono::steady_clock::time_point last_;
};

// The library's integer work list; LAPACK writes its minimum length into element 1.
std::vector<int> int_work(std::int64_t n) {
  return std::vector<int>(static_cast<std::size_t>(n > 0 ? n : 1));
}

void widen_back(const std::vector<int>& from, std::int64_t* to, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) to[i] = from[static_cast<std::size_t>(i)];
}

// --- The drivers ---------------------------------------------------------------------------
//
// DSYEVD and ZHEEVD with eigenvectors of the lower triangle are composed here of the same
// library routines, with the same arguments and in the same order, as in the reference
// LAPACK drivers (dsyevd.f, zheevd.f with dsytrd.f, zhetrd.f): scaling into the safe range,
// reduction to tridiagonal form (blocked: panels of NB columns by DLATRD/ZLATRD and a
// rank-2k update of the rest, the last columns unblocked), divide and conquer on the
// tridiagonal matrix, back-transformation, copy. The results are those of the library's own
// drivers bit for bit at the same team; composing them lets the team follow the load between
// the panels of the reduction.

// Scaling factor into the range where the decomposition neither overflows nor underflows
// (the drivers' RMIN and RMAX), or 0 when the matrix needs none.
double scaling_factor(const SolverLibrary& lib, double anrm) {
  const double safmin = lib.dlamch("Safe minimum", 12), eps = lib.dlamch("Precision", 9);
  const double smlnum = safmin / eps, bignum = 1.0 / smlnum;
  const double rmin = std::sqrt(smlnum), rmax = std::sqrt(bignum);
  if (anrm > 0.0 && anrm < rmin) return rmin / anrm;
  if (anrm > rmax) return rmax / anrm;
  return 0.0;
}

// Panel width and the first column of the unblocked rest of the reduction of order n, as
// the reference DSYTRD/ZHETRD choose them from ILAENV and the work length lwork.
struct Panels {
  int nb = 1;
  int nx = 0;  // columns n - nx + 1 .. n are reduced unblocked
};

Panels reduction_panels(const SolverLibrary& lib, const char* name, int n, int lwork) {
  const int one = 1, two = 2, three = 3, none = -1;
  Panels p;
  p.nx = n;
  int nb = lib.ilaenv(&one, name, "L", &n, &none, &none, &none, 6, 1);
  if (nb > 1 && nb < n) {
    p.nx = std::max(nb, lib.ilaenv(&three, name, "L", &n, &none, &none, &none, 6, 1));
    if (p.nx < n) {
      if (lwork < n * nb) {
        nb = std::max(lwork / n, 1);
        if (nb < lib.ilaenv(&two, name, "L", &n, &none, &none, &none, 6, 1)) p.nx = n;
      }
    } else {
      p.nx = n;
    }
  } else {
    nb = 1;
  }
  p.nb = nb;
  return p;
}

// Reduction of the lower triangle of the real symmetric A (order n) to tridiagonal form
// d, e with the reflectors in A and tau (reference DSYTRD, UPLO 'L').
void reduce_real(const SolverLibrary& lib, SolverTeam& team, int n, double* A, int lda,
                 double* d, double* e, double* tau, double* work, int lwork) {
  const Panels p = reduction_panels(lib, "DSYTRD", n, lwork);
  const int ldwork = n;
  const auto a = [&](int i, int j) { return A + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda; };
  const double minus_one = -1.0, one = 1.0;
  int i = 1;
  for (; i <= n - p.nx; i += p.nb) {
    const int rows = n - i + 1, rest = n - i - p.nb + 1;
    lib.dlatrd("L", &rows, &p.nb, a(i, i), &lda, e + i - 1, tau + i - 1, work, &ldwork, 1);
    lib.dsyr2k("L", "N", &rest, &p.nb, &minus_one, a(i + p.nb, i), &lda, work + p.nb, &ldwork,
               &one, a(i + p.nb, i + p.nb), &lda, 1, 1);
    for (int j = i; j <= i + p.nb - 1; ++j) {
      *a(j + 1, j) = e[j - 1];
      d[j - 1] = *a(j, j);
    }
    team.follow_load();
  }
  const int rows = n - i + 1;
  int info = 0;
  lib.dsytd2("L", &rows, a(i, i), &lda, d + i - 1, e + i - 1, tau + i - 1, &info, 1);
}

// The same for the complex Hermitian A (reference ZHETRD, UPLO 'L').
void reduce_complex(const SolverLibrary& lib, SolverTeam& team, int n, cd* A, int lda,
                    double* d, double* e, cd* tau, cd* work, int lwork) {
  const Panels p = reduction_panels(lib, "ZHETRD", n, lwork);
  const int ldwork = n;
  const auto a = [&](int i, int j) { return A + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda; };
  const cd minus_one(-1.0, 0.0);
  const double one = 1.0;
  int i = 1;
  for (; i <= n - p.nx; i += p.nb) {
    const int rows = n - i + 1, rest = n - i - p.nb + 1;
    lib.zlatrd("L", &rows, &p.nb, a(i, i), &lda, e + i - 1, tau + i - 1, work, &ldwork, 1);
    lib.zher2k("L", "N", &rest, &p.nb, &minus_one, a(i + p.nb, i), &lda, work + p.nb, &ldwork,
               &one, a(i + p.nb, i + p.nb), &lda, 1, 1);
    for (int j = i; j <= i + p.nb - 1; ++j) {
      *a(j + 1, j) = e[j - 1];
      d[j - 1] = a(j, j)->real();
    }
    team.follow_load();
  }
  const int rows = n - i + 1;
  int info = 0;
  lib.zhetd2("L", &rows, a(i, i), &lda, d + i - 1, e + i - 1, tau + i - 1, &info, 1);
}

// C := Q C for the n x n matrix C, Q the product of the n - 1 reflectors that the reduction
// of the lower triangle left in A and tau (reference DORMTR with SIDE 'L', UPLO 'L', TRANS
// 'N'): the reference DORMQR on the reflectors below the diagonal, in blocks of NB
// reflectors from the last block to the first, each formed into its triangular factor T
// (DLARFT, T held in the work list after NW x NB elements) and applied (DLARFB); the team
// follows the load between blocks. A work list too short for the blocks of both the newer
// and the older reference (NW NB + 65 x 64 elements) goes to DORMTR whole.
void back_transform_real(const SolverLibrary& lib, SolverTeam& team, int n, double* A, int lda,
                         const double* tau, double* C, int ldc, double* work, int lwork) {
  constexpr int kNbMax = 64, kLdt = kNbMax + 1, kTSize = kLdt * kNbMax;
  const int m = n - 1, k = n - 1, nw = n, one = 1, none = -1;
  const int nb = std::min(kNbMax, lib.ilaenv(&one, "DORMQR", "LN", &m, &n, &k, &none, 6, 2));
  if (!(nb > 1 && nb < k) || lwork < nw * nb + kTSize) {
    int iinfo = 0;
    lib.dormtr("L", "L", "N", &n, &n, A, &lda, tau, C, &ldc, work, &lwork, &iinfo, 1, 1, 1);
    return;
  }
  // DORMQR on A(2,1) and C(2,1), order m = n - 1.
  const double* a = A + 1;
  double* c = C + 1;
  double* t = work + static_cast<std::ptrdiff_t>(nw) * nb;
  const int ldt = kLdt;
  for (int i = ((k - 1) / nb) * nb + 1; i >= 1; i -= nb) {
    const int ib = std::min(nb, k - i + 1), rows = m - i + 1;
    const double* aii = a + (i - 1) + static_cast<std::ptrdiff_t>(i - 1) * lda;
    lib.dlarft("F", "C", &rows, &ib, aii, &lda, tau + i - 1, t, &ldt, 1, 1);
    lib.dlarfb("L", "N", "F", "C", &rows, &n, &ib, aii, &lda, t, &ldt, c + (i - 1), &ldc, work,
               &nw, 1, 1, 1, 1);
    team.follow_load();
  }
}

// Reflectors a block applies before it tells the block to its left how far it is, and the
// width of a column block (a multiple of 4, the library's column groups in ZGEMV): a block
// of 3432 rows is 1.7 MB, which stays in the caches while it goes through the reflectors.
constexpr int kReflectorGroup = 32;
constexpr int kColumnBlock = 32;

// One reflector of ZLARF as the tiles apply it: H = I - tau v v^H on rows row..row+lastv-1
// of c (0-based row), v its vector without its trailing zeros (ZLARF's LASTV), whose first
// element (A's diagonal, 1 in the reflector) is kept in `diagonal` meanwhile.
struct Reflector {
  cd* v;
  cd tau;
  int row;
  int lastv;
  cd diagonal;
};

// ZLARF's own two steps on columns [c0, c0 + cols) of c: w = C^H v, C := C - tau v w^H, with
// w in work[c0..].
void apply_reflector(const SolverLibrary& lib, const Reflector& h, cd* c, int ldc, int c0,
                     int cols, cd* work) {
  if (cols <= 0) return;
  const cd one(1.0, 0.0), zero(0.0, 0.0), minus_tau = -h.tau;
  const int inc = 1;
  cd* ci = c + h.row + static_cast<std::ptrdiff_t>(c0) * ldc;
  lib.zgemv("C", &h.lastv, &cols, &one, ci, &ldc, h.v, &inc, &zero, work + c0, &inc, 1);
  lib.zgerc(&h.lastv, &cols, &minus_tau, h.v, &inc, work + c0, &inc, ci, &ldc);
}

// The last column (1-based) of [c0, c1) that is not zero in the reflector's rows, or 0.
int last_column_in(const Reflector& h, const cd* c, int ldc, int c0, int c1) {
  const cd zero(0.0, 0.0);
  for (int col = c1; col > c0; --col) {
    const cd* x = c + h.row + static_cast<std::ptrdiff_t>(col - 1) * ldc;
    for (int r = 0; r < h.lastv; ++r)
      if (x[r] != zero) return col;
  }
  return 0;
}

// C := H(1) ... H(m) C as the reference ZUNM2R loop computes it (ZLARF for each reflector,
// last first), in tiles on the program's work team: each piece takes one block of columns
// through all reflectors, a group at a time, calling the library's ZGEMV and ZGERC on one
// thread as ZLARF calls them on the whole width. A column meets the same operations in the
// same order as in the loop, and the library's kernels compute a column the same whatever
// the other columns of the call when blocks start at multiples of 4; so the result is the
// loop's on one thread bit for bit, whatever the team.
//
// ZLARF takes the columns up to the last one that is not zero in the reflector's rows
// (ILAZLC), so a block needs to know, at each reflector, whether a column to its right is
// not zero there at that point. The blocks are taken from the last to the first, and a
// block starts a group once the block to its right has done it, which leaves that answer
// for each reflector of the group (a wavefront over the blocks; the pieces are started in
// index order, so the block waited for is always running or done).
void reflectors_in_tiles(const SolverLibrary& lib, SolverTeam& team, int m, int n, cd* a, int lda,
                         const cd* tau, cd* c, int ldc, cd* work) {
  const cd zero(0.0, 0.0);
  std::vector<Reflector> h(static_cast<std::size_t>(m) + 1);
  for (int i = 1; i <= m; ++i) {
    cd* v = a + (i - 1) + static_cast<std::ptrdiff_t>(i - 1) * lda;
    const cd diagonal = *v;
    *v = cd(1.0, 0.0);
    int lastv = tau[i - 1] == zero ? 0 : m - i + 1;
    while (lastv > 0 && v[lastv - 1] == zero) --lastv;
    h[static_cast<std::size_t>(i)] = {v, tau[i - 1], i - 1, lastv, diagonal};
  }
  const int blocks = (n + kColumnBlock - 1) / kColumnBlock;
  // right[b][i]: a column of block b or of a block to its right is not zero in reflector
  // i's rows when reflector i comes; done[b]: the lowest reflector block b has applied
  // (m + 1 before the first).
  std::vector<std::vector<char>> right(static_cast<std::size_t>(blocks) + 1,
                                       std::vector<char>(static_cast<std::size_t>(m) + 1, 0));
  std::vector<std::atomic<int>> done(static_cast<std::size_t>(blocks) + 1);
  for (auto& d : done) d.store(m + 1);
  done[static_cast<std::size_t>(blocks)].store(0);  // nothing lies right of the last block
  io::parallel_ranges(blocks, 1, [&](std::int64_t k0, std::int64_t k1) {
    lib.set_num_threads(1);  // each calling thread's own count (OpenMP)
    for (std::int64_t k = k0; k < k1; ++k) {
      const auto b = static_cast<std::size_t>(blocks - 1 - k);
      const int c0 = static_cast<int>(b) * kColumnBlock, c1 = std::min(n, c0 + kColumnBlock);
      std::atomic<int>& mine = done[b];
      const std::atomic<int>& next = done[b + 1];
      // The block's reflectors count as applied however the piece ends, so that no block
      // to its left waits for it for ever.
      struct Release {
        std::atomic<int>& d;
        ~Release() {
          d.store(0);
          d.notify_all();
        }
      } release{mine};
      for (int hi = m; hi >= 1; hi -= kReflectorGroup) {
        const int lo = std::max(1, hi - kReflectorGroup + 1);
        for (int seen = next.load(); seen > lo; seen = next.load()) next.wait(seen);
        for (int i = hi; i >= lo; --i) {
          const Reflector& r = h[static_cast<std::size_t>(i)];
          if (r.lastv == 0) continue;
          int last = c1;
          if (!right[b + 1][static_cast<std::size_t>(i)]) last = last_column_in(r, c, ldc, c0, c1);
          right[b][static_cast<std::size_t>(i)] = last > 0;
          if (last > 0) apply_reflector(lib, r, c, ldc, c0, last - c0, work);
        }
        mine.store(lo);
        mine.notify_all();
      }
    }
  });
  for (int i = 1; i <= m; ++i) *h[static_cast<std::size_t>(i)].v = h[static_cast<std::size_t>(i)].diagonal;
  team.take_back_cores();
}

// C := Q C for the n x n matrix C, Q the product of the n - 1 reflectors that the reduction
// of the lower triangle left in A and tau (reference ZUNMTR with SIDE 'L', UPLO 'L', TRANS
// 'N'). With the driver's work length of lwork < 2n the reference ZUNMQR that ZUNMTR calls
// applies the reflectors one by one (ZUNM2R), and so do the tiles. A longer work list goes
// to ZUNMTR whole.
void back_transform_complex(const SolverLibrary& lib, SolverTeam& team, int n, cd* A, int lda,
                            const cd* tau, cd* C, int ldc, cd* work, int lwork) {
  if (lwork >= 2 * n) {
    int iinfo = 0;
    lib.zunmtr("L", "L", "N", &n, &n, A, &lda, tau, C, &ldc, work, &lwork, &iinfo, 1, 1, 1);
    return;
  }
  // ZUNMQR on the reflectors below the diagonal: A(2,1) and C(2,1), order m = n - 1.
  reflectors_in_tiles(lib, team, n - 1, n, A + 1, lda, tau, C + 1, ldc, work);
}

// Reference DSYEVD with JOBZ 'V', UPLO 'L', n > 1; returns INFO.
int real_driver(const SolverLibrary& lib, int n, double* A, int lda, double* W, double* work,
                int lwork, int* iwork, int liwork) {
  SolverTeam team(lib);
  const double anrm = lib.dlansy("M", "L", &n, A, &lda, work, 1, 1);
  const double sigma = scaling_factor(lib, anrm);
  int info = 0;
  if (sigma != 0.0) {
    const int zero = 0;
    const double one = 1.0;
    lib.dlascl("L", &zero, &zero, &one, &sigma, &n, &n, A, &lda, &info, 1);
  }
  const int inde = 0, indtau = inde + n, indwrk = indtau + n;
  const int llwork = lwork - indwrk;
  const int indwk2 = indwrk + n * n, llwrk2 = lwork - indwk2;
  reduce_real(lib, team, n, A, lda, W, work + inde, work + indtau, work + indwrk, llwork);
  team.follow_load();
  lib.dstedc("I", &n, W, work + inde, work + indwrk, &n, work + indwk2, &llwrk2, iwork, &liwork,
             &info, 1);
  team.follow_load();
  back_transform_real(lib, team, n, A, lda, work + indtau, work + indwrk, n, work + indwk2, llwrk2);
  lib.dlacpy("A", &n, &n, work + indwrk, &n, A, &lda, 1);
  if (sigma != 0.0) {
    const double r = 1.0 / sigma;
    const int inc = 1;
    lib.dscal(&n, &r, W, &inc);
  }
  return info;
}

// Reference ZHEEVD with JOBZ 'V', UPLO 'L', n > 1; returns INFO.
int complex_driver(const SolverLibrary& lib, int n, cd* A, int lda, double* W, cd* work,
                   int lwork, double* rwork, int lrwork, int* iwork, int liwork) {
  SolverTeam team(lib);
  const double anrm = lib.zlanhe("M", "L", &n, A, &lda, rwork, 1, 1);
  const double sigma = scaling_factor(lib, anrm);
  int info = 0;
  if (sigma != 0.0) {
    const int zero = 0;
    const double one = 1.0;
    lib.zlascl("L", &zero, &zero, &one, &sigma, &n, &n, A, &lda, &info, 1);
  }
  const int inde = 0, indtau = 0, indwrk = indtau + n, indrwk = inde + n;
  const int indwk2 = indwrk + n * n;
  const int llwork = lwork - indwrk, llwrk2 = lwork - indwk2, llrwk = lrwork - indrwk;
  reduce_complex(lib, team, n, A, lda, W, rwork + inde, work + indtau, work + indwrk, llwork);
  team.follow_load();
  lib.zstedc("I", &n, W, rwork + inde, work + indwrk, &n, work + indwk2, &llwrk2, rwork + indrwk,
             &llrwk, iwork, &liwork, &info, 1);
  team.follow_load();
  back_transform_complex(lib, team, n, A, lda, work + indtau, work + indwrk, n, work + indwk2,
                         llwrk2);
  lib.zlacpy("A", &n, &n, work + indwrk, &n, A, &lda, 1);
  if (sigma != 0.0) {
    const int imax = info == 0 ? n : info - 1;
    const double r = 1.0 / sigma;
    const int inc = 1;
    lib.dscal(&imax, &r, W, &inc);
  }
  return info;
}

}  // namespace

// The composed driver serves the calls of the program (eigenvectors of the lower triangle
// of a matrix of order above 1, work lists at least the documented minimum, as the library
// tests them); any other call goes to the library's own driver whole.
void DSYEVD(char JOBZ, char UPLO, std::int64_t N, double* A, std::int64_t LDA, double* W,
            double* WORK, std::int64_t LWORK, std::int64_t* IWORK, std::int64_t LIWORK) {
  const int n = narrow(N), lda = narrow(LDA), lwork = narrow(LWORK), liwork = narrow(LIWORK);
  std::vector<int> iwork = int_work(LIWORK);
  int info = 0;
  const SolverLibrary& lib = library();
  const bool composed = JOBZ == 'V' && UPLO == 'L' && n > 1 && lda >= n &&
                        LWORK >= 2 * N * N + 6 * N + 1 && LIWORK >= 5 * N + 3;
  if (composed) {
    info = real_driver(lib, n, A, lda, W, WORK, lwork, iwork.data(), liwork);
  } else {
    SolverTeam team(lib);
    lib.dsyevd(&JOBZ, &UPLO, &n, A, &lda, W, WORK, &lwork, iwork.data(), &liwork, &info, 1, 1);
  }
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
  const bool composed = JOBZ == 'V' && UPLO == 'L' && n > 1 && lda >= n && LWORK >= N * N + 2 * N &&
                        LRWORK >= 2 * N * N + 5 * N + 1 && LIWORK >= 5 * N + 3;
  if (composed) {
    info = complex_driver(lib, n, A, lda, W, WORK, lwork, RWORK, lrwork, iwork.data(), liwork);
  } else {
    SolverTeam team(lib);
    lib.zheevd(&JOBZ, &UPLO, &n, A, &lda, W, WORK, &lwork, RWORK, &lrwork, iwork.data(), &liwork,
               &info, 1, 1);
  }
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
