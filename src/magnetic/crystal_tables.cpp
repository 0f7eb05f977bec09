// Susceptibilities of a single crystal along its own axes. The principal susceptibilities
// of the molecule (metal frame) are projected onto the orthogonalised crystal axes a, b, c;
// the class decides what is reported: in the monoclinic class the two principal values in
// the plane of a and c, the value along b and the angle of the first principal axis from a
// towards c; in the orthorhombic class, whose crystal tensor is diagonal in a, b, c, the
// values along a and c (the smaller first) and along b; in the tetragonal and hexagonal
// classes the values parallel and perpendicular to c. One binary record per (k, T) goes to
// channel 3 while the molecular table is written; the crystal table reads them back after it.
#include <cmath>
#include <span>
#include <vector>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::detail {

namespace {

constexpr std::int64_t kMonoclinic = 1;
constexpr std::int64_t kOrthorhombic = 2;
constexpr std::int64_t kTetragonal = 3;  // tetragonal or hexagonal

// Number of doubles in a record of the class.
std::size_t record_length(std::int64_t latt) {
  if (latt == kMonoclinic) return 9;
  if (latt == kOrthorhombic) return 8;
  return 5;
}

// The wrong-class stop (its stop word is the program's own).
[[noreturn]] void GOTERR() { io::word_stop("GOTO-FEHLER"); }

}  // namespace

void write_crystal_record(std::int64_t LATT, const double* AXMAT, const PrincipalAxes& axes,
                          double k, double T) {
  if (LATT < kMonoclinic || LATT > kTetragonal) return;
  // p(i, n): component of principal axis n along crystal direction i. The axes are given in
  // the metal frame and row m of AXMAT is metal axis m in crystal components, so crystal
  // direction i has the metal components AXMAT(1, i), AXMAT(2, i), AXMAT(3, i) (column i).
  double p[3][3];
  for (int i = 0; i < 3; ++i)
    for (int n = 0; n < 3; ++n)
      p[i][n] = AXMAT[3 * i] * axes.u[3 * n] + AXMAT[3 * i + 1] * axes.u[3 * n + 1] +
                AXMAT[3 * i + 2] * axes.u[3 * n + 2];
  const auto& chi = axes.chi;
  double c[3];
  for (int i = 0; i < 3; ++i)
    c[i] = (p[i][0] * p[i][0] * chi[0] + p[i][1] * p[i][1] * chi[1]) + p[i][2] * p[i][2] * chi[2];
  // C13, the coupling of a and c. In the monoclinic class b is the only symmetry axis and
  // C13 survives in the crystal. In the orthorhombic class the twofold axes along a, b and c
  // carry each molecule into symmetry-related ones whose C12, C13 and C23 have the opposite
  // sign: the crystal's tensor is diagonal in a, b, c, and its values in the a-c plane are
  // C11 and C33 themselves.
  const double c13 =
      LATT == kOrthorhombic
          ? 0.0
          : (p[0][0] * p[2][0] * chi[0] + p[0][1] * p[2][1] * chi[1]) + p[0][2] * p[2][2] * chi[2];
  if (LATT == kTetragonal) {
    const double parallel = c[2];
    const double perpendicular = (c[0] + c[1]) * 0.5;
    const double delta = perpendicular - parallel;
    io::write_binary_record(io::kMagnetic,
                            {io::binary_item(T), io::binary_item(k), io::binary_item(parallel),
                             io::binary_item(perpendicular), io::binary_item(delta)});
    return;
  }
  // Principal values of [[C11, C13], [C13, C33]], the plane of crystal directions 1 and 3.
  const double r = std::sqrt((c[0] - c[2]) * (c[0] - c[2]) + 4.0 * c13 * c13);
  const double chi1 = ((c[2] + c[0]) - r) * 0.5;
  const double chi2 = ((c[2] + c[0]) + r) * 0.5;
  const double chi3 = c[1];
  const double d23 = chi2 - chi3, d13 = chi1 - chi3, d21 = chi2 - chi1;
  if (LATT == kOrthorhombic) {
    io::write_binary_record(
        io::kMagnetic, {io::binary_item(T), io::binary_item(k), io::binary_item(chi1),
                        io::binary_item(chi2), io::binary_item(chi3), io::binary_item(d23),
                        io::binary_item(d13), io::binary_item(d21)});
    return;
  }
  // Angle of the axis of CHI(1) from direction 1 towards 3; 1e10 marks an undetermined angle
  // (no coupling and CHI(1) along direction 1 already).
  double phi;
  if (std::fabs(c13) < 1e-6) {
    phi = std::fabs(chi1 - c[0]) < 1e-6 ? 1.0e10 : 90.0;
  } else {
    phi = std::atan((chi1 - c[0]) / c13) * kDegrees;
  }
  io::write_binary_record(
      io::kMagnetic,
      {io::binary_item(T), io::binary_item(k), io::binary_item(chi1), io::binary_item(chi2),
       io::binary_item(chi3), io::binary_item(phi), io::binary_item(d23), io::binary_item(d13),
       io::binary_item(d21)});
}

