// Wall-clock time of the run phase's steps, for the benchmark build only: the timers are
// compiled in with QUORVEL_TIMING and are empty otherwise. The program itself never prints
// them.
#pragma once

#include <chrono>

namespace quorvel::run {

enum class Step { ReadHandOver, Assembly, Solver, JProjections, Intensities, Output, Count };

#ifdef QUORVEL_TIMING
inline constexpr bool kTiming = true;
#else
inline constexpr bool kTiming = false;
#endif

// Seconds spent in a step since the last reset (always 0 without QUORVEL_TIMING).
double step_seconds(Step s);
void reset_step_times();
void add_step_time(Step s, double seconds);

// Adds the time from its construction to its destruction to step `s`.
class TimedStep {
 public:
  explicit TimedStep(Step s) : step_(s) {
    if constexpr (kTiming) start_ = std::chrono::steady_clock::now();
  }
  ~TimedStep() {
    if constexpr (kTiming)
      add_step_time(step_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  }
  TimedStep(const TimedStep&) = delete;
  TimedStep& operator=(const TimedStep&) = delete;

 private:
  Step step_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace quorvel::run
