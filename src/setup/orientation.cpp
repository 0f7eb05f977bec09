// Orientation check: the metal z axis must lie along the unique principal axis of inertia of
// the atoms of the setup file before levels are labelled by a point group's representations.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/run_stop.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup {

namespace {

constexpr int kElements = 104;  // atomic numbers 0 (dummy atom X) to 103

// Element symbols by atomic number; a one-letter symbol is followed by a blank.
constexpr std::array<const char*, kElements> ELSYM = {
    "X ", "H ", "HE", "LI", "BE", "B ", "C ", "N ", "O ", "F ",
    "NE", "NA", "MG", "AL", "SI", "P ", "S ", "CL", "AR", "K ",
    "CA", "SC", "TI", "V ", "CR", "MN", "FE", "CO", "NI", "CU",
    "ZN", "GA", "GE", "AS", "SE", "BR", "KR", "RB", "SR", "Y ",
    "ZR", "NB", "MO", "TC", "RU", "RH", "PD", "AG", "CD", "IN",
    "SN", "SB", "TE", "I ", "XE", "CS", "BA", "LA", "CE", "PR",
    "ND", "PM", "SM", "EU", "GD", "TB", "DY", "HO", "ER", "TM",
    "YB", "LU", "HF", "TA", "W ", "RE", "OS", "IR", "PT", "AU",
    "HG", "TL", "PB", "BI", "PO", "AT", "RN", "FR", "RA", "AC",
    "TH", "PA", "U ", "NP", "PU", "AM", "CM", "BK", "CF", "ES",
    "FM", "MD", "NO", "LR"};

// Atomic masses (g/mol) by atomic number; the dummy atom has none.
constexpr std::array<double, kElements> ELMASS = {
    0, 1.0079, 4.0026, 6.941, 9.0122, 10.811, 12.0107, 14.0067, 15.9994, 18.9984,
    20.1797, 22.9898, 24.305, 26.9815, 28.0855, 30.9738, 32.065, 35.453, 39.948, 39.0983,
    40.078, 44.9559, 47.867, 50.9415, 51.9961, 54.938, 55.845, 58.9332, 58.6934, 63.546,
    65.409, 69.723, 72.64, 74.9216, 78.96, 79.904, 83.798, 85.4678, 87.62, 88.9059,
    91.224, 92.9064, 95.94, 98, 101.07, 102.9055, 106.42, 107.8682, 112.411, 114.818,
    118.71, 121.76, 127.6, 126.9045, 131.293, 132.9054, 137.327, 138.9055, 140.116, 140.9076,
    144.24, 145, 150.36, 151.964, 157.25, 158.9253, 162.5, 164.9303, 167.26, 168.9342,
    173.04, 174.967, 178.49, 180.9479, 183.84, 186.207, 190.23, 192.217, 195.078, 196.9665,
    200.59, 204.3833, 207.2, 208.9803, 209, 210, 222, 223, 226, 227,
    232.0381, 231, 238.0289, 237, 244, 243, 247, 247, 251, 254,
    257, 258, 259, 260};

// Two principal moments count as equal below this difference; the same bound applies to the
// cosine between the reference axis and the metal z axis.
constexpr double kTolerance = 1.0e-4;

// Inertia tensor about atom 1 (not the centre of mass), Fortran order. The small additions to
// the first two diagonal elements split an exactly spherical top so that its unique axis is
// the third orthogonal crystal axis.
std::array<double, 9> inertia_tensor(const SetupState& st, const std::array<double, NATMAX>& mass) {
  double xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(st.NAT); ++i) {
    const double m = mass[i];
    const double dx = st.XC[i] - st.XC[0], dy = st.YC[i] - st.YC[0], dz = st.ZC[i] - st.ZC[0];
    xx += m * (dy * dy + dz * dz);
    yy += m * (dx * dx + dz * dz);
    zz += m * (dx * dx + dy * dy);
    xy += m * dx * dy;
    xz += m * dx * dz;
    yz += m * dy * dz;
  }
  return {xx + 2.0e-6, -xy, -xz, -xy, yy + 1.0e-6, -yz, -xz, -yz, zz};
}

