#include "io/work_team.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "io/cores.hpp"
#include "io/run_stop.hpp"

namespace quorvel::io {

namespace {

// Stack of one team thread: the pieces are loops over matrix elements with small frames.
constexpr std::size_t kStackBytes = std::size_t{2} << 20;
// Kept free under an address-space limit beyond the stacks of new threads.
constexpr std::uint64_t kMargin = std::uint64_t{32} << 20;
// The load is looked at again after this long.
constexpr auto kLoadLookAgain = std::chrono::milliseconds(20);

// One call of parallel_ranges: pieces are taken in index order from `next`.
struct Job {
  const std::function<void(std::int64_t, std::int64_t)>* body = nullptr;
  std::int64_t count = 0;
  std::int64_t grain = 1;
  std::int64_t pieces = 0;
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failure_mutex;
  std::int64_t failed_piece = -1;
  std::exception_ptr failure;
};

// Is this thread working on a piece? A piece that asks for a team itself runs its work on
// its own thread.
thread_local bool in_piece = false;

// Runs pieces of `job` until none is left or one has failed.
void work_on(Job& job) {
  const bool outer = in_piece;  // a piece's own call keeps its thread's state on return
  in_piece = true;
  defer_error_lines(true);
  for (;;) {
    if (job.failed.load(std::memory_order_relaxed)) break;
    const std::int64_t k = job.next.fetch_add(1);
    if (k >= job.pieces) break;
    const std::int64_t begin = k * job.grain, end = std::min(job.count, begin + job.grain);
    try {
      (*job.body)(begin, end);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(job.failure_mutex);
      if (job.failed_piece < 0 || k < job.failed_piece) {
        job.failed_piece = k;
        job.failure = std::current_exception();
      }
      job.failed.store(true, std::memory_order_relaxed);
    }
  }
  defer_error_lines(outer);
  in_piece = outer;
}

// The team's threads, started when first needed and kept, asleep between calls. The team
// object is never destroyed: its threads may still wait on it when the process ends.
class Team {
 public:
  static Team& get() {
    static Team* team = new Team;
    return *team;
  }

  // Runs `job` on `helpers` team threads and the caller.
  void run(Job& job, int helpers) {
    helpers = start_threads(helpers);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      wanted_ = helpers;
      taken_ = 0;
      busy_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    work_on(job);
    std::unique_lock<std::mutex> lock(mutex_);
    // Every helper asked for must have taken the job and finished it before it goes away.
    done_.wait(lock, [&] { return taken_ == wanted_ && busy_ == 0; });
    job_ = nullptr;
  }

  int threads() const { return static_cast<int>(threads_.size()); }

 private:
  // Starts threads until `wanted` exist; returns how many there are (fewer when a thread
  // cannot be started).
  int start_threads(int wanted) {
    while (static_cast<int>(threads_.size()) < wanted) {
      pthread_attr_t attr;
      if (pthread_attr_init(&attr) != 0) break;
      pthread_attr_setstacksize(&attr, kStackBytes);
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
      pthread_t t;
      const int rc = pthread_create(&t, &attr, &Team::thread_main, this);
      pthread_attr_destroy(&attr);
      if (rc != 0) break;
      threads_.push_back(t);
    }
    return std::min(wanted, static_cast<int>(threads_.size()));
  }

  static void* thread_main(void* self) {
    static_cast<Team*>(self)->serve();
    return nullptr;
  }

  void serve() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen && job_ != nullptr && taken_ < wanted_; });
      seen = generation_;
      ++taken_;
      ++busy_;
      Job* job = job_;
      lock.unlock();
      work_on(*job);
      lock.lock();
      --busy_;
      if (taken_ == wanted_ && busy_ == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<pthread_t> threads_;
  Job* job_ = nullptr;
  std::uint64_t generation_ = 0;
  int wanted_ = 0;  // helpers that are to take the current job
  int taken_ = 0;   // helpers that have taken it
  int busy_ = 0;    // helpers working on it
};

int last_team = 0;

// The team for the next call, the caller included: the cores the other work leaves, no more
// than the user's thread count, and under an address-space limit no more than the room left
// holds for the stacks of the threads still to be started.
int team_size() {
  static std::chrono::steady_clock::time_point looked{};
  static int cores_left = 1;
  const auto now = std::chrono::steady_clock::now();
  if (looked == std::chrono::steady_clock::time_point{} || now - looked >= kLoadLookAgain) {
    looked = now;
    cores_left = std::max(1, allowed_cores() - other_runnable_tasks_now());
  }
  int n = cores_left;
  const int requested = threads_from_environment();
  if (requested > 0) n = std::min(n, requested);
  if (const std::uint64_t limit = address_space_limit(); limit != 0) {
    const std::uint64_t used = mapped_bytes();
    const std::uint64_t room = limit > used ? limit - used : 0;
    const int held = Team::get().threads();
    while (n > 1) {
      const auto fresh = static_cast<std::uint64_t>(std::max(0, n - 1 - held));
      if (fresh * (kStackBytes + (std::uint64_t{64} << 10)) + kMargin <= room) break;
      --n;
    }
  }
  return n;
}

}  // namespace

void parallel_ranges(std::int64_t count, std::int64_t grain,
                     const std::function<void(std::int64_t, std::int64_t)>& body) {
  if (count <= 0) return;
  Job job;
  job.body = &body;
  job.count = count;
  job.grain = std::max<std::int64_t>(grain, 1);
  job.pieces = (count + job.grain - 1) / job.grain;
  const int team = in_piece ? 1 : static_cast<int>(std::min<std::int64_t>(team_size(), job.pieces));
  if (team <= 1) {
    work_on(job);
    last_team = 1;
  } else {
    Team::get().run(job, team - 1);
    last_team = team;
  }
  if (job.failure) {
    try {
      std::rethrow_exception(job.failure);
    } catch (const RunStop& stop) {
      // The line is written by the thread that started the outermost work.
      if (stop.deferred() && !in_piece) write_deferred_line_and_stop(stop);
      throw;
    }
  }
}

void parallel_zero(double* p, std::int64_t n) {
  parallel_ranges(n, std::int64_t{1} << 18, [=](std::int64_t k0, std::int64_t k1) {
    std::fill(p + k0, p + k1, 0.0);
  });
}

std::int64_t triangle_row_boundary(std::int64_t n, std::int64_t pieces, std::int64_t k) {
  if (k <= 0) return 1;
  if (k >= pieces) return n + 1;
  // The first row i whose preceding elements (i - 1) i / 2 reach k / pieces of the total.
  const double total = static_cast<double>(n) * static_cast<double>(n + 1) / 2.0;
  const double target = total * static_cast<double>(k) / static_cast<double>(pieces);
  std::int64_t lo = 1, hi = n + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (static_cast<double>(mid - 1) * static_cast<double>(mid) / 2.0 >= target)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

int work_team_size() { return last_team; }

}  // namespace quorvel::io
