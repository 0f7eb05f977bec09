// The labelled form of the level list: the point-group check before the labelling, the
// heading with the J-projection numbers, the rows with label and product flag, and the
// representation numbers that the flag reads from the product tables.
#include <array>
#include <vector>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/run_stop.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {

void check_point_group(std::int64_t NPGRP) {
  if (NPGRP < 1 || NPGRP > kGroupCount)
    io::error_stop("ERROR: NUMBER OF POINT GROUP NUMBER                   IS LARGER THEN 32 OR IS 0");
}

std::int64_t representation_index(std::int64_t g, std::string_view label) {
  if (g < 1 || g > kGroupCount) return 0;
  std::array<char, 4> text = {' ', ' ', ' ', ' '};
  for (std::size_t c = 0; c < 4 && c < label.size(); ++c) text[c] = label[c];
  if (has_inversion(g)) {
    // Characters 2 to 4 against the parity labels "m+", "m-", blank-padded.
    const std::string_view tail(text.data() + 1, 3);
    for (std::int64_t m = 1; m <= NIRR(g); ++m)
      if (IRRLAB(g, m).substr(0, 3) == tail && IRRLAB(g, m)[3] == ' ') return m;
    return 0;
  }
  // Characters 2 and 3 as an integer field of width 2; blanks count for nothing.
  std::int64_t m = 0;
  for (std::size_t c = 1; c <= 2; ++c) {
    if (text[c] == ' ') continue;
    if (text[c] < '0' || text[c] > '9') return 0;
    m = 10 * m + (text[c] - '0');
  }
  return (m >= 1 && m <= NIRR(g)) ? m : 0;
}

bool level_product_flag(const std::int64_t* IPRDTB, const std::int64_t* IPRDSG, std::int64_t g,
                        std::int64_t IRR0, std::int64_t IRRL) {
  const std::int64_t n = NIRR(g);
  if (IRR0 < 1 || IRR0 > n || IRRL < 1 || IRRL > n) return false;
  std::int64_t flag = 0;
  for (std::int64_t l = 1; l <= 5; ++l)
    flag |= IPRDSG[flag_offset(g, 1 + IPRDTB[product_cell_offset(g, IRR0, IRRL, l)])];
  return flag != 0;
}

void write_labelled_level_header(std::int64_t NCONF) {
  static const io::Format heading(
      "(1X,'LEVEL',1X,'IRR. REPR.',7X,'INTEN.',9X,'ENERGY',5X,'RELATIVE ENERGY',12X,"
      "'J PROJECTION 2J',/)");
  static const io::Format odd_numbers("(27X,31X,10I7)");
  static const io::Format even_numbers("(27X,31X,11I7)");
  io::write_formatted(io::kOutput, heading, {});
  if (NCONF % 2 != 0) {
    // 2J of the half-integer multiplets 1/2 .. 19/2.
    io::write_formatted(io::kOutput, odd_numbers, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19});
  } else {
    // J of the integer multiplets 0 .. 10.
    io::write_formatted(io::kOutput, even_numbers, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
}

void write_labelled_level_row(std::int64_t L, std::string_view label, bool PRDFLG, double FINT,
                              double W_abs, double W_rel, const double* JPROW) {
  static const io::Format row("(I5,5X,A4,3X,L2,4X,F8.4,1X,F15.2,F13.0,13F7.2)");
  static const io::Format ground_row("(I5,5X,A4,18X,F15.2,F13.0,13F7.2)");
  std::array<char, 4> text = {' ', ' ', ' ', ' '};
  for (std::size_t c = 0; c < 4 && c < label.size(); ++c) text[c] = label[c];
  const std::string_view label4(text.data(), 4);
  std::vector<io::Value> items;
  items.reserve(19);
  items.emplace_back(L);
  items.emplace_back(label4);
  if (L != 1) {
    items.emplace_back(PRDFLG);
    items.emplace_back(FINT);
  }
  items.emplace_back(W_abs);
  items.emplace_back(W_rel);
  for (int t = 0; t < 13; ++t) items.emplace_back(JPROW[t]);
  io::write_formatted(io::kOutput, L == 1 ? ground_row : row, items);
}

}  // namespace quorvel::symmetry