// The axis a symmetric top has as its unique axis: the smallest moment's for a prolate top
// (also for a spherical one), the largest's for an oblate top, else the middle moment's.
std::array<double, 3> reference_axis(const std::array<double, 3>& PMOM,
                                     const std::array<double, 9>& PAXES) {
  int column = 2;
  if (std::abs(PMOM[2] - PMOM[1]) < kTolerance)
    column = 1;
  else if (std::abs(PMOM[1] - PMOM[0]) < kTolerance)
    column = 3;
  const std::size_t c = static_cast<std::size_t>(3 * (column - 1));
  return {PAXES[c], PAXES[c + 1], PAXES[c + 2]};
}

// One axis line of a failed check: the label right-aligned in 20 columns, the components in
// F10.4. An axis that is not known (the principal axes of an overflowed tensor) fills its
// fields with asterisks, as values the fields cannot hold do.
void write_axis_line(std::string_view label, const std::array<double, 3>& axis, bool known) {
  std::string record;
  io::put_A(record, label, 20);
  for (const double v : axis) {
    if (known && std::isfinite(v))
      io::put_F(record, v, 10, 4);
    else
      record.append(10, '*');
  }
  io::write_record(io::kOutput, record);
}

}  // namespace

void ORIENT() {
  SetupState& st = setup_state();
  std::array<double, NATMAX> AMASS{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(st.NAT); ++i) {
    UPCASE(st.ATNAM[i]);
    std::string ATSYM = st.ATNAM[i].substr(0, 2);
    ATSYM.resize(2, ' ');
    AMASS[i] = ELMASS[static_cast<std::size_t>(ELEMNO(ATSYM))];
  }
  std::array<double, 9> TINER = inertia_tensor(st, AMASS);
  std::array<double, 3> PMOM{};
  std::array<double, 9> PAXES{};
  std::int64_t count = 0;
  EIGSYM(TINER.data(), 3, 3, 0, PMOM.data(), PAXES.data(), count);
  // A right-handed set: the third axis is the cross product of the first two.
  CROSS(PAXES[0], PAXES[1], PAXES[2], PAXES[3], PAXES[4], PAXES[5], PAXES[6], PAXES[7], PAXES[8]);
  const std::array<double, 3> REFAX = reference_axis(PMOM, PAXES);
  const double p = REFAX[0] * st.AXMAT[2] + REFAX[1] * st.AXMAT[5] + REFAX[2] * st.AXMAT[8];
  // Only the direction counts: z and -z pass alike. Atoms too far apart for the squares of
  // the tensor leave moments that are not finite and axes that are arbitrary or not numbers:
  // no principal axis is known then, and a cosine that is not a number confirms nothing.
  const bool moments_finite =
      std::isfinite(PMOM[0]) && std::isfinite(PMOM[1]) && std::isfinite(PMOM[2]);
  if (moments_finite && std::abs(std::abs(p) - 1.0) <= kTolerance) return;

  io::write_record(io::kOutput, "");
  write_axis_line("CORRECT ORIENTATION", REFAX, moments_finite);
  write_axis_line("INPUT ORIENTATION", {st.AXMAT[2], st.AXMAT[5], st.AXMAT[8]}, true);
  io::write_record(io::kOutput, "ERROR: FALSE AXES DEFINITION, CHANGE Z AXIS!");
  io::write_record(io::kOutput, "");
  io::stop_run();
}

std::int64_t ELEMNO(std::string& SYM) {
  SYM.resize(2, ' ');
  if (SYM[1] >= '0' && SYM[1] <= '9') SYM[1] = ' ';
  for (std::size_t z = 0; z < ELSYM.size(); ++z)
    if (SYM == ELSYM[z]) return static_cast<std::int64_t>(z);
  io::write_list(io::kOutput, {"ERROR: FALSE ATOMIC SYMBOL IN SETUP:", SYM});
  io::stop_run();
}

void UPCASE(std::string& NAME) {
  for (char& ch : NAME) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b <= 31)
      ch = ' ';
    else if (ch >= 'a' && ch <= 'z')
      ch = static_cast<char>(ch - 'a' + 'A');
  }
}

}  // namespace quorvel::setup
