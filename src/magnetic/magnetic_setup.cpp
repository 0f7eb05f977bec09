// Entry of the magnetic part: which states enter the Van Vleck sums and the thermal
// occupation, into how many levels they fall, whether the settings allow the calculation and
// whether the work arrays are large enough; then the calculation itself.
#include <algorithm>
#include <cmath>

#include "io/channels.hpp"
#include "magnetic/magnetic.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic {

namespace {

struct Counts {
  std::int64_t nincl = 0;  // states with W <= VLEC(1)
  std::int64_t nstat = 0;  // states with W <= VLEC(2)
  std::int64_t nlev = 1;   // levels of the first NSTAT states
};

// Number of leading states with W(k) <= limit (the energies ascend).
std::int64_t states_up_to(const double* W, std::int64_t nbas, double limit) {
  std::int64_t n = 0;
  while (n < nbas && W[n] <= limit) ++n;
  return n;
}

// The two groupings of states into levels, by the distance of a state from the first state
// of the current level: the listed count opens a new level at a distance of `opens_at` or
// more, the sums keep a state in the level up to a distance of `joins_up_to`.
//
// The eigen-solver leaves the states of a degenerate level (the two of a Kramers doublet)
// a rounding error apart, which grows with the norm and the order of the matrix: about
// 1e-12 cm-1 for f1, 1e-7 cm-1 for f7. A distance below max(1e-6 cm-1, 1e-9 times the
// largest |W|) is therefore a degeneracy in both groupings whatever the tolerance; with a
// zero tolerance the partners would otherwise become levels of their own and the
// second-order sums would divide by the rounding error. A tolerance above that floor is
// used as it stands (and an undefined one stays undefined, to be refused).
struct Grouping {
  double opens_at;
  double joins_up_to;
};

Grouping level_grouping(const double* W, std::int64_t nbas, double vlec3) {
  double largest = 0.0;
  for (std::int64_t k = 0; k < nbas; ++k) largest = std::max(largest, std::fabs(W[k]));
  const double floor = std::max(1e-6, 1e-9 * largest);
  // std::max keeps its first argument when the two do not compare, so NaN stays NaN.
  return {std::max(vlec3, floor), std::max(vlec3, std::nextafter(floor, 0.0))};
}

// The listed count of levels: a state opens a new level when its distance from the first
// state of the current level reaches the opening distance.
Counts count_states(const double* W, std::int64_t nbas, double vlec1, double vlec2,
                    const Grouping& g) {
  Counts c;
  c.nincl = states_up_to(W, nbas, vlec1);
  c.nstat = states_up_to(W, nbas, vlec2);
  std::int64_t first = 1;
  for (std::int64_t k = 2; k <= c.nstat; ++k) {
    if (W[k - 1] - W[first - 1] >= g.opens_at) {
      first = k;
      ++c.nlev;
    }
  }
  return c;
}

// A line of the style of the dimensioning messages: three empty lines, then the text.
void write_refusal(const char* text) {
  static const io::Format refusal("(/,/,/,A)");
  io::write_formatted(io::kOutput, refusal, {text});
}

// First level of the sums' grouping that takes states beyond NSTAT; 0 when every level ends
// at or before NSTAT.
std::int64_t level_beyond_nstat(const double* W, const Counts& c, double joins_up_to,
                                std::int64_t& last) {
  for (std::int64_t f = 1; f <= c.nstat;) {
    last = detail::level_last_state(W, f, c.nincl, joins_up_to);
    if (last > c.nstat) return f;
    f = last + 1;
  }
  return 0;
}

// Settings for which the calculation has no meaning. Each failed test writes its line;
// true when any failed. The tests that need the counts are made only when the VLEC values
// that give them exist.
bool refuse_settings(double vlec3, const Grouping& g, const Counts& c, const double* W,
                     bool vlec_read, const double* T, std::int64_t ntemp, std::int64_t mols,
                     std::int64_t nk, std::int64_t gten) {
  bool refused = false;
  auto refuse = [&refused](const char* text) {
    write_refusal(text);
    refused = true;
  };
  if (!vlec_read) refuse("ERROR: MAGN IS SET BUT THE RUN FILE HAS NO VLEC LINE");
  if (ntemp == kNoTempLine) refuse("ERROR: MAGN IS SET BUT THE RUN FILE HAS NO TEMP LINE");
  if (mols < 1) refuse("ERROR: NO MOLS LINE OR MOLS LESS THAN 1");
  if (gten != 0 && nk < 1) refuse("ERROR: GTEN IS SET BUT THE RUN FILE HAS NO KVAL LINE");
  bool temperatures_ok = true;
  for (std::int64_t i = 0; i < ntemp; ++i) temperatures_ok = temperatures_ok && T[i] > 0.0;
  if (!temperatures_ok) refuse("ERROR: A TEMPERATURE IS NOT ABOVE 0 K");
  if (!vlec_read) return refused;
  const bool tolerance_ok = vlec3 >= 0.0;  // false for NaN too
  if (!tolerance_ok) refuse("ERROR: VLEC(3) IS NEGATIVE OR NOT A NUMBER");
  if (c.nstat == 0) {
    refuse("ERROR: NO STATE WITHIN THE LIMIT FOR THERMAL OCCUPANCY, NUMBER OF STATES IS 0");
  } else if (c.nstat > c.nincl) {
    static const io::Format more(
        "(/,/,/,'ERROR: NUMBER OF STATES CONSIDERED',I5,' IS LARGER THAN NUMBER OF STATES "
        "INCLUDED',I5)");
    io::write_formatted(io::kOutput, more, {c.nstat, c.nincl});
    refused = true;
  } else if (tolerance_ok) {
    std::int64_t last = 0;
    const std::int64_t first = level_beyond_nstat(W, c, g.joins_up_to, last);
    if (first != 0) {
      static const io::Format beyond(
          "(/,/,/,'ERROR: LEVEL OF STATES',I5,' TO',I5,' EXTENDS BEYOND THE',I5,"
          "' STATES CONSIDERED')");
      io::write_formatted(io::kOutput, beyond, {first, last, c.nstat});
      refused = true;
    }
  }
  return refused;
}

void write_listing(double vlec1, double vlec2, const Counts& c) {
  static const io::Format head(
      "(/,'____________________________________________',/,/,"
      "' LISTING OF INTERMEDIATE PARAMETERS USED IN SUSCEPTIBILITYCALCULATIONS ',/)");
  static const io::Format body(
      "(/,/,' LIMIT TAKEN FOR THERMAL OCCUPANCY IS ',F6.1,' CM-1 ',/,"
      "' NUMBER OF LEVELS CONSIDERED IS ',I3,/,' NUMBER OF STATES CONSIDERED IS ',I3,/,/,/,"
      "' LIMIT TAKEN FOR SECOND ORDER ZEEMAN INTERACTIONS IS ',F7.1,' CM-1 ',/,"
      "' NUMBER OF STATES INCLUDED IS ',I3,/,/,/)");
  io::write_formatted(io::kOutput, head, {});
  io::write_formatted(io::kOutput, body, {vlec2, c.nlev, c.nstat, vlec1, c.nincl});
}

// One failed size check: "DIMENSIONING ERROR" and the size that the counts need.
void write_dimensioning(const io::Format& what, std::int64_t needed) {
  static const io::Format head("(/,/,/,'ERROR: DIMENSIONING ERROR ')");
  io::write_formatted(io::kOutput, head, {});
  io::write_formatted(io::kOutput, what, {needed});
}

// The size checks of the work arrays; all three are made. True when all pass.
bool sizes_fit(const Counts& c, std::int64_t nla, std::int64_t nxtl, std::int64_t nlcmu) {
  static const io::Format la("(' ERROR: NLA IS LESS THAN ',I5)");
  static const io::Format xtl("(' ERROR: NXTL IS LESS THAN ',I5)");
  static const io::Format lcmu("(' ERROR: NLCMU IS LESS THAN ',I5)");
  bool fit = true;
  if (42 * c.nlev > nla) {
    write_dimensioning(la, 42 * c.nlev);
    fit = false;
  }
  if (c.nlev > nxtl) {
    write_dimensioning(xtl, c.nlev);
    fit = false;
  }
  if (6 * c.nincl * c.nstat > nlcmu) {
    write_dimensioning(lcmu, 6 * c.nincl * c.nstat);
    fit = false;
  }
  return fit;
}

void write_not_called() {
  static const io::Format closing("(/,/,/,' SUBROUTINE VLECK HAS NOT BEEN CALLED ')");
  io::write_formatted(io::kOutput, closing, {});
}

}  // namespace

