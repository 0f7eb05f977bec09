// The level list: one row per state, highest energy first, with its intensity from the
// ground level, absolute and relative energy and J projections; with level labels when the
// run file names a point group.
#include <cmath>
#include <string>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/run_stop.hpp"
#include "run/run_steps.hpp"
#include "run/run_timing.hpp"

namespace quorvel::run {

namespace {

// The free-format blank line, the title, and the plain header with its J numbers; the
// labelled header comes from the symmetry phase.
void write_heading(bool labelled, std::int64_t NCONF) {
  static const io::Format plain(
      "(1X,'LEVEL',3X,'INTEN.',7X,'ENERGY',5X,'RELATIVE ENERGY',14X,'J PROJECTION 2J',/)");
  io::write_list(io::kOutput, {" "});
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, std::string(29, '_'));
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, " EIGENVALUES ");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "");
  if (labelled) {
    write_labelled_header(NCONF);
  } else {
    io::write_formatted(io::kOutput, plain, {});
    write_j_header(NCONF);
  }
}

// I5 1X F8.4 1X F15.2 F13.0 13F7.2.
void append_plain_row(std::string& line, std::int64_t L, double FINT, double W, double WREL,
                      const std::array<double, 13>& jp) {
  io::put_I(line, L, 5);
  line += ' ';
  io::put_F(line, FINT, 8, 4);
  line += ' ';
  io::put_F(line, W, 15, 2);
  io::put_F(line, WREL, 13, 0);
  for (double x : jp) io::put_F(line, x, 7, 2);
  line += '\n';
}

}  // namespace

// W holds absolute energies on entry and the energies above the ground state on return.
void write_level_list(const RunSettings& s, const HandOverHead& h, const RunArrays& a,
                      const std::vector<double>& JP) {
  const bool labelled = statics().LSYML;
  {
    TimedStep t(Step::Output);
    write_heading(labelled, h.NCONF);
  }
  const std::string ground = labelled ? level_label(1) : std::string();
  prepare_intensities(h, a);
  TimedStep t(Step::Output);
  double* W = a.W;
  // Energies of absurd spread (parameters near the largest double) overflow the intensity
  // factor; the run stops rather than list infinite or undefined intensities.
  for (std::int64_t L = 1; L <= h.NBAS; ++L)
    if (!std::isfinite(printed_intensity(L, W)))
      io::error_stop("ERROR: INTENSITIES NOT FINITE, PARAMETERS TOO LARGE IN RUN");
  std::string rows, scratch;
  for (std::int64_t L = h.NBAS; L >= 1; --L) {
    const double FINT = printed_intensity(L, W);
    const double absolute = W[L - 1];
    W[L - 1] = W[L - 1] - W[0];
    const std::array<double, 13> jp = j_values(JP, L, h.NCONF);
    if (labelled) {
      const std::string label = level_label(L);
      write_labelled_row(L, label, product_flag(s.NPGRP, ground, label), FINT, absolute,
                         W[L - 1], jp.data());
    } else {
      append_plain_row(rows, L, FINT, absolute, W[L - 1], jp);
    }
    io::put_F(scratch, absolute, 15, 2);  // channel 9: F15.2
    scratch += '\n';
  }
  io::write_raw(io::kOutput, rows);
  io::write_raw(9, scratch);
}

}  // namespace quorvel::run
