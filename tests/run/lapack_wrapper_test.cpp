// The LAPACK and BLAS wrapper: eigenpairs of small matrices with a leading dimension larger
// than the order, a refused argument reported as a failure with LAPACK's status, and the
// plane rotations on strided vectors.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "algebra/lapack.hpp"

namespace quorvel::algebra {
namespace {

// [[2, 1], [1, 2]] in the leading 2 x 2 block of a 3 x 3 array: eigenvalues 1 and 3 with
// eigenvectors (1, -1)/sqrt2 and (1, 1)/sqrt2 up to sign; the third row is not touched.
TEST(LapackWrapper, RealSymmetricEigenpairs) {
  std::vector<double> A = {2.0, 1.0, 99.0, 0.0, 2.0, 99.0, 0.0, 0.0, 0.0};
  std::vector<double> W(2), work(2 * 4 + 6 * 2 + 1);
  std::vector<std::int64_t> iwork(5 * 2 + 3);
  DSYEVD('V', 'L', 2, A.data(), 3, W.data(), work.data(), static_cast<std::int64_t>(work.size()),
         iwork.data(), static_cast<std::int64_t>(iwork.size()));
  EXPECT_NEAR(W[0], 1.0, 1e-14);
  EXPECT_NEAR(W[1], 3.0, 1e-14);
  EXPECT_NEAR(std::abs(A[0] + A[1]), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(A[3] - A[4]), 0.0, 1e-14);
  EXPECT_NEAR(A[3] * A[3] + A[4] * A[4], 1.0, 1e-14);
  EXPECT_EQ(A[2], 99.0);
  EXPECT_GE(solver_threads(), 1);
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_LE(solver_threads(), CPU_COUNT(&set));
}

// [[1, -i], [i, 1]]: eigenvalues 0 and 2; only the lower triangle is given.
TEST(LapackWrapper, ComplexHermitianEigenvalues) {
  using cd = std::complex<double>;
  std::vector<cd> A = {1.0, cd(0.0, 1.0), 0.0, 1.0};
  std::vector<double> W(2), rwork(2 * 4 + 5 * 2 + 1);
  std::vector<cd> work(4 + 2 * 2);
  std::vector<std::int64_t> iwork(5 * 2 + 3);
  ZHEEVD('V', 'L', 2, A.data(), 2, W.data(), work.data(), static_cast<std::int64_t>(work.size()),
         rwork.data(), static_cast<std::int64_t>(rwork.size()), iwork.data(),
         static_cast<std::int64_t>(iwork.size()));
  EXPECT_NEAR(W[0], 0.0, 1e-14);
  EXPECT_NEAR(W[1], 2.0, 1e-14);
}

// A work list below the documented minimum: LAPACK refuses argument 8 (LWORK), INFO = -8.
TEST(LapackWrapper, RefusedArgumentIsAFailure) {
  std::vector<double> A = {2.0, 1.0, 1.0, 2.0}, W(2), work(1);
  std::vector<std::int64_t> iwork(13);
  try {
    DSYEVD('V', 'L', 2, A.data(), 2, W.data(), work.data(), 1, iwork.data(), 13);
    FAIL() << "no failure reported";
  } catch (const SolverFailure& f) {
    EXPECT_EQ(f.info(), -8);
  }
}

// x := c x + s y, y := c y - s x on every second element.
TEST(LapackWrapper, PlaneRotations) {
  const double c = 0.6, s = 0.8;
  std::vector<double> x = {1.0, 7.0, 2.0}, y = {3.0, 7.0, 4.0};
  DROT(2, x.data(), 2, y.data(), 2, c, s);
  EXPECT_NEAR(x[0], 0.6 * 1 + 0.8 * 3, 1e-15);
  EXPECT_NEAR(y[0], 0.6 * 3 - 0.8 * 1, 1e-15);
  EXPECT_NEAR(x[2], 0.6 * 2 + 0.8 * 4, 1e-15);
  EXPECT_NEAR(y[2], 0.6 * 4 - 0.8 * 2, 1e-15);
  EXPECT_EQ(x[1], 7.0);
  using cd = std::complex<double>;
  std::vector<cd> u = {cd(1.0, 2.0)}, v = {cd(-1.0, 0.5)};
  ZDROT(1, u.data(), 1, v.data(), 1, c, s);
  EXPECT_NEAR(std::abs(u[0] - (c * cd(1.0, 2.0) + s * cd(-1.0, 0.5))), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(v[0] - (c * cd(-1.0, 0.5) - s * cd(1.0, 2.0))), 0.0, 1e-15);
}

// The probe run in a child through the shell with `prefix` (environment, limits); its output
// and exit status. A probe that hangs is ended after 120 s (status 124).
struct Probe {
  std::string out;
  int status = -1;
};

Probe run_probe(const std::string& prefix, const char* probe = QUORVEL_SOLVER_THREADS_PROBE) {
  const std::string command = prefix + " timeout 120 " + probe + " 2>&1";
  Probe p;
  std::FILE* f = ::popen(command.c_str(), "r");
  if (f == nullptr) return p;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f) != nullptr) p.out += buf;
  const int w = ::pclose(f);
  p.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  return p;
}

