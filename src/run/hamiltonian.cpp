// Hamiltonian assembly from the hand-over records, diagonalisation and the sort of levels.
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "algebra/lapack.hpp"
#include "io/work_team.hpp"
#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "run/run_steps.hpp"
#include "run/run_timing.hpp"

namespace quorvel::run {

namespace {

// A coefficient below 0.001 cm-1 in magnitude, or not a number, adds nothing.
bool enters(double C) { return !(std::abs(C) < 0.001) && !std::isnan(C); }

// Columns a piece of the work team takes in the column-wise loops.
constexpr std::int64_t kColumnGrain = 32;

template <class T>
void zero_block(T* M, std::int64_t N) {
  io::parallel_ranges(N, kColumnGrain, [=](std::int64_t j0, std::int64_t j1) {
    for (std::int64_t j = j0; j < j1; ++j) std::fill(M + at(0, j), M + at(N, j), T(0.0));
  });
}


// A matrix that ADDMAT adds into: element (i, j) at H[stride * at(i, j)]. Stride 1 is a
// real matrix (HR); stride 2 the real (H = VC) or the imaginary part (H = VC + 1 double) of
// the complex matrix VC, which the complex problem assembles in place of HR and HI: the
// same sums in the same order, so VC receives HR + i HI exactly, without the two real
// matrices and the copy.
struct Target {
  double* H;
  std::int64_t stride;
  double& operator()(std::int64_t i, std::int64_t j) const {
    return H[static_cast<std::size_t>(stride) * at(i, j)];
  }
};

// One packed record of the hand-over file and where it enters: its stretch of the file,
// the matrix H it adds into with coefficient C, and U, the packed sum of its rank that
// receives E1 times it (the real crystal-field records, with E1 entering), or none. The
// records of one rank fill disjoint positions, so U receives E1 times the sum of that rank's
// real records.
struct Addition {
  io::FilePart part;
  Target H;
  double C;
  double* U;
  double E1;
};

// Moves past the next record of the hand-over file, which holds NPACK doubles.
io::FilePart skip_record(std::int64_t NPACK) {
  TimedStep t(Step::ReadHandOver);
  io::BinaryRecordReader r(io::kHandOver);
  return r.skip_part(static_cast<std::size_t>(NPACK) * sizeof(double));
}

// ADDMAT for the rows i0..i1-1 (0-based) of one record: reads their stretch of the record
// into the same positions of BUF, always; adds E1 times it into the packed U when U is
// given, and C times it into the lower triangle of H when C enters. The record holds the
// lower triangle row by row (element (i, j), j <= i, 0-based, at i(i+1)/2 + j), so the rows
// are one stretch of it. The terms of one element are the same products in the same order
// whatever the rows, so the sums do not depend on the bands.
void ADDMAT(const Addition& a, double* BUF, std::int64_t i0, std::int64_t i1) {
  const std::int64_t p0 = i0 * (i0 + 1) / 2, p1 = i1 * (i1 + 1) / 2;
  if (p1 <= p0) return;
  io::read_file_part(a.part, static_cast<std::size_t>(p0) * sizeof(double), BUF + p0,
                     static_cast<std::size_t>(p1 - p0) * sizeof(double));
  if (a.U != nullptr)
    for (std::int64_t p = p0; p < p1; ++p) a.U[p] += a.E1 * BUF[p];
  if (!enters(a.C)) return;
  for (std::int64_t i = i0; i < i1; ++i) {
    const double* row = BUF + i * (i + 1) / 2;
    for (std::int64_t j = 0; j <= i; ++j) a.H(i, j) += a.C * row[j];
  }
}

// Packed elements of a band of rows (1 MB of each record): the band's stretches of BUF and
// U and its rows of H stay in the caches while all records are added, so H is read and
// written once from memory instead of once per record. A row of the record is read in
// order and meets one element of H per column; the column's cache line then serves the
// band's next rows.
constexpr std::int64_t kBandElements = 131072;

// Adds the records into their matrices, in bands of rows on the work team: a band takes
// every record in file order, so each element receives its terms in the order of the
// records, as when the records are added one after the other, and BUF ends holding the
// last record. Bands write disjoint rows of H and positions of BUF and U.
void add_records(std::span<const Addition> records, double* BUF, std::int64_t NPACK,
                 std::int64_t N) {
  TimedStep t(Step::Assembly);
  const std::int64_t bands = std::max<std::int64_t>(1, std::min(N, NPACK / kBandElements));
  io::parallel_ranges(bands, 1, [&](std::int64_t k0, std::int64_t k1) {
    for (std::int64_t k = k0; k < k1; ++k) {
      const std::int64_t i0 = io::triangle_row_boundary(N, bands, k) - 1;
      const std::int64_t i1 = io::triangle_row_boundary(N, bands, k + 1) - 1;
      for (const Addition& a : records) ADDMAT(a, BUF, i0, i1);
    }
  });
}

double* intensity_matrix(std::int64_t K) {
  RunStatics& st = statics();
  io::LargeArray<double>& U = K == 2 ? st.UK2 : K == 4 ? st.UK4 : st.UK6;
  const std::string name = "UK" + std::to_string(K);
  if (U.data() == nullptr && !U.reserve(static_cast<std::size_t>(NPMAX), name))
    io::allocation_error_stop("MPROG", name);
  return U.data();
}

// Reserves a work list of the solver, or ends the run with its reservation line. Its pages
// are taken in by the work team (a zero written into each page of the zeroed list): the
// solver would meet each fresh page in whichever of its threads writes it first, often one
// alone in the serial parts of the divide and conquer, and fresh memory can come slowly (on
// a virtual machine whose host hands out memory page by page).
template <class T>
T* reserve_work(io::LargeArray<T>& list, std::int64_t n, const char* name) {
  if (!list.reserve(static_cast<std::size_t>(n), name)) io::allocation_error_stop("MPROG", name);
  constexpr std::size_t kChunk = std::size_t{8} << 20, kPage = 4096;
  volatile char* bytes = reinterpret_cast<char*>(list.data());
  const std::size_t size = static_cast<std::size_t>(n) * sizeof(T);
  io::parallel_ranges(static_cast<std::int64_t>((size + kChunk - 1) / kChunk), 1,
                      [=](std::int64_t k0, std::int64_t k1) {
                        const std::size_t end = std::min(size, static_cast<std::size_t>(k1) * kChunk);
                        for (std::size_t b = static_cast<std::size_t>(k0) * kChunk; b < end; b += kPage)
                          bytes[b] = 0;
                      });
  return list.data();
}

// The order of the levels after the exchange sort: for i < j in turn, W(j) <= W(i) exchanges
// the two, so equal values swap and a value that is not a number stays. order[c] is the
// solver's column that becomes column c.
std::vector<std::int64_t> sorted_order(double* W, std::int64_t N) {
  std::vector<std::int64_t> order(static_cast<std::size_t>(N));
  std::iota(order.begin(), order.end(), 0);
  for (std::int64_t i = 0; i + 1 < N; ++i)
    for (std::int64_t j = i + 1; j < N; ++j)
      if (W[j] <= W[i]) {
        std::swap(W[i], W[j]);
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      }
  return order;
}

// Column c of M becomes the old column order[c], following the cycles of the permutation with
// one spare column each. The cycles move disjoint columns: the work team takes them.
void permute_columns(std::complex<double>* M, std::int64_t N, const std::vector<std::int64_t>& order) {
  std::vector<bool> done(static_cast<std::size_t>(N), false);
  std::vector<std::int64_t> starts;
  for (std::int64_t start = 0; start < N; ++start) {
    if (done[static_cast<std::size_t>(start)] || order[static_cast<std::size_t>(start)] == start) continue;
    starts.push_back(start);
    for (std::int64_t c = start; !done[static_cast<std::size_t>(c)]; c = order[static_cast<std::size_t>(c)])
      done[static_cast<std::size_t>(c)] = true;
  }
  io::parallel_ranges(static_cast<std::int64_t>(starts.size()), 4, [&](std::int64_t k0, std::int64_t k1) {
    std::vector<std::complex<double>> spare(static_cast<std::size_t>(N));
    for (std::int64_t k = k0; k < k1; ++k) {
      const std::int64_t start = starts[static_cast<std::size_t>(k)];
      std::copy(M + at(0, start), M + at(N, start), spare.begin());
      for (std::int64_t c = start;;) {
        const std::int64_t from = order[static_cast<std::size_t>(c)];
        if (from == start) {
          std::copy(spare.begin(), spare.end(), M + at(0, c));
          break;
        }
        std::copy(M + at(0, from), M + at(N, from), M + at(0, c));
        c = from;
      }
    }
  });
}

// Parameters of absurd magnitude (an ESIG of 1.7E308, say) overflow the eigenvalues or their
// spread; the run stops rather than list infinite or undefined energies. (A record holding
// values that are not numbers makes the solver itself fail, which it reports.)
[[noreturn]] void energies_not_finite() {
  io::error_stop("ERROR: ENERGIES NOT FINITE, PARAMETERS TOO LARGE IN RUN");
}

// Stops unless the eigenvalues and their spread (the energies above the ground level) are
// finite; W is in ascending order.
void require_finite_spread(const double* W, std::int64_t N) {
  bool finite = true;
  for (std::int64_t i = 0; i < N; ++i) finite &= std::isfinite(W[i]);
  if (!finite || (N > 0 && !std::isfinite(W[N - 1] - W[0]))) energies_not_finite();
}

[[noreturn]] void solver_failed(std::int64_t info) {
  io::write_list(io::kOutput, {"ERROR: EIGENVALUE SOLVER FAILED, INFO = ", info});
  io::stop_run();
}

// The solver library found no room for its own buffers (or could not be loaded for want
// of it): they are the solver's work storage as much as the lists given to it.
[[noreturn]] void solver_out_of_memory() { io::allocation_error_stop("MPROG", "WORK"); }

void diagonalise_real(std::int64_t N, const RunArrays& a) {
  io::LargeArray<double> work;
  io::LargeArray<std::int64_t> iwork;
  const std::int64_t lwork = 2 * N * N + 6 * N + 1, liwork = 5 * N + 3;
  reserve_work(work, lwork, "WORK");
  reserve_work(iwork, liwork, "IWORK");
  try {
    TimedStep t(Step::Solver);
    algebra::DSYEVD('V', 'L', N, a.HR, NBMAX, a.W, work.data(), lwork, iwork.data(), liwork);
  } catch (const algebra::SolverFailure& f) {
    solver_failed(f.info());
  } catch (const std::bad_alloc&) {
    solver_out_of_memory();
  }
  require_finite_spread(a.W, N);
  TimedStep t(Step::Solver);
  const std::vector<std::int64_t> order = sorted_order(a.W, N);
  io::parallel_ranges(N, kColumnGrain, [&](std::int64_t c0, std::int64_t c1) {
    for (std::int64_t c = c0; c < c1; ++c) {
      const double* src = a.HR + at(0, order[static_cast<std::size_t>(c)]);
      std::copy(src, src + N, a.VR2 + at(0, c));
    }
  });
}

// The complex Hamiltonian, assembled in VC, is overwritten by the solver with the
// eigenvectors; the columns are then put in the sorted order in place, and VR2 receives
// their real parts.
void diagonalise_complex(std::int64_t N, const RunArrays& a) {
  {
    io::LargeArray<std::complex<double>> work;
    io::LargeArray<double> rwork;
    io::LargeArray<std::int64_t> iwork;
    const std::int64_t lwork = N * N + 2 * N, lrwork = 2 * N * N + 5 * N + 1, liwork = 5 * N + 3;
    reserve_work(work, lwork, "WORK");
    reserve_work(rwork, lrwork, "RWORK");
    reserve_work(iwork, liwork, "IWORK");
    try {
      TimedStep t(Step::Solver);
      algebra::ZHEEVD('V', 'L', N, a.VC, NBMAX, a.W, work.data(), lwork, rwork.data(), lrwork,
                      iwork.data(), liwork);
    } catch (const algebra::SolverFailure& f) {
      solver_failed(f.info());
    } catch (const std::bad_alloc&) {
      solver_out_of_memory();
    }
  }
  require_finite_spread(a.W, N);
  TimedStep t(Step::Solver);
  const std::vector<std::int64_t> order = sorted_order(a.W, N);
  permute_columns(a.VC, N, order);
  io::parallel_ranges(N, kColumnGrain, [&](std::int64_t c0, std::int64_t c1) {
    for (std::int64_t c = c0; c < c1; ++c)
      for (std::int64_t i = 0; i < N; ++i) a.VR2[at(i, c)] = a.VC[at(i, c)].real();
  });
}

}  // namespace

void assemble_hamiltonian(const RunSettings& s, const HandOverHead& h, const RunArrays& a) {
  const std::int64_t N = h.NBAS, NPACK = h.NPACK;
  double* U[3] = {intensity_matrix(2), intensity_matrix(4), intensity_matrix(6)};
  // The real problem is assembled in HR; the complex one in VC, its real part taking the
  // records of HR and its imaginary part those of HI (Target). In the real problem VC keeps
  // what the main routine reserved (zeros), untouched.
  const bool real = h.CFREAL == 1;
  double* const vc = reinterpret_cast<double*>(a.VC);
  const Target HR = real ? Target{a.HR, 1} : Target{vc, 2};
  const Target HI{vc + 1, 2};
  {
    TimedStep t(Step::Assembly);
    if (real)
      zero_block(a.HR, N);
    else
      zero_block(a.VC, N);
    for (double* u : U) io::parallel_zero(u, NPACK);
  }
  {
    TimedStep t(Step::ReadHandOver);
    read_head_records();
  }
  const RunStatics& st = statics();
  const double E1 = s.P[0];
  std::vector<Addition> records;
  // E1, E2, E3 and ZETA (with the hole sign).
  for (std::size_t b = 0; b <= static_cast<std::size_t>(h.LQN); ++b)
    records.push_back({skip_record(NPACK), HR, s.P[b], nullptr, 0.0});
  for (std::int64_t kq = 2; kq <= kComponents; ++kq) {
    if (h.KQZERO[kq - 1]) continue;
    double* Uk = enters(E1) ? U[rank_of(kq) / 2 - 1] : nullptr;
    records.push_back({skip_record(NPACK), HR, st.BKQR[kq - 1], Uk, E1});
    if (!real && component_of(kq) > 0)
      records.push_back({skip_record(NPACK), HI, st.BKQI[kq - 1], nullptr, 0.0});
  }
  add_records(records, a.HPACK, NPACK, N);
}

void diagonalise(const HandOverHead& h, const RunArrays& a) {
  if (h.CFREAL == 1)
    diagonalise_real(h.NBAS, a);
  else
    diagonalise_complex(h.NBAS, a);
}

}  // namespace quorvel::run
