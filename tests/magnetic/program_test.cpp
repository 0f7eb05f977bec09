// The magnetic part through the whole program: setup and run files in a fresh working
// directory, the real binary, its OUTPUT. Physics that no parameter can tune: the Curie
// moment of the free f1 ion, the equal principal values of a cubic field, the axial pair of
// an axial field, and the g values of the Kramers doublets of a strictly axial field.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "table_reading.hpp"

namespace quorvel::magnetic::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kGj = 6.0 / 7.0;  // Lande factor of 2F5/2

struct ProgramRun {
  int status = -1;
  std::string output, err;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProgramRun run_program(const std::string& setup, const std::string& run) {
  std::string tmpl = (fs::temp_directory_path() / "quorvel-magnetic-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return {};
  const fs::path dir = tmpl;
  std::ofstream(dir / "setup", std::ios::binary) << setup;
  std::ofstream(dir / "run", std::ios::binary) << run;
  const std::string command = "cd '" + dir.string() + "' && '" + QUORVEL_BINARY +
                              "' < /dev/null > console.out 2> console.err";
  const int raw = std::system(command.c_str());
  ProgramRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.output = read_file(dir / "OUTPUT");
  r.err = read_file(dir / "console.err");
  fs::remove_all(dir);
  return r;
}

// Ce3+ (f1) with ligands of one type at the given fractional positions (cubic cell of
// 10 A), the first on +z, and a dummy atom X on +x; metal z towards the first ligand, metal
// xz plane through X.
std::string setup_file(const std::vector<std::array<double, 3>>& ligands) {
  std::ostringstream s;
  s << "TITLE CE3+ MAGNETIC TEST\nPRTL 0\nCONF 1\nCELL 10.0 10.0 10.0 90.0 90.0 90.0\nMULT 1\n";
  s << "CE     0.00  0.00  0.00\n";
  for (std::size_t n = 0; n < ligands.size(); ++n)
    s << "L" << n + 1 << "  " << ligands[n][0] << ' ' << ligands[n][1] << ' ' << ligands[n][2]
      << '\n';
  const std::size_t x = ligands.size() + 2;
  s << "X      0.31  0.00  0.00\n";
  s << "XREF 2 1 " << x << '\n';
  // Each ligand's xz plane through an atom off its bond: X for the ligands on z, L1 (on z)
  // for the others.
  for (std::size_t n = 0; n < ligands.size(); ++n) {
    const bool on_z = ligands[n][0] == 0.0 && ligands[n][1] == 0.0;
    s << "LGND " << n + 1 << " 1 " << n + 2 << " 1 " << (on_z ? x : 2) << '\n';
  }
  s << "END\n";
  return s.str();
}

const std::vector<std::array<double, 3>> kOctahedron = {{0, 0, 0.25},  {0, 0, -0.25},
                                                        {0.25, 0, 0},  {-0.25, 0, 0},
                                                        {0, 0.25, 0},  {0, -0.25, 0}};
const std::vector<std::array<double, 3>> kAxialPair = {{0, 0, 0.25}, {0, 0, -0.25}};

std::string run_file(double esig, double epi, std::int64_t mols, const std::string& vlec,
                     std::int64_t gten = 0, std::int64_t latt = 0, double zeta = 2000.0) {
  std::ostringstream s;
  s << "NVEC 0\nEORF 0\nMAGN 1\nGTEN " << gten << "\nMOLS " << mols
    << "\nSCSZ 0.0 0.0 0.0 " << zeta << "\nESIG " << esig << "\nEPIX " << epi << "\nEPIY " << epi
    << "\nVLEC " << vlec << "\nTEMP 5.0 305.0 4\nKVAL 1.0\nLATT " << latt << '\n';
  return s.str();
}

// mu = 2.828 sqrt(0.26074 x 1.439 x gJ^2 J(J+1)/3) = 2.536 for J = 5/2: ligands without
// overlap, only the six ground states included.
TEST(MagneticProgram, FreeIonGroundMultipletHasTheLandeMomentAtEveryTemperature) {
  for (std::int64_t mols : {1, 2, 3, 4}) {
    const ProgramRun r = run_program(setup_file(kOctahedron), run_file(0.0, 0.0, mols, "1.0 1.0 1.0"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = molecular_rows(r.output);
    ASSERT_EQ(rows.size(), 4u) << r.output;
    for (const auto& row : rows)
      for (const AxisRow& axis : row) EXPECT_NEAR(axis.mu, 2.536, 5e-4) << "MOLS " << mols;
  }
}

// A cubic field gives an isotropic tensor: three equal principal values (to the printed
// unit) at every temperature, with the full tensor diagonalised.
TEST(MagneticProgram, OctahedralFieldGivesThreeEqualPrincipalValues) {
  const ProgramRun r = run_program(setup_file(kOctahedron), run_file(600.0, 150.0, 4, "8000.0 2000.0 1.0"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = molecular_rows(r.output);
  ASSERT_EQ(rows.size(), 4u) << r.output;
  for (const auto& row : rows) {
    EXPECT_GT(row[0].chi, 0.0);
    EXPECT_NEAR(row[1].chi, row[0].chi, 1.0);
    EXPECT_NEAR(row[2].chi, row[0].chi, 1.0);
  }
}

// An axial field: two equal principal values (x and y) and a third along z.
TEST(MagneticProgram, AxialFieldGivesTwoEqualPrincipalValues) {
  for (std::int64_t mols : {3, 4}) {
    const ProgramRun r = run_program(setup_file(kAxialPair), run_file(600.0, 150.0, mols, "8000.0 2000.0 1.0"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = molecular_rows(r.output);
    ASSERT_EQ(rows.size(), 4u) << r.output;
    for (const auto& row : rows) {
      std::array<double, 3> chi = {row[0].chi, row[1].chi, row[2].chi};
      std::sort(chi.begin(), chi.end());
      const bool pair_low = std::fabs(chi[1] - chi[0]) <= 1.0;
      const bool pair_high = std::fabs(chi[2] - chi[1]) <= 1.0;
      EXPECT_NE(pair_low, pair_high) << "MOLS " << mols << ": " << chi[0] << ' ' << chi[1]
                                      << ' ' << chi[2];
    }
  }
}

// A well-isolated Kramers doublet of the strictly axial field (ligands on z only, e(pi x) =
// e(pi y), ZETA far above the field, only the doublet considered): g parallel = 2 gJ |MJ|,
// g perpendicular = gJ (J + 1/2) for |MJ| = 1/2 and 0 otherwise, in the rows z, x, y.
struct AxialDoublet {
  double esig, epi;
  int twice_mj;  // the ground doublet the field gives
};
class KramersDoubletProgram : public ::testing::TestWithParam<AxialDoublet> {};

TEST_P(KramersDoubletProgram, GivesTheAxialGValues) {
  const AxialDoublet& c = GetParam();
  for (std::int64_t mols : {3, 4}) {
    const ProgramRun r =
        run_program(setup_file(kAxialPair), run_file(c.esig, c.epi, mols, "0.5 0.5 0.1", 1, 0, 1e5));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.output.find(" NUMBER OF STATES CONSIDERED IS   2\n"), std::string::npos)
        << r.output;
    const auto rows = g_rows(r.output);
    ASSERT_EQ(rows.size(), 3u) << r.output;
    const double mj = 0.5 * c.twice_mj;
    const double parallel = 2.0 * kGj * mj;
    const double perpendicular = c.twice_mj == 1 ? kGj * 3.0 : 0.0;
    const double expected[3] = {parallel, perpendicular, perpendicular};
    const double angles[3][3] = {{90, 90, 0}, {0, 90, 90}, {90, 0, 90}};
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(rows[j].g, expected[j], 1.5e-3) << "MOLS " << mols << " row " << j;
      EXPECT_EQ(rows[j].alpha, angles[j][0]);
      EXPECT_EQ(rows[j].beta, angles[j][1]);
      EXPECT_EQ(rows[j].gamma, angles[j][2]);
    }
  }
}

// In J = 5/2 the doublet MJ holds the orbitals ml = MJ - 1/2 and MJ + 1/2 with the weights
// (7/2 - MJ)/7 and (7/2 + MJ)/7 (for MJ > 0): 1/2 has 3/7 of ml = 0 and 4/7 of ml = 1, 3/2
// has 2/7 of ml = 1 and 5/7 of ml = 2, 5/2 has 1/7 of ml = 2 and 6/7 of ml = 3. Ligands on z
// shift only ml = 0 (sigma) and ml = +-1 (pi): a sigma and pi donor leaves 5/2 lowest, a
// sigma acceptor brings 1/2 down, a sigma donor with a pi acceptor 3/2. ZETA = 1e5 cm-1
// keeps J = 7/2 out of the doublets.
INSTANTIATE_TEST_SUITE_P(Fields, KramersDoubletProgram,
                         ::testing::Values(AxialDoublet{20.0, 5.0, 5},
                                           AxialDoublet{-20.0, 0.0, 1},
                                           AxialDoublet{20.0, -5.0, 3}));

// Ce3+ without symmetry: five ligands of two types, so that the ligand field is complex and
// the eigen-solver leaves the partners of every Kramers doublet about 1e-12 cm-1 apart.
const char* const kFiveLigands =
    "TITLE CE3+ FIVE LIGANDS OF TWO TYPES\nPRTL 0\nCONF 1\n"
    "CELL 10.0 11.0 12.0 90.0 90.0 90.0\nMULT 1\n"
    "CE     0.00  0.00  0.00\n"
    "O1     0.23  0.02  0.01\nO2    -0.03  0.21  0.04\nO3     0.02 -0.05  0.22\n"
    "N1    -0.18 -0.12  0.03\nN2     0.05  0.13 -0.19\nX      0.10  0.31  0.07\n"
    "XREF 2 1 7\n"
    "LGND 1 1 2 1 7\nLGND 2 1 3 1 7\nLGND 3 1 4 1 7\nLGND 4 2 5 1 7\nLGND 5 2 6 1 7\n"
    "END\n";

std::string five_ligand_run(const std::string& vlec) {
  return "NVEC 0\nEORF 0\nMAGN 1\nGTEN 1\nMOLS 4\nRACA 0.0 0.0 0.0 640.0\n"
         "ESIG 420.0 300.0\nEPIX 90.0 40.0\nEPIY 60.0 70.0\nTEMP 2.0 300.0 3\nKVAL 1.0\n"
         "LATT 0\nVLEC " + vlec + "\n";
}

// The count printed after `label` in the set-up listing; -1 when it is not listed.
int listed_count(const std::string& out, const std::string& label) {
  const std::size_t at = out.find(label);
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
}

// A tolerance of 0 takes the rounding-split partners of each Kramers doublet together, as a
// tolerance of 1e-4 cm-1 does: the whole output is the same, the listing counts one level
// per doublet, and a thermal limit that takes one partner only is refused as with 1e-4.
struct ZeroToleranceCase {
  const char* name;
  const char* limits;  // VLEC(1) and VLEC(2)
  bool refused;
};
class ZeroTolerance : public ::testing::TestWithParam<ZeroToleranceCase> {};

TEST_P(ZeroTolerance, GroupsKramersPartnersAsASmallTolerance) {
  const std::string limits = GetParam().limits;
  const ProgramRun zero = run_program(kFiveLigands, five_ligand_run(limits + " 0.0"));
  const ProgramRun small = run_program(kFiveLigands, five_ligand_run(limits + " 1.0E-4"));
  ASSERT_EQ(zero.status, 0) << zero.err;
  ASSERT_EQ(small.status, 0) << small.err;
  EXPECT_EQ(zero.output, small.output);
  if (GetParam().refused) {
    EXPECT_NE(zero.output.find("ERROR: LEVEL OF STATES    1 TO    2 EXTENDS BEYOND THE    1 "
                               "STATES CONSIDERED"),
              std::string::npos)
        << zero.output;
    return;
  }
  const int states = listed_count(zero.output, " NUMBER OF STATES CONSIDERED IS ");
  ASSERT_GT(states, 0) << zero.output;
  EXPECT_EQ(states % 2, 0);
  EXPECT_EQ(listed_count(zero.output, " NUMBER OF LEVELS CONSIDERED IS "), states / 2);
  EXPECT_EQ(molecular_rows(zero.output).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ZeroTolerance,
    ::testing::Values(ZeroToleranceCase{"GroundDoubletOnly", "1.0 1.0", false},
                      ZeroToleranceCase{"ThreeDoublets", "8000.0 500.0", false},
                      ZeroToleranceCase{"ThermalLimitBetweenThePartners", "1.0 0.0", true}),
    [](const ::testing::TestParamInfo<ZeroToleranceCase>& info) { return info.param.name; });

// A crystal class outside 1..3 ends the run with the stop word after the molecular table.
TEST(MagneticProgram, WrongCrystalClassStopsWithGotoFehler) {
  const ProgramRun r = run_program(setup_file(kAxialPair), run_file(600.0, 150.0, 3, "8000.0 2000.0 1.0", 0, 4));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "GOTO-FEHLER\n");
  EXPECT_EQ(molecular_rows(r.output).size(), 4u);
  const std::string title = "\n CRYSTAL SUSCEPTIBILITY DATA \n\n\n\n";
  ASSERT_GE(r.output.size(), title.size());
  EXPECT_EQ(r.output.substr(r.output.size() - title.size()), title);
}

// Run files without a line the magnetic part needs: the refusal and the closing line end the
// output, and the run ends normally.
struct MissingLineCase {
  const char* name;
  const char* dropped;  // the keyword whose line is left out
  const char* refusal;
};
class MissingLine : public ::testing::TestWithParam<MissingLineCase> {};

TEST_P(MissingLine, IsRefusedAndTheRunEndsNormally) {
  std::string run;
  std::istringstream lines(run_file(600.0, 150.0, 3, "8000.0 2000.0 1.0", 1));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(GetParam().dropped, 0) != 0) run += line + "\n";
  const ProgramRun r = run_program(setup_file(kAxialPair), run);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tail = std::string("\n\n\n") + GetParam().refusal +
                           "\n\n\n\n SUBROUTINE VLECK HAS NOT BEEN CALLED \n";
  ASSERT_GE(r.output.size(), tail.size());
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(
    RunFile, MissingLine,
    ::testing::Values(
        MissingLineCase{"Vlec", "VLEC", "ERROR: MAGN IS SET BUT THE RUN FILE HAS NO VLEC LINE"},
        MissingLineCase{"Temp", "TEMP", "ERROR: MAGN IS SET BUT THE RUN FILE HAS NO TEMP LINE"},
        MissingLineCase{"Mols", "MOLS", "ERROR: NO MOLS LINE OR MOLS LESS THAN 1"},
        MissingLineCase{"Kval", "KVAL", "ERROR: GTEN IS SET BUT THE RUN FILE HAS NO KVAL LINE"}),
    [](const ::testing::TestParamInfo<MissingLineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::magnetic::testing
