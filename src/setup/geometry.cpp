// The body of the setup file: cell, weight, atoms, metal frame, ligand lines and END line;
// the structure listings; the ligand frames handed to the angular-overlap model.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/free_format.hpp"
#include "io/run_stop.hpp"
#include "setup/angular_overlap.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup {

namespace {

using Vec3 = std::array<double, 3>;

// Body lines are cut or padded to 120 columns.
constexpr std::size_t kBodyWidth = 120;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Below this, sin(gamma) and the squared reduced cell volume count as zero: the cell is flat.
constexpr double kFlatCell = 1.0e-10;
// Below this sine of the angle between the z axis and the xz-plane vector, the frame atoms
// count as collinear: the y axis would have no defined direction.
constexpr double kCollinear = 1.0e-10;

const std::string kUnderscores63(63, '_');

bool contains(const std::string& line, std::string_view word) {
  return line.find(word) != std::string::npos;
}

[[noreturn]] void coordinates_error() { io::error_stop("ERROR READING ATOMIC COORDINATES"); }

[[noreturn]] void not_a_number(std::string_view line_name) {
  throw io::FileLayerError("quorvel: setup file: a value of the " + std::string(line_name) +
                           " line is not a number");
}

void blank_lines(int n) {
  for (int i = 0; i < n; ++i) io::write_record(io::kOutput, "");
}

double length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 atom_position(const SetupState& st, std::int64_t k) {
  return {st.XC[k - 1], st.YC[k - 1], st.ZC[k - 1]};
}

Vec3 difference(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Fractional to orthogonal coordinates: first axis along a, second in the ab plane, third
// along a x b.
struct CellConversion {
  double a = 0, b = 0, c = 0, ca = 0, cb = 0, cg = 0, sg = 0, V = 0;

  Vec3 orthogonal(double x, double y, double z) const {
    return {a * x + b * cg * y + c * cb * z, b * sg * y + c * (ca - cb * cg) / sg * z,
            c * V / sg * z};
  }
};

// Unit frame with z along zdir and x in the plane of zdir and xzdir: the rows of M (3 x 3,
// Fortran order) are x, y, z. False when a vector has zero length, the two are collinear or
// a component is not finite.
bool build_frame(const Vec3& zdir, const Vec3& xzdir, double* M) {
  const double d = length(zdir);
  if (!(d > 0.0) || !std::isfinite(d)) return false;
  const Vec3 z = {zdir[0] / d, zdir[1] / d, zdir[2] / d};
  const Vec3 cr = {z[1] * xzdir[2] - z[2] * xzdir[1], z[2] * xzdir[0] - z[0] * xzdir[2],
                   z[0] * xzdir[1] - z[1] * xzdir[0]};
  const double w = length(xzdir);
  if (!std::isfinite(w) || !std::isfinite(length(cr)) || !(length(cr) > kCollinear * w))
    return false;
  Vec3 y{}, x{};
  UNCROS(z.data(), xzdir.data(), y.data());
  UNCROS(y.data(), z.data(), x.data());
  const Vec3* rows[3] = {&x, &y, &z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      M[i + 3 * j] = (*rows[i])[j];
      if (!std::isfinite(M[i + 3 * j])) return false;
    }
  return true;
}

// Cell line: a, b, c and the angles in degrees, listed as read.
CellConversion read_cell(SetupState& st) {
  const std::string line = io::read_record_required(io::kSetup, kBodyWidth);
  io::FreeFormatReader reader(std::string_view(line).substr(contains(line, "CELL") ? 4 : 0));
  double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
  const io::ReadStatus s = reader.read_all(a, b, c, alpha, beta, gamma);
  if (s == io::ReadStatus::EndOfRecord) io::error_stop("ERROR READING CELL PARAMETERS");
  if (s == io::ReadStatus::ConversionError) not_a_number("cell");

  static const io::Format title(
      "(1X,'UNIT CELL      A        B        C      ALPHA','     BETA    GAMMA')");
  static const io::Format values("(13X,3(F6.2,3X),3(F6.1,3X))");
  io::write_formatted(io::kOutput, title, {});
  io::write_formatted(io::kOutput, values, {a, b, c, alpha, beta, gamma});
  blank_lines(2);

  alpha *= kRadiansPerDegree;
  beta *= kRadiansPerDegree;
  gamma *= kRadiansPerDegree;
  st.CELL = {a, b, c, alpha, beta, gamma};
  CellConversion cv;
  cv.a = a;
  cv.b = b;
  cv.c = c;
  cv.ca = std::cos(alpha);
  cv.cb = std::cos(beta);
  cv.cg = std::cos(gamma);
  cv.sg = std::sin(gamma);
  const double V2 = 1.0 - cv.ca * cv.ca - cv.cb * cv.cb - cv.cg * cv.cg + 2.0 * cv.ca * cv.cb * cv.cg;
  if (!(a > 0.0) || !(b > 0.0) || !(c > 0.0))
    io::error_stop("ERROR: CELL LENGTHS A, B, C MUST BE POSITIVE");
  if (!(V2 > kFlatCell) || !(std::abs(cv.sg) > kFlatCell))
    io::error_stop("ERROR: CELL ANGLES ALPHA, BETA, GAMMA DEFINE NO CELL");
  cv.V = std::sqrt(V2);
  return cv;
}

// Weight line. A weight of 0 would remove the whole ligand field without a word.
std::int64_t read_weight() {
  const std::string line = io::read_record_required(io::kSetup, kBodyWidth);
  constexpr std::int64_t kNoValue = std::numeric_limits<std::int64_t>::min();
  std::int64_t MULT = kNoValue;
  if (contains(line, "MULT")) {
    io::FreeFormatReader reader(std::string_view(line).substr(4));
    const io::ReadStatus s = reader.read(MULT);
    if (s == io::ReadStatus::ConversionError) not_a_number("MULT");
    if (s == io::ReadStatus::EndOfRecord || MULT == kNoValue)
      io::error_stop("ERROR: NO VALUE ON THE MULT LINE");
  } else {
    const auto v = io::read_fixed_integer(std::string_view(line).substr(0, 1));
    if (!v) not_a_number("MULT");
    MULT = *v;
  }
  if (MULT == 0) io::error_stop("ERROR: MULT 0 WOULD REMOVE THE WHOLE LIGAND FIELD");
  return MULT;
}

// The name of an atom as the atom table holds it, without its padding blanks.
std::string trimmed_name(const std::string& name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// Atom lines up to the XREF line, converted at once to orthogonal coordinates. A point so far
// outside the cell that a coordinate is no longer finite (an overflow, or infinity minus
// infinity in an oblique cell) ends the run here, before any listing, frame or distance
// takes it up. Returns the XREF line.
std::string read_atoms(SetupState& st, const CellConversion& cv) {
  st.NAT = 0;
  for (;;) {
    const std::optional<std::string> line = io::read_record(io::kSetup, kBodyWidth);
    if (!line) coordinates_error();
    if (contains(*line, "XREF")) return *line;
    if (st.NAT == NATMAX) io::error_stop("ERROR: MORE THAN 100 ATOMS IN THE SETUP FILE");
    const std::size_t k = static_cast<std::size_t>(st.NAT);
    ++st.NAT;
    std::string name = st.ATNAM[k];
    double x = 0, y = 0, z = 0;
    io::FreeFormatReader reader(*line);
    const io::ReadStatus s = reader.read_all(name, x, y, z);
    if (s == io::ReadStatus::EndOfRecord) coordinates_error();
    if (s == io::ReadStatus::ConversionError) not_a_number("atom");
    name.resize(kAtomNameLength, ' ');
    st.ATNAM[k] = name;
    const Vec3 p = cv.orthogonal(x, y, z);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      io::error_stop("ERROR: COORDINATES OF ATOM " + trimmed_name(name) +
                     " OVERFLOW THE ORTHOGONAL FRAME");
    st.XC[k] = p[0];
    st.YC[k] = p[1];
    st.ZC[k] = p[2];
  }
}

void check_atom_number(const SetupState& st, std::int64_t n, const std::string& where) {
  if (n < 1 || n > st.NAT)
    io::error_stop("ERROR: ATOM NUMBER " + std::to_string(n) + " ON " + where + " OUTSIDE 1 TO " +
                   std::to_string(st.NAT));
}

void write_metal_listings(const SetupState& st, std::int64_t PRTL, std::int64_t metal) {
  io::write_list(io::kOutput, {"FRACTIONAL (INPUT) COORDINATES FOLLOW"});
  blank_lines(1);
  io::write_record(io::kOutput, kUnderscores63);
  blank_lines(2);
  static const io::Format centro("(1X,'MOLECULE IS CENTROSYMMETRIC TO CENTER AT ',3F7.4)");
  static const io::Format noncentro("(1X,'MOLECULE IS NON-CENTROSYMMETRIC, CENTER AT',3F7.4)");
  io::write_formatted(io::kOutput, st.MULT == 2 ? centro : noncentro, {st.XC[0], st.YC[0], st.ZC[0]});
  blank_lines(2);
  static const io::Format metal_at("(1X,'METAL ATOM AT',3X,3F10.4)");
  const Vec3 m = atom_position(st, metal);
  io::write_formatted(io::kOutput, metal_at, {m[0], m[1], m[2]});
  blank_lines(1);
  if (PRTL < 1) return;
  static const io::Format row("(3X,A1,3F10.4)");
  io::write_record(io::kOutput, "   DIRECTION COSINES OF ORTHOGONALIZED METAL AXES");
  blank_lines(1);
  io::write_record(io::kOutput, "          A         B         C");
  blank_lines(1);
  const char* axis[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i)
    io::write_formatted(io::kOutput, row, {axis[i], st.AXMAT[i], st.AXMAT[i + 3], st.AXMAT[i + 6]});
  blank_lines(1);
  io::write_record(io::kOutput, kUnderscores63);
  blank_lines(2);
}

// XREF line: z-end atom, metal atom, xz-plane atom; the metal z axis points from the metal
// atom to the z-end atom.
void read_metal_frame(SetupState& st, const std::string& line, std::int64_t PRTL) {
  io::FreeFormatReader reader(std::string_view(line).substr(4));
  std::int64_t i1 = 0, i2 = 0, i3 = 0;
  const io::ReadStatus s = reader.read_all(i1, i2, i3);
  if (s == io::ReadStatus::EndOfRecord)
    throw io::FileLayerError("quorvel: setup file: end of record while reading the XREF line");
  if (s == io::ReadStatus::ConversionError) not_a_number("XREF");
  for (const std::int64_t n : {i1, i2, i3}) check_atom_number(st, n, "THE XREF LINE");
  const Vec3 metal = atom_position(st, i2);
  if (!build_frame(difference(atom_position(st, i1), metal),
                   difference(atom_position(st, i3), metal), st.AXMAT.data()))
    io::error_stop("ERROR: XREF ATOMS DEFINE NO METAL FRAME");
  write_metal_listings(st, PRTL, i2);
}

struct LigandLine {
  std::int64_t NLIG = 0, ITYP = 0, IDON = 0, IMET = 0, IXZ = 0;
};

// The ligand numbers must run 1, 2, ..., n in file order: NLIG is the number of ligands
// downstream, and a gap would leave a ligand of type 0 whose parameters do not exist.
void check_ligand_line(const SetupState& st, const LigandLine& g) {
  if (g.NLIG < 1 || g.NLIG > NLIGMAX)
    io::error_stop("ERROR: LIGAND NUMBER " + std::to_string(g.NLIG) + " OUTSIDE 1 TO 20");
  if (g.NLIG != st.NLIG + 1)
    io::error_stop("ERROR: LIGAND NUMBER " + std::to_string(g.NLIG) + " OUT OF ORDER, " +
                   std::to_string(st.NLIG + 1) + " EXPECTED");
  if (g.ITYP < 1 || g.ITYP > NTYPMAX)
    io::error_stop("ERROR: LIGAND TYPE " + std::to_string(g.ITYP) + " OUTSIDE 1 TO 10");
  const std::string where = "LIGAND LINE " + std::to_string(g.NLIG);
  for (const std::int64_t n : {g.IDON, g.IMET, g.IXZ}) check_atom_number(st, n, where);
}

void write_ligand_listings(const SetupState& st, std::int64_t PRTL, const LigandLine& g,
                           double d, const double* LAX, const double* DCOS) {
  static const io::Format line(
      "(1X,A4,1X,'LIGAND NUMBER ',I3,1X,'AT ',3F10.3,4X,'DISTANCE TO METAL ATOM ',F10.3)");
  const Vec3 donor = atom_position(st, g.IDON);
  io::write_formatted(io::kOutput, line,
                      {st.ATNAM[static_cast<std::size_t>(g.IDON - 1)], g.NLIG, donor[0], donor[1],
                       donor[2], d});
  if (PRTL < 1) return;
  const char* axis[3] = {"X", "Y", "Z"};
  static const io::Format lax_row("(3X,A1,3F10.4)");
  io::write_record(io::kOutput, "   DIRECTION COSINES OF ORTHOGONALIZED LIGAND AXES");
  blank_lines(1);
  io::write_record(io::kOutput, "          A         B         C");
  blank_lines(1);
  for (int i = 0; i < 3; ++i)
    io::write_formatted(io::kOutput, lax_row, {axis[i], LAX[i], LAX[i + 3], LAX[i + 6]});
  blank_lines(1);
  static const io::Format dcos_row("(74X,A1,5X,3F10.4)");
  io::write_record(io::kOutput,
                   std::string(60, ' ') + "DIRECTION COSINES OF METAL AXES W.R.T. TO LIGAND AXES");
  blank_lines(1);
  io::write_record(io::kOutput, std::string(76, ' ') + "LIGAND    X         Y         Z");
  io::write_record(io::kOutput, std::string(72, ' ') + "METAL");
  for (int i = 0; i < 3; ++i)
    io::write_formatted(io::kOutput, dcos_row, {axis[i], DCOS[i], DCOS[i + 3], DCOS[i + 6]});
  blank_lines(1);
  io::write_record(io::kOutput, kUnderscores63);
  blank_lines(2);
}

// One ligand: its frame (z from the donor towards the metal, x in the plane of the xz atom),
// the direction cosines between the metal and ligand axes, its overlap factors and their
// weighted products added to ELEM.
void process_ligand(SetupState& st, std::int64_t PRTL, const LigandLine& g, double* AOMF,
                    std::int64_t* LTYP, double* ELEM) {
  LTYP[g.NLIG - 1] = g.ITYP;
  st.NTYP = std::max(st.NTYP, g.ITYP);
  const Vec3 metal = atom_position(st, g.IMET);
  const Vec3 bond = difference(metal, atom_position(st, g.IDON));
  const double d = length(bond);
  std::array<double, 9> LAX{};
  if (!build_frame(bond, difference(atom_position(st, g.IXZ), metal), LAX.data()))
    io::error_stop("ERROR: ATOMS OF LIGAND " + std::to_string(g.NLIG) + " DEFINE NO LIGAND FRAME");
  std::array<double, 9> DCOS{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += st.AXMAT[i + 3 * k] * LAX[j + 3 * k];
      DCOS[i + 3 * j] = sum;
    }
  write_ligand_listings(st, PRTL, g, d, LAX.data(), DCOS.data());
  double* F = AOMF + 21 * (g.NLIG - 1);
  angular_overlap_factors(DCOS.data(), F);
  add_ligand_to_elem(F, static_cast<double>(st.MULT), g.ITYP, ELEM);
}

// Ligand lines up to the END line.
void read_ligands(SetupState& st, std::int64_t PRTL, double* AOMF, std::int64_t* LTYP,
                  double* ELEM) {
  st.NTYP = 0;
  st.NLIG = 0;
  LigandLine g;
  for (;;) {
    const std::optional<std::string> line = io::read_record(io::kSetup, kBodyWidth);
    if (!line) coordinates_error();
    if (!contains(*line, "LGND")) {
      if (!contains(*line, "END")) coordinates_error();
      return;
    }
    io::FreeFormatReader reader(std::string_view(*line).substr(4));
    const io::ReadStatus s = reader.read_all(g.NLIG, g.ITYP, g.IDON, g.IMET, g.IXZ);
    if (s == io::ReadStatus::EndOfRecord) coordinates_error();
    if (s == io::ReadStatus::ConversionError) not_a_number("LGND");
    check_ligand_line(st, g);
    process_ligand(st, PRTL, g, AOMF, LTYP, ELEM);
    st.NLIG = g.NLIG;
  }
}

}  // namespace

void GEOM(std::complex<double>* CFCOEF, std::int64_t& CFREAL, bool* KQZERO, std::int64_t PRTL,
          double* AOMF, std::int64_t* LTYP) {
  SetupState& st = setup_state();
  const CellConversion cv = read_cell(st);
  st.MULT = read_weight();
  const std::string xref = read_atoms(st, cv);
  read_metal_frame(st, xref, PRTL);
  std::array<double, kElemSize> ELEM{};
  read_ligands(st, PRTL, AOMF, LTYP, ELEM.data());
  form_crystal_field_head(ELEM.data(), st.NTYP, PRTL, CFCOEF, CFREAL, KQZERO);
  if (CFCOEF != st.CFCOEF.data()) std::copy_n(CFCOEF, NKQ * NLPAR, st.CFCOEF.begin());
  if (KQZERO != st.KQZERO.data()) std::copy_n(KQZERO, NKQ, st.KQZERO.begin());
  st.CFREAL = CFREAL;
}

void UNCROS(const double* A, const double* B, double* C) {
  const double c1 = A[1] * B[2] - A[2] * B[1];
  const double c2 = A[2] * B[0] - A[0] * B[2];
  const double c3 = A[0] * B[1] - A[1] * B[0];
  const double r = std::sqrt(c1 * c1 + c2 * c2 + c3 * c3);
  C[0] = c1 / r;
  C[1] = c2 / r;
  C[2] = c3 / r;
}

}  // namespace quorvel::setup
