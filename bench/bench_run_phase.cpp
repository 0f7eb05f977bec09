// Times the run phase for the largest configuration (f7, 3432 states) on the hand-over
// file of the real setup phase: an octahedron of six ligands (real potential) or four
// ligands without symmetry (complex potential). The setup phase runs first, untimed.
//
//   bench_run_phase [NCONF] [real|complex] [busy processes]
//
// The third argument starts that many busy-looping processes while the run phase runs, to
// measure the eigen-solver on a loaded machine. Prints the time of each step of the run
// phase, the solver's share and the solver's thread count. Runs in a temporary directory.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "algebra/lapack.hpp"
#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/large_array.hpp"
#include "operators/operators.hpp"
#include "run/run.hpp"
#include "run/run_timing.hpp"
#include "tables/table_writers.hpp"

namespace {

using quorvel::NBMAX;
namespace io = quorvel::io;
namespace run = quorvel::run;

// Builds the setup-phase input text. The header is the same for both potentials, and only the CONF
// record carries nconf. main has already limited nconf to 1..13. Each variant ends with its XREF
// and LGND records and END.
std::string setup_file(int nconf, bool complex_potential) {
  const std::string head = "TITLE BENCHMARK\nCONF " + std::to_string(nconf) +
                           "\nCELL 10.0 10.0 10.0 90.0 90.0 90.0\nMULT 1\n";
  // Four ligands at general positions. The five atom lines are numbered 1 to 5 in the LGND
  // records.
  if (complex_potential)
    return head +
           "PR     0.000  0.000  0.000\nO1     0.021  0.033  0.241\nO2     0.232 -0.051  0.043\n"
           "N3    -0.071  0.213 -0.062\nCL4   -0.151 -0.122 -0.143\nXREF 2 1 3\n"
           "LGND 1 1 2 1 3\nLGND 2 1 3 1 4\nLGND 3 1 4 1 2\nLGND 4 1 5 1 3\nEND\n";
  // Six chlorine atoms at ±0.27 on each axis, around the metal at the origin.
  return head +
         "PR 0.00 0.00 0.00\nCL1 0.27 0.00 0.00\nCL2 -0.27 0.00 0.00\nCL3 0.00 0.27 0.00\n"
         "CL4 0.00 -0.27 0.00\nCL5 0.00 0.00 0.27\nCL6 0.00 0.00 -0.27\nXREF 6 1 2\n"
         "LGND 1 1 2 1 4\nLGND 2 1 3 1 4\nLGND 3 1 4 1 2\nLGND 4 1 5 1 2\nLGND 5 1 6 1 2\n"
         "LGND 6 1 7 1 2\nEND\n";
}

// Writes the table file of configuration nconf through the writer at index nconf - 1, so nconf
// must lie in 1..13. For nconf = 7 it opens channel kTableFirst + 6 as f_7.out, runs WRTF7 and
// closes that channel.
void write_table_file(int nconf) {
  using Writer = void (*)();
  static const Writer writers[] = {quorvel::tables::WRTF1,  quorvel::tables::WRTF2,
                                   quorvel::tables::WRTF3,  quorvel::tables::WRTF4,
                                   quorvel::tables::WRTF5,  quorvel::tables::WRTF6,
                                   quorvel::tables::WRTF7,  quorvel::tables::WRTF8,
                                   quorvel::tables::WRTF9,  quorvel::tables::WRTF10,
                                   quorvel::tables::WRTF11, quorvel::tables::WRTF12,
                                   quorvel::tables::WRTF13};
  io::open_text_output(io::kTableFirst - 1 + nconf, "f_" + std::to_string(nconf) + ".out");
  writers[nconf - 1]();
  io::close_channel(io::kTableFirst - 1 + nconf);
}

// Forks n children, each of which spins forever and never returns. Only the parent, where fork
// gives a positive pid, records children. A failed fork is passed over, so fewer than n may run,
// and n ≤ 0 starts none.
std::vector<pid_t> start_load(int n) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    const pid_t p = fork();
    if (p == 0) {
      // volatile keeps the compiler from dropping the endless loop, so each child really occupies
      // a core.
      volatile unsigned long x = 0;
      for (;;) x = x + 1;
    }
    if (p > 0) pids.push_back(p);
  }
  return pids;
}

// Kills every child first and only then reaps each one, so the children stop together and none is
// left as a zombie.
void stop_load(const std::vector<pid_t>& pids) {
  for (pid_t p : pids) kill(p, SIGKILL);
  for (pid_t p : pids) waitpid(p, nullptr, 0);
}

}  // namespace

