// The level list: one row per state, highest energy first, with its intensity from the
// ground level, absolute and relative energy and J projections; with level labels when the
// run file names a point group.
#include <string>

#include "driver/channels.hpp"
#include "driver/fortran_format.hpp"
#include "run/run_steps.hpp"
#include "run/run_timing.hpp"

namespace quorvel::run {

namespace {

void write_heading(bool labelled) {
  static const io::Format plain(
      "(1X,'LEVEL',3X,'INTEN.',7X,'ENERGY',5X,'RELATIVE ENERGY',14X,'J PROJECTION 2J',/)");
  static const io::Format with_labels(
      "(1X,'LEVEL',1X,'IRR. REPR.',7X,'INTEN.',9X,'ENERGY',5X,'RELATIVE ENERGY',12X,"
      "'J PROJECTION 2J',/)");
  io::write_list(io::kOutput, {" "});
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, std::string(29, '_'));
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, " EIGENVALUES ");
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "");
  io::write_formatted(io::kOutput, labelled ? with_labels : plain, {});
}

// I5 1X F8.4 1X F15.2 F13.0 (plain form).
void start_plain_row(std::string& line, std::int64_t L, double FINT, double W, double WREL) {
  io::put_I(line, L, 5);
  line += ' ';
  io::put_F(line, FINT, 8, 4);
  line += ' ';
  io::put_F(line, W, 15, 2);
  io::put_F(line, WREL, 13, 0);
}

// I5 5X A4 3X L2 4X F8.4 1X F15.2 F13.0, or for the ground level I5 5X A4 18X F15.2 F13.0.
void start_labelled_row(std::string& line, std::int64_t L, const std::string& label, bool flag,
                        double FINT, double W, double WREL) {
  io::put_I(line, L, 5);
  line.append(5, ' ');
  io::put_A(line, label, 4);
  if (L == 1) {
    line.append(18, ' ');
  } else {
    line.append(3, ' ');
    io::put_L(line, flag, 2);
    line.append(4, ' ');
    io::put_F(line, FINT, 8, 4);
    line += ' ';
  }
  io::put_F(line, W, 15, 2);
  io::put_F(line, WREL, 13, 0);
}

}  // namespace

// W holds absolute energies on entry and the energies above the ground state on return.
void write_level_list(const RunSettings& s, const HandOverHead& h, const RunArrays& a,
                      const std::vector<double>& JP) {
  const bool labelled = statics().LSYML;
  {
    TimedStep t(Step::Output);
    write_heading(labelled);
    write_j_header(h.NCONF, labelled);
  }
  const std::string ground = labelled ? level_label(1) : std::string();
  prepare_intensities(h, a);
  TimedStep t(Step::Output);
  double* W = a.W;
  std::string rows, scratch;
  for (std::int64_t L = h.NBAS; L >= 1; --L) {
    const double FINT = printed_intensity(L, W);
    const double absolute = W[L - 1];
    W[L - 1] = W[L - 1] - W[0];
    if (labelled) {
      const std::string label = level_label(L);
      start_labelled_row(rows, L, label, product_flag(s.NPGRP, ground, label), FINT, absolute,
                         W[L - 1]);
    } else {
      start_plain_row(rows, L, FINT, absolute, W[L - 1]);
    }
    append_j_values(rows, JP, L, h.NCONF);
    rows += '\n';
    io::put_F(scratch, absolute, 15, 2);  // channel 9: F15.2
    scratch += '\n';
  }
  io::write_raw(io::kOutput, rows);
  io::write_raw(9, scratch);
}

}  // namespace quorvel::run
