#include "io/cores.hpp"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>

namespace quorvel::io {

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

// Bytes the process has mapped (the first field of /proc/self/statm, in pages); 0 when it
// cannot be read.
std::uint64_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Cores in this process's CPU affinity mask (what a container or taskset leaves it).
int allowed_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

// Threads of this process that are running or runnable now (state R in
// /proc/self/task/<tid>/stat), the caller included; 1 when they cannot be read.
long long own_running_threads() {
  DIR* dir = ::opendir("/proc/self/task");
  if (dir == nullptr) return 1;
  long long running = 0;
  char path[64], buf[512];
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] < '0' || d->d_name[0] > '9') continue;
    std::snprintf(path, sizeof path, "/proc/self/task/%.20s/stat", d->d_name);
    std::FILE* f = std::fopen(path, "re");
    if (f == nullptr) continue;
    const std::size_t k = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[k] = '\0';
    // The state follows the command name, which is in parentheses and may hold any byte.
    const char* close = std::strrchr(buf, ')');
    if (close != nullptr && close[1] == ' ' && close[2] == 'R') ++running;
  }
  ::closedir(dir);
  return running > 0 ? running : 1;
}

// Tasks runnable on the machine at this moment ("procs_running" of /proc/stat), less those
// of this process that are running (its own solver threads, spinning or working, are no
// load on the team they belong to); 0 when the count cannot be read.
int other_runnable_tasks_now() {
  std::ifstream stat("/proc/stat");
  std::string key;
  long long running = 0;
  while (stat >> key) {
    if (key == "procs_running") {
      if (!(stat >> running)) return 0;
      break;
    }
    stat.ignore(1 << 20, '\n');
  }
  const long long others = running - own_running_threads();
  return others > 0 ? static_cast<int>(std::min<long long>(others, INT_MAX)) : 0;
}

// The steady load: the fewest other runnable tasks seen in a few samples 1 ms apart, so that
// a process that only wakes briefly does not take a core from the solver.
int other_runnable_tasks() {
  int fewest = other_runnable_tasks_now();
  for (int k = 1; k < 8 && fewest > 0; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fewest = std::min(fewest, other_runnable_tasks_now());
  }
  return fewest;
}

std::uint64_t address_space_limit() {
  struct rlimit as {};
  if (::getrlimit(RLIMIT_AS, &as) != 0 || as.rlim_cur == RLIM_INFINITY) return 0;
  return as.rlim_cur;
}

}  // namespace quorvel::io