bool under_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The solver's team and the program's own work team of a probe's output "solver team".
std::pair<int, int> teams(const std::string& out) {
  std::istringstream in(out);
  int solver = -1, team = -1;
  in >> solver >> team;
  return {solver, team};
}

// An explicit thread count of the user is kept as an upper bound, in the order OpenBLAS
// reads the variables, by the solver and by the program's own work team.
TEST(LapackWrapper, ThreadCountOfTheUserIsAnUpperBound) {
  struct {
    const char* env;
    int at_most;
  } const cases[] = {{"OMP_NUM_THREADS=1", 1},
                     {"OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=6", 1},
                     {"GOTO_NUM_THREADS=1", 1},
                     {"OMP_NUM_THREADS=1,4", 1}};
  for (const auto& c : cases) {
    const Probe p = run_probe(std::string("env ") + c.env);
    ASSERT_EQ(p.status, 0) << c.env << ": " << p.out;
    const auto [solver, team] = teams(p.out);
    EXPECT_LE(solver, c.at_most) << c.env;
    EXPECT_GE(solver, 1) << c.env;
    EXPECT_LE(team, c.at_most) << c.env;
    EXPECT_GE(team, 1) << c.env;
  }
}

// Under an address-space limit the solver library is loaded with a team of one and the team
// of a call is no larger than the room left holds (each thread takes a 128 MB buffer of the
// library and a stack); below the room for the library itself the call is refused as memory
// exhaustion. The library's own start-up spun forever when its buffers did not fit.
TEST(LapackWrapper, AddressSpaceLimitSizesTheTeam) {
  if (under_address_sanitizer()) GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit a limit";
  struct rlimit as {};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &as), 0);
  if (as.rlim_max != RLIM_INFINITY && as.rlim_max < (std::uint64_t{900} << 20)) GTEST_SKIP();
  // The bounds: at 500 MB the library (about 300 MB with its buffer) leaves room for no
  // second buffer; at 900 MB the n + 1 buffers of a team of n fit only for n <= 6, whatever
  // the library's other mappings take on a given machine.
  struct {
    int mb;
    int status;
    int at_most;  // threads
  } const cases[] = {{100, 3, 0}, {200, 3, 0}, {500, 0, 1}, {900, 0, 6}};
  for (const auto& c : cases) {
    const Probe p = run_probe("ulimit -v " + std::to_string(c.mb * 1024) + " &&");
    ASSERT_NE(p.status, 124) << c.mb << " MB: the solver hangs";
    EXPECT_EQ(p.status, c.status) << c.mb << " MB: " << p.out;
    if (c.status == 0) {
      const auto [solver, team] = teams(p.out);
      EXPECT_GE(solver, 1) << c.mb << " MB";
      EXPECT_LE(solver, c.at_most) << c.mb << " MB";
      EXPECT_GE(team, 1) << c.mb << " MB";
    } else {
      EXPECT_EQ(p.out, "no room\n");
    }
  }
}

// The wrapper composes DSYEVD and ZHEEVD of the library's steps so that the team can follow
// the load between them; at the same team its results are those of the library's own
// drivers to the last bit, for orders around the panel width, leading dimensions above the
// order, matrices that the drivers scale, and both back-transformations of the complex
// driver.
TEST(LapackWrapper, ComposedDriversAgreeBitForBitWithTheLibrarys) {
  const Probe p = run_probe("env OPENBLAS_NUM_THREADS=1", QUORVEL_SOLVER_IDENTITY_PROBE);
  EXPECT_EQ(p.status, 0) << p.out;
  EXPECT_EQ(p.out, "identical\n");
}

}  // namespace
}  // namespace quorvel::algebra
