/*
 * Keeps one process-wide total of seconds per Step, which TimedStep adds to, step_seconds reads
 * and reset_step_times clears between runs.
 */
#include "run/run_timing.hpp"

#include <array>
#include <cstddef>

namespace quorvel::run {

namespace {
std::array<double, static_cast<std::size_t>(Step::Count)>& times() {
  static std::array<double, static_cast<std::size_t>(Step::Count)> t{};
  return t;
}
}  // namespace

double step_seconds(Step s) { return times()[static_cast<std::size_t>(s)]; }
void reset_step_times() { times().fill(0.0); }
void add_step_time(Step s, double seconds) { times()[static_cast<std::size_t>(s)] += seconds; }

}  // namespace quorvel::run
