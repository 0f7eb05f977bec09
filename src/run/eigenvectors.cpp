// J projections of the levels and the eigenvector listing.
#include <cmath>
#include <new>
#include <string>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/run_stop.hpp"
#include "run/run_steps.hpp"
#include "run/run_timing.hpp"

namespace quorvel::run {

namespace {

constexpr std::int64_t kRows = kMaxTwoJ + 1;  // 2J = 0 .. 25
constexpr std::int64_t kBlock = 10;           // vectors per block

// Squared modulus of coefficient k of eigenvector L: the modulus formed as the square root
// of the sum of the squared parts, then squared.
double weight(const HandOverHead& h, const RunArrays& a, std::int64_t k, std::int64_t L) {
  if (h.CFREAL == 1) {
    const double c = a.VR2[at(k, L)];
    return c * c;
  }
  const std::complex<double> c = a.VC[at(k, L)];
  const double m = std::sqrt(c.real() * c.real() + c.imag() * c.imag());
  return m * m;
}

// Number of eigenvectors listed: none for NVEC <= 0, all for NVEC = 1, else the lowest
// NVEC, never more than the basis holds.
std::int64_t listed_count(std::int64_t NVEC, std::int64_t NBAS) {
  if (NVEC <= 0) return 0;
  if (NVEC == 1) return NBAS;
  return std::min(NVEC, NBAS);
}

void write_block_header(const HandOverHead& h, std::int64_t first, std::int64_t last) {
  static const io::Format real_header("(/,A18,10(I6,4X),/)");
  static const io::Format complex_header("(/,A18,10(I12,9X),/)");
  std::vector<io::Value> items{io::Value("    NR   2J    2MJ")};
  for (std::int64_t j = first; j <= last; ++j) items.emplace_back(j);
  io::write_formatted(io::kOutput, h.CFREAL == 1 ? real_header : complex_header, items);
}

// Rows 3I6 10F10.4 (real) or 3I6 10(2F10.4 1X) (complex), one per basis state. `out` is
// the text buffer, kept from block to block (an f7 block is 0.8 MB).
void write_block_rows(const HandOverHead& h, const RunArrays& a, std::int64_t first,
                      std::int64_t last, std::string& out) {
  out.clear();
  for (std::int64_t k = 0; k < h.NBAS; ++k) {
    io::put_I(out, k + 1, 6);
    io::put_I(out, a.J2BAS[k], 6);
    io::put_I(out, a.M2BAS[k], 6);
    for (std::int64_t j = first; j <= last; ++j) {
      if (h.CFREAL == 1) {
        io::put_F(out, a.VR2[at(k, j - 1)], 10, 4);
      } else {
        if (j > first) out += ' ';
        io::put_F(out, a.VC[at(k, j - 1)].real(), 10, 4);
        io::put_F(out, a.VC[at(k, j - 1)].imag(), 10, 4);
      }
    }
    out += '\n';
  }
  io::write_raw(io::kOutput, out);
}

}  // namespace

std::vector<double> j_projections(const HandOverHead& h, const RunArrays& a) {
  TimedStep t(Step::JProjections);
  const std::int64_t N = h.NBAS;
  for (std::int64_t k = 0; k < N; ++k)
    if (a.J2BAS[k] < 0 || a.J2BAS[k] > kMaxTwoJ)
      throw io::FileLayerError("quorvel: basis state " + std::to_string(k + 1) +
                               " has 2J outside 0 to 25");
  std::vector<double> JP;
  try {
    JP.assign(static_cast<std::size_t>(kRows * N), 0.0);
  } catch (const std::bad_alloc&) {
    io::allocation_error_stop("MPROG", "JP");
  }
  for (std::int64_t L = 0; L < N; ++L)
    for (std::int64_t k = 0; k < N; ++k)
      JP[static_cast<std::size_t>(a.J2BAS[k] + kRows * L)] += weight(h, a, k, L);
  return JP;
}

// JDOM(L) = 2J+1 of the multiplet of largest weight; of equal weights the smaller 2J wins.
void set_dominant_multiplets(const std::vector<double>& JP, std::int64_t NBAS) {
  RunStatics& st = statics();
  for (std::int64_t L = 0; L < NBAS; ++L) {
    std::int64_t best = 0;
    for (std::int64_t t = 1; t < kRows; ++t)
      if (JP[static_cast<std::size_t>(t + kRows * L)] > JP[static_cast<std::size_t>(best + kRows * L)])
        best = t;
    st.JDOM[static_cast<std::size_t>(L)] = best + 1;
  }
}

// The notice for unlisted vectors, the count record on channel 9, the labelling call, the
// heading and the blocks.
void write_eigenvectors(const RunSettings& s, const HandOverHead& h, const RunArrays& a) {
  static const io::Format count_record("(I9)");
  static const io::Format lowest("(' LOWEST ',I2,' VECTORS GIVEN ',/)");
  static const io::Format notice("(/,/,/,' EIGENVECTORS HAVE BEEN CALCULATED BUT ARE NOT LISTED  ')");
  if (s.NVEC == 0) io::write_formatted(io::kOutput, notice, {});
  const std::int64_t NLIST = listed_count(s.NVEC, h.NBAS);
  io::write_formatted(9, count_record, {h.NBAS});
  if (statics().LSYML) label_levels(a, h, s.NPGRP);
  TimedStep t(Step::Output);
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, std::string(37, '_'));
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, " ALL EIGENVECTORS CALCULATED");
  io::write_record(io::kOutput, "");
  if (s.NVEC > 1) io::write_formatted(io::kOutput, lowest, {NLIST});
  std::string rows;
  for (std::int64_t first = 1; first <= NLIST; first += kBlock) {
    const std::int64_t last = std::min(first + kBlock - 1, NLIST);
    write_block_header(h, first, last);
    write_block_rows(h, a, first, last, rows);
  }
}

// Thirteen numbers, 2J (odd NCONF) or J (even NCONF), ten or eleven to a line.
void write_j_header(std::int64_t NCONF) {
  static const io::Format odd("(9X,31X,10I7)"), even("(9X,31X,11I7)");
  const bool is_odd = NCONF % 2 == 1;
  std::vector<io::Value> items;
  for (std::int64_t n = 0; n < 13; ++n) items.emplace_back(is_odd ? 2 * n + 1 : n);
  io::write_formatted(io::kOutput, is_odd ? odd : even, items);
}

// The weights of 2J = 1, 3, ..., 25 (odd NCONF) or 0, 2, ..., 24 (even NCONF) in level L.
std::array<double, 13> j_values(const std::vector<double>& JP, std::int64_t L,
                                std::int64_t NCONF) {
  const std::int64_t first = NCONF % 2 == 1 ? 1 : 0;
  std::array<double, 13> v{};
  for (std::int64_t n = 0; n < 13; ++n)
    v[static_cast<std::size_t>(n)] = JP[static_cast<std::size_t>(first + 2 * n + kRows * (L - 1))];
  return v;
}

}  // namespace quorvel::run