void write_crystal_table(std::int64_t LATT, std::int64_t NK, std::int64_t NTEMP,
                         double* HPACK) {
  static const io::Format title("(/,' CRYSTAL SUSCEPTIBILITY DATA ',/,/,/)");
  static const io::Format monoclinic_head(
      "(' MONOCLINIC CRYSTAL CLASS ',/,/,/,76X,' DELTA CHI ',/,"
      "'   T         K         CHI(1)    CHI(2)   CHI(3)        PHI       (2)-(3)      (1)-(3)"
      "      (2)-(1) ')");
  static const io::Format orthorhombic_head(
      "(' ORTHORHOMBIC CRYSTAL CLASS ',/,/,/,76X,' DELTA CHI ',/,"
      "'   T         K         CHI(1)    CHI(2)   CHI(3)                  (2)-(3)      (1)-(3)"
      "      (2)-(1) ')");
  static const io::Format tetragonal_head(
      "(' TETRAGONAL OR HEXAGONAL CRYSTAL CLASS ',/,/,/,/,"
      "'    T         K           CHI(PARALLEL)   CHI(PERPENDICULAR)       DELTA CHI ')");
  static const io::Format monoclinic_row("(F7.1,F9.2,F12.0,F10.0,F10.0,F13.0,F13.0,F13.0,F13.0)");
  static const io::Format orthorhombic_row("(F7.1,F9.2,F12.0,F10.0,F10.0,13X,F13.0,F13.0,F13.0)");
  static const io::Format tetragonal_row("(F7.1,F9.2,F19.0,F16.0,F23.0)");
  static const io::Format block_space("(/)");
  io::rewind_channel(io::kMagnetic);
  io::write_formatted(io::kOutput, title, {});
  const io::Format* row = nullptr;
  if (LATT == kMonoclinic) {
    io::write_formatted(io::kOutput, monoclinic_head, {});
    row = &monoclinic_row;
  } else if (LATT == kOrthorhombic) {
    io::write_formatted(io::kOutput, orthorhombic_head, {});
    row = &orthorhombic_row;
  } else if (LATT == kTetragonal) {
    io::write_formatted(io::kOutput, tetragonal_head, {});
    row = &tetragonal_row;
  } else {
    GOTERR();
  }
  const std::size_t n = record_length(LATT);
  std::vector<io::Value> items;
  for (std::int64_t ik = 0; ik < NK; ++ik) {
    io::write_formatted(io::kOutput, block_space, {});
    for (std::int64_t it = 0; it < NTEMP; ++it) {
      io::BinaryRecordReader(io::kMagnetic).get(std::span<double>(HPACK, n));
      items.assign(HPACK, HPACK + n);
      io::write_formatted(io::kOutput, *row, items);
    }
  }
}

}  // namespace quorvel::magnetic::detail
