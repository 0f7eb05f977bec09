// The cores a team of threads may use: what the process's CPU affinity mask allows, less
// the other work that is runnable on the machine, no more than the user asked for. Shared by
// the eigen-solver's team (algebra/lapack.cpp) and the program's own work team (work_team.hpp).
#pragma once

#include <cstdint>

namespace quorvel::io {

// Cores in this process's CPU affinity mask (what a container or taskset leaves it), at
// least 1.
int allowed_cores();

// Threads of this process that are running or runnable now (state R), the caller included;
// 1 when they cannot be read.
long long own_running_threads();

// Tasks runnable on the machine now ("procs_running" of /proc/stat) less the running
// threads of this process: its own teams, spinning or working, are no load on themselves.
// 0 when the count cannot be read.
int other_runnable_tasks_now();

// The steady load: the fewest of a few samples of other_runnable_tasks_now 1 ms apart, so
// that a process that only wakes briefly does not take a core.
int other_runnable_tasks();

// The thread count the user set: the first of OPENBLAS_NUM_THREADS, GOTO_NUM_THREADS and
// OMP_NUM_THREADS (its first entry) that holds a positive number, the order in which
// OpenBLAS reads them; 0 when none does. An upper bound on every team of the program.
int threads_from_environment();

// Bytes the process has mapped (the first field of /proc/self/statm, in pages); 0 when it
// cannot be read.
std::uint64_t mapped_bytes();

// The soft address-space limit (RLIMIT_AS, "ulimit -v") in bytes; 0 when there is none.
std::uint64_t address_space_limit();

}  // namespace quorvel::io
