// Labelled runs of the real program: an f2 ion in an octahedral field labelled in O and Oh,
// an f3 ion in an elongated octahedron labelled in D4 and C4v, an f1 ion in octahedral and
// elongated octahedral fields labelled in groups with inversion (Oh, D4h, Ci) and in C1. The level list must label every level, give each
// degenerate set the labels of a representation of its dimension, and print the flag that
// the product tables give for the ground level and the level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "labelling_fixture.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One row of the labelled level list: I5 5X A4 3X L2 4X F8.4 1X F15.2 F13.0 13F7.2
// (the ground row has 18 blanks in place of the flag and the intensity).
struct Row {
  std::int64_t level;
  std::string label;
  char flag;
  std::string energy;  // the F15.2 field of the absolute energy
};

std::vector<Row> level_rows(const std::string& output) {
  std::vector<Row> rows;
  std::stringstream ss(output.substr(output.find(" EIGENVALUES ")));
  bool in_rows = false;
  for (std::string line; std::getline(ss, line);) {
    if (line.rfind(" LEVEL IRR. REPR.", 0) == 0) {
      in_rows = true;
      continue;
    }
    if (!in_rows || line.size() < 47 || line.find_first_not_of(' ') >= 5) continue;
    rows.push_back({std::stoll(line.substr(0, 5)), line.substr(10, 4), line[18], line.substr(32, 15)});
  }
  return rows;
}

struct RunCase {
  std::string name;
  std::string folder;
  std::int64_t group;
  std::int64_t levels;       // NBAS
  std::string every_label;   // the one label of every level, when the group gives only one
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class LabelledRun : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quorvel-labels-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(LabelledRun, LabelsEveryLevelByItsDegeneracy) {
  const RunCase& c = GetParam();
  const fs::path in = fs::path(QUORVEL_RUN_CASES) / c.folder;
  fs::copy_file(in / "setup", dir_ / "setup");
  std::ofstream(dir_ / "run") << read_file(in / "run") << "SYML " << c.group << "\n";
  const std::string command = "cd '" + dir_.string() + "' && '" + QUORVEL_BINARY +
                              "' </dev/null >console.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  const std::string output = read_file(dir_ / "OUTPUT");
  ASSERT_EQ(WEXITSTATUS(status), 0) << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
  EXPECT_EQ(output.find("ERROR"), std::string::npos);
  const std::vector<Row> rows = level_rows(output);
  ASSERT_EQ(static_cast<std::int64_t>(rows.size()), c.levels);

  std::vector<std::int64_t> product(kProductTableSize), flags(kFlagTableSize);
  fill_product_tables(product.data(), flags.data());
  const Row& ground = rows.back();
  ASSERT_EQ(ground.level, 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!c.every_label.empty()) {
      EXPECT_EQ(rows[r].label, c.every_label) << "level " << rows[r].level;
    }
    if (rows[r].level == 1) {
      EXPECT_EQ(rows[r].flag, ' ');
      continue;
    }
    const bool flag = level_product_flag(product.data(), flags.data(), c.group,
                                         representation_index(c.group, ground.label),
                                         representation_index(c.group, rows[r].label));
    EXPECT_EQ(rows[r].flag, flag ? 'T' : 'F') << "level " << rows[r].level;
  }
  // Degenerate sets: rows with the same printed energy (the levels are far apart).
  if (!c.every_label.empty()) return;
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t last = first;
    std::vector<std::string> labels = {rows[first].label};
    while (last + 1 < rows.size() && rows[last + 1].energy == rows[first].energy)
      labels.push_back(rows[++last].label);
    testing::expect_set_labels(c.group, labels, "level " + std::to_string(rows[first].level));
    first = last + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Program, LabelledRun,
    ::testing::Values(RunCase{"f2_octahedron_O", "f2_octahedron", 30, 91, ""},
                      RunCase{"f2_octahedron_Oh", "f2_octahedron", 32, 91, ""},
                      RunCase{"f3_elongated_octahedron_D4", "f3_elongated_octahedron", 12, 364, ""},
                      RunCase{"f3_elongated_octahedron_C4v", "f3_elongated_octahedron", 13, 364, ""},
                      RunCase{"f3_elongated_octahedron_D4h", "f3_elongated_octahedron", 15, 364, ""},
                      RunCase{"f3_elongated_octahedron_C4h", "f3_elongated_octahedron", 11, 364, ""},
                      RunCase{"f1_octahedron_Oh", "f1_octahedron", 32, 14, ""},
                      RunCase{"f1_elongated_octahedron_D4h", "f1_elongated_octahedron", 15, 14, ""},
                      RunCase{"f1_elongated_octahedron_Ci", "f1_elongated_octahedron", 2, 14, "G2- "},
                      RunCase{"f1_octahedron_C1", "f1_octahedron", 1, 14, "G2  "}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::symmetry
