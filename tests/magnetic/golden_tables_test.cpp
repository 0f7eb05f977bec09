// The whole output of the magnetic part for four small calculations, against committed texts:
// the set-up listing, the g-squared lines, the level sums, the molecular table and the
// crystal table of each class (the monoclinic one with an angle and with the 1e10 marker).
// The numbers in the texts are those the physics tests check (g values of the axial Kramers
// doublets, Lande sums, projections on the crystal axes); the texts fix the layouts. A
// mismatch writes the actual text to golden_actual/ in the build directory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "f1_free_ion.hpp"
#include "table_reading.hpp"

namespace quorvel::magnetic::testing {
namespace {

struct GoldenCase {
  const char* name;
  std::function<void(MagneticHarness&)> prepare;
};
class GoldenTables : public ::testing::TestWithParam<GoldenCase> {};

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_P(GoldenTables, OutputMatchesTheCommittedText) {
  MagneticHarness h;
  place_doublet(h, 1);
  h.VLEC1 = 250.0;
  h.VLEC2 = 150.0;
  h.VLEC3 = 1.0;
  h.MOLS = 4;
  h.GTEN = 1;
  h.K = {1.0, 0.9};
  h.T = {10.0, 100.0, 300.0};
  GetParam().prepare(h);
  h.run();
  const std::string name = std::string(GetParam().name) + ".txt";
  const std::string expected = read_file(std::filesystem::path(QUORVEL_GOLDEN_DIR) / name);
  if (h.output() != expected) {
    const std::filesystem::path dir = std::filesystem::path(QUORVEL_ACTUAL_DIR);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << h.output();
  }
  EXPECT_EQ(h.output(), expected) << "actual text in " << QUORVEL_ACTUAL_DIR;
}

// Metal frame turned by 30 degrees about b (rows x, y, z in crystal components).
void turned_frame(MagneticHarness& h) {
  const double s = 0.5, c = std::sqrt(0.75);
  h.AXMAT = {c, 0, s, 0, 1, 0, -s, 0, c};
}

INSTANTIATE_TEST_SUITE_P(
    Classes, GoldenTables,
    ::testing::Values(GoldenCase{"monoclinic",
                                 [](MagneticHarness& h) {
                                   turned_frame(h);
                                   h.LATT = 1;
                                 }},
                      GoldenCase{"monoclinic_marker",
                                 [](MagneticHarness& h) {
                                   place_doublet(h, 5);
                                   h.VLEC1 = 250.0;
                                   h.VLEC2 = 150.0;
                                   h.LATT = 1;
                                 }},
                      GoldenCase{"orthorhombic",
                                 [](MagneticHarness& h) {
                                   h.AXMAT = {0, 0, 1, 1, 0, 0, 0, 1, 0};  // z along a
                                   h.LATT = 2;
                                 }},
                      GoldenCase{"tetragonal",
                                 [](MagneticHarness& h) {
                                   turned_frame(h);
                                   h.LATT = 3;
                                 }}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::magnetic::testing
