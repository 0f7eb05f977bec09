// Times the run phase on a hand-over file of the size of the largest configuration (f7,
// 3432 states): dense electrostatic, spin-orbit and crystal-field records of random values,
// a run file with ligand and free-ion parameters, and the step timers of the run phase.
//
//   bench_run_phase [NBAS] [real|complex] [busy processes]
//
// The third argument starts that many busy-looping processes for the duration of the run, to
// measure the eigen-solver on a loaded machine. Prints the time of each step, the solver's
// share and the solver's thread count.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "algebra/lapack.hpp"
#include "driver/capacities.hpp"
#include "driver/channels.hpp"
#include "driver/large_array.hpp"
#include "run/run.hpp"
#include "run/run_timing.hpp"
#include "setup/setup.hpp"

namespace {

using quorvel::NBMAX;
namespace io = quorvel::io;
namespace run = quorvel::run;

void write_hand_over(std::int64_t N, bool complex_potential, std::vector<std::int64_t>& J2BAS) {
  const std::int64_t LQN = 3, NCONF = 7, NPACK = N * (N + 1) / 2;
  const std::int64_t CFREAL = complex_potential ? 2 : 1;
  const std::string title(72, ' ');
  io::write_binary_record(io::kHandOver,
                          {io::binary_item(LQN), io::binary_item(NCONF), io::binary_text(title)});
  std::vector<std::complex<double>> CFCOEF(16 * 30);
  std::int64_t KQZERO[16];
  // Components (2,0), (4,0), (6,0) and (2,2) present, all fed by e(sigma) of type 1.
  const std::int64_t present[] = {2, 5, 10, 4};
  for (auto& z : KQZERO) z = -1;
  for (std::int64_t kq : present) {
    KQZERO[kq - 1] = 0;
    CFCOEF[static_cast<std::size_t>(kq - 1)] = complex_potential ? std::complex<double>(0.6, 0.4) : 0.6;
  }
  const double AXMAT[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  io::write_binary_record(io::kHandOver,
                          {io::binary_item(std::span<const std::complex<double>>(CFCOEF)),
                           io::binary_item(CFREAL), io::binary_item(std::span<const std::int64_t>(KQZERO, 16)),
                           io::binary_item(NPACK), io::binary_item(N),
                           io::binary_item(std::span<const double>(AXMAT, 9))});
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> rec(static_cast<std::size_t>(NPACK));
  auto write_random = [&](bool antisymmetric) {
    std::size_t p = 0;
    for (std::int64_t i = 1; i <= N; ++i)
      for (std::int64_t j = 1; j <= i; ++j, ++p) rec[p] = antisymmetric && i == j ? 0.0 : u(gen);
    io::write_binary_record(io::kHandOver, {io::binary_item(std::span<const double>(rec))});
  };
  for (int r = 0; r < 4; ++r) write_random(false);
  for (std::int64_t kq = 2; kq <= 16; ++kq) {
    if (KQZERO[kq - 1] != 0) continue;
    write_random(false);
    if (complex_potential && kq != 2 && kq != 5 && kq != 10) write_random(true);
  }
  J2BAS.resize(static_cast<std::size_t>(N));
  for (std::int64_t k = 0; k < N; ++k) J2BAS[static_cast<std::size_t>(k)] = 1 + 2 * (k % 13);
}

std::vector<pid_t> start_load(int n) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    const pid_t p = fork();
    if (p == 0) {
      volatile unsigned long x = 0;
      for (;;) x = x + 1;
    }
    if (p > 0) pids.push_back(p);
  }
  return pids;
}

void stop_load(const std::vector<pid_t>& pids) {
  for (pid_t p : pids) kill(p, SIGKILL);
  for (pid_t p : pids) waitpid(p, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t N = argc > 1 ? std::atoll(argv[1]) : 3432;
  const bool complex_potential = argc > 2 && std::string(argv[2]) == "complex";
  const int load = argc > 3 ? std::atoi(argv[3]) : 0;
  if (N < 1 || N > NBMAX) {
    std::fprintf(stderr, "NBAS must lie in 1..3500\n");
    return 2;
  }
  io::open_text_output(io::kOutput, "bench_OUTPUT");
  io::open_binary_scratch(io::kHandOver);
  io::open_text_scratch(8);
  io::open_text_scratch(9);
  io::open_text_memory(io::kRun,
                       "NVEC 0\nRACA 800. 4. 80. 1200.\nESIG 400.\nJOPS 1E-20 1E-20 1E-20\n");
  std::vector<std::int64_t> J2BAS;
  write_hand_over(N, complex_potential, J2BAS);
  quorvel::setup::setup_state().NLIG = 1;

  const auto nn = static_cast<std::size_t>(NBMAX * NBMAX);
  io::LargeArray<double> HR, HI, VR, VI, VR2, HPACK, W, WKLA, WKMU1, WKMU2, WKXTL, AOMF;
  io::LargeArray<std::complex<double>> VC;
  io::LargeArray<std::int64_t> IROW, JCOL, J2, M2, LTYP;
  for (auto* m : {&HR, &HI, &VR, &VI, &VR2}) m->reserve(nn);
  VC.reserve(nn);
  HPACK.reserve(static_cast<std::size_t>(quorvel::NPMAX));
  W.reserve(NBMAX);
  WKLA.reserve(quorvel::NLA);
  WKXTL.reserve(quorvel::NXTL);
  WKMU1.reserve(quorvel::NLCMU);
  WKMU2.reserve(quorvel::NLCMU);
  AOMF.reserve(7 * 3 * 20);
  IROW.reserve(16);
  JCOL.reserve(16);
  J2.reserve(NBMAX);
  M2.reserve(NBMAX);
  LTYP.reserve(20);
  LTYP.data()[0] = 1;
  std::copy(J2BAS.begin(), J2BAS.end(), J2.data());
  std::int64_t PRTL = 0;

  const std::vector<pid_t> busy = start_load(load);
  run::reset_step_times();
  const auto t0 = std::chrono::steady_clock::now();
  run::MPROG(HR.data(), HI.data(), VR.data(), VI.data(), HPACK.data(), VR2.data(), W.data(),
             VC.data(), WKLA.data(), WKMU1.data(), WKMU2.data(), WKXTL.data(), IROW.data(),
             JCOL.data(), J2.data(), M2.data(), PRTL, AOMF.data(), LTYP.data());
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  stop_load(busy);
  io::close_all_channels();

  const char* names[] = {"reading the hand-over file", "assembly", "solver", "J projections",
                         "intensities", "output"};
  std::printf("run phase, NBAS = %lld, %s potential, %d busy processes, %d solver threads\n",
              static_cast<long long>(N), complex_potential ? "complex" : "real", load,
              quorvel::algebra::solver_threads());
  for (int s = 0; s < static_cast<int>(run::Step::Count); ++s)
    std::printf("  %-28s %9.3f s\n", names[s], run::step_seconds(static_cast<run::Step>(s)));
  std::printf("  %-28s %9.3f s\n", "total (MPROG)", total);
  std::printf("  solver share                 %8.1f %%\n",
              100.0 * run::step_seconds(run::Step::Solver) / total);
  std::remove("bench_OUTPUT");
  return 0;
}
