// One DSYEVD of a dense 400 x 400 matrix through the wrapper, then one piece of work on the
// program's own work team; prints the thread count the wrapper chose and the team's size, or
// "no room" when the address space holds not even the solver library.
// Run by the wrapper's tests in a child with the environment and limits of the case.
#include <cstdio>
#include <new>
#include <vector>

#include "algebra/lapack.hpp"
#include "io/work_team.hpp"

int main() {
  constexpr std::int64_t N = 400;
  std::vector<double> A(N * N), W(N), work(2 * N * N + 6 * N + 1);
  std::vector<std::int64_t> iwork(5 * N + 3);
  for (std::int64_t j = 0; j < N; ++j)
    for (std::int64_t i = 0; i < N; ++i) A[i + N * j] = 1.0 / static_cast<double>(1 + i + j);
  try {
    quorvel::algebra::DSYEVD('V', 'L', N, A.data(), N, W.data(), work.data(),
                             static_cast<std::int64_t>(work.size()), iwork.data(),
                             static_cast<std::int64_t>(iwork.size()));
  } catch (const std::bad_alloc&) {
    std::puts("no room");
    return 3;
  }
  quorvel::io::parallel_ranges(64, 1, [](std::int64_t, std::int64_t) {});
  std::printf("%d %d\n", quorvel::algebra::solver_threads(), quorvel::io::work_team_size());
  return 0;
}