void VLSETUP(double VLEC1, double VLEC2, double VLEC3, double* WKLA, std::int64_t NLA,
             double* WKMU1, std::int64_t NLCMU, const double* W, std::int64_t LDV,
             const std::complex<double>* VC, const double* VR2, const double* K,
             std::int64_t NK, const double* T, std::int64_t NTEMP, double* WKMU2, double* WKXTL,
             std::int64_t NXTL, double* HPACK, std::int64_t NPACK, std::int64_t NBAS,
             std::int64_t* IROW, std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL,
             std::int64_t LATT, const double* AXMAT, std::int64_t CFREAL, std::int64_t MOLS,
             std::int64_t GTEN) {
  const bool vlec_read = !(std::isnan(VLEC1) && std::isnan(VLEC2) && std::isnan(VLEC3));
  const Grouping g = level_grouping(W, NBAS, VLEC3);
  const Counts c = count_states(W, NBAS, VLEC1, VLEC2, g);
  if (refuse_settings(VLEC3, g, c, W, vlec_read, T, NTEMP, MOLS, NK, GTEN)) {
    write_not_called();
    return;
  }
  write_listing(VLEC1, VLEC2, c);
  if (!sizes_fit(c, NLA, NXTL, NLCMU)) {
    write_not_called();
    return;
  }
  VLECK(c.nincl, MOLS, c.nstat, NPACK, WKLA, WKMU2, WKMU1, CFREAL, W, LDV, VR2, VC, K, NK, T,
        NTEMP, WKXTL, HPACK, IROW, NIROW, JCOL, NJCOL, LATT, AXMAT, c.nlev, g.joins_up_to, GTEN);
}

}  // namespace quorvel::magnetic
