// The program's own team of threads, for work that falls into independent pieces: the rows
// of a matrix that the setup phase builds, the bands of rows and the columns that the
// assembly adds or copies. Every piece writes only its own elements and reads what no piece
// writes, so the result is the same bit for bit whatever the team and the order of the
// pieces.
//
// The team is sized as the eigen-solver's: the cores of the process's affinity mask less the
// other runnable work (looked at again at most every 20 ms), no more than the thread count
// the user set (OPENBLAS_NUM_THREADS, GOTO_NUM_THREADS, OMP_NUM_THREADS) and, under an
// address-space limit, no more than the room left holds for the stacks of new threads. Its
// threads sleep between calls.
#pragma once

#include <cstdint>
#include <functional>

namespace quorvel::io {

// Calls body(begin, end) for consecutive ranges that cover [0, count), each of about
// `grain` indices (the last may be shorter), on the team and the calling thread; returns
// when all are done. When pieces throw, the exception of the first of them (in index order)
// is thrown here once all started pieces have ended; no piece after it is started. An error
// line of a piece (io::error_stop) is written here, by the calling thread.
void parallel_ranges(std::int64_t count, std::int64_t grain,
                     const std::function<void(std::int64_t, std::int64_t)>& body);

// p[0..n) := 0, in ranges on the team (a first touch of fresh pages is shared out too).
void parallel_zero(double* p, std::int64_t n);

// Splits the rows 1..n of a packed lower triangle (row i holds i elements) into `pieces`
// ranges of about equal numbers of elements: boundary k (0 <= k <= pieces) is the first row
// of range k, 1-based, boundary `pieces` is n + 1.
std::int64_t triangle_row_boundary(std::int64_t n, std::int64_t pieces, std::int64_t k);

// The team of the last parallel_ranges call, the calling thread included (0 before the
// first).
int work_team_size();

}  // namespace quorvel::io