// atoi turns non-numeric text into 0. A bad NCONF is therefore rejected, while a bad load count
// means no busy processes.
int main(int argc, char** argv) {
  const int nconf = argc > 1 ? std::atoi(argv[1]) : 7;
  const bool complex_potential = argc > 2 && std::string(argv[2]) == "complex";
  const int load = argc > 3 ? std::atoi(argv[3]) : 0;
  if (nconf < 1 || nconf > 13) {
    std::fprintf(stderr, "NCONF must lie in 1..13\n");
    return 2;
  }
  namespace fs = std::filesystem;
  // mkdtemp fills in the XXXXXX in place, so the template must be a writable string.
  std::string tmpl = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  const fs::path dir(mkdtemp(tmpl.data()));
  // Working inside the new directory puts OUTPUT and the f_N.out table file there, and remove_all
  // deletes them at the end.
  fs::current_path(dir);
  // The setup and run inputs are served from memory, so only the output and scratch channels touch
  // the disk.
  io::open_text_memory(io::kSetup, setup_file(nconf, complex_potential));
  io::open_text_memory(io::kRun, "NVEC 0\nSCSZ 80000. 400. 7000. 1200.\nESIG 400.\n"
                                 "EPIX 60.\nEPIY 60.\nMAGN 0\n");
  io::open_text_output(io::kOutput, "OUTPUT");
  io::open_binary_scratch(io::kHandOver);
  io::open_binary_scratch(io::kMagnetic);
  for (int u = 7; u <= 10; ++u) io::open_text_scratch(u);
  write_table_file(nconf);

  // Every square matrix is reserved at the largest order NBMAX², whatever nconf is.
  const auto nn = static_cast<std::size_t>(NBMAX * NBMAX);
  io::LargeArray<double> HR, HI, VR, VI, VR2, HPACK, W, WKLA, WKMU1, WKMU2, WKXTL, AOMF;
  io::LargeArray<std::complex<double>> VC;
  io::LargeArray<std::int64_t> IBAS, ISOL, ICFL, IELL, IROW, JCOL, J2, M2, LTYP;
  for (auto* m : {&HR, &HI, &VR, &VI, &VR2}) m->reserve(nn);
  VC.reserve(nn);
  HPACK.reserve(static_cast<std::size_t>(quorvel::NPMAX));
  W.reserve(NBMAX);
  WKLA.reserve(quorvel::NLA);
  WKXTL.reserve(quorvel::NXTL);
  WKMU1.reserve(quorvel::NLCMU);
  WKMU2.reserve(quorvel::NLCMU);
  AOMF.reserve(7 * 3 * 20);
  IBAS.reserve(NBMAX * 5);
  ISOL.reserve(quorvel::NCFMAX * 11);
  ICFL.reserve(quorvel::NCFMAX * 11);
  IELL.reserve(quorvel::NELMAX * 7 * 3);
  IROW.reserve(quorvel::NII);
  JCOL.reserve(quorvel::NII);
  J2.reserve(NBMAX);
  M2.reserve(NBMAX);
  LTYP.reserve(20);
  std::int64_t PRTL = 0;
  // The setup phase is timed on its own, and before any load starts, so the busy processes affect
  // only the run phase.
  const auto s0 = std::chrono::steady_clock::now();
  quorvel::operators::RDSET(HPACK.data(), IBAS.data(), ISOL.data(), ICFL.data(), IROW.data(),
                            JCOL.data(), IELL.data(), J2.data(), M2.data(), PRTL, AOMF.data(),
                            LTYP.data());
  const double setup_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();

  // The load starts before the step clocks are reset and MPROG begins, so every timed step runs
  // beside it.
  const std::vector<pid_t> busy = start_load(load);
  run::reset_step_times();
  const auto t0 = std::chrono::steady_clock::now();
  run::MPROG(HR.data(), HI.data(), VR.data(), VI.data(), HPACK.data(), VR2.data(), W.data(),
             VC.data(), WKLA.data(), WKMU1.data(), WKMU2.data(), WKXTL.data(), IROW.data(),
             JCOL.data(), J2.data(), M2.data(), PRTL, AOMF.data(), LTYP.data());
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // The load is stopped right after the run phase is timed, so it does not slow the clean-up.
  stop_load(busy);
  io::close_all_channels();
  // Leaves the directory before deleting it, so the process does not sit in a removed directory.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);

  // One label per step, in the order of run::Step. The loop reads names[s] for every s below
  // Step::Count.
  const char* names[] = {"reading the hand-over file", "assembly", "solver", "J projections",
                         "intensities", "output"};
  std::printf("f%d, %s potential, %d busy processes, %d solver threads (setup phase %.1f s)\n",
              nconf, complex_potential ? "complex" : "real", load,
              quorvel::algebra::solver_threads(), setup_seconds);
  // "other" is whatever MPROG spent outside the timed steps. For example, a total of 10.0 s with
  // steps summing to 9.2 s prints 0.8 s.
  double steps = 0.0;
  for (int s = 0; s < static_cast<int>(run::Step::Count); ++s) {
    const double t = run::step_seconds(static_cast<run::Step>(s));
    steps += t;
    std::printf("  %-28s %9.3f s\n", names[s], t);
  }
  std::printf("  %-28s %9.3f s\n", "other (run file, listings)", total - steps);
  std::printf("  %-28s %9.3f s\n", "run phase (MPROG)", total);
  // Solver time as a percentage of the whole run phase; 6.0 s of 10.0 s prints 60.0 %.
  std::printf("  solver share                 %8.1f %%\n",
              100.0 * run::step_seconds(run::Step::Solver) / total);
  return 0;
}
