// Labelled runs of the real program: an f2 ion in an octahedral field labelled in O and Oh,
// an f3 ion in an elongated octahedron labelled in D4 and C4v, an f1 ion in octahedral and
// elongated octahedral fields labelled in groups with inversion (Oh, D4h, Ci) and in C1. The level list must label every level, give each
// degenerate set the labels of a representation of its dimension, and print the flag that
// the product tables give for the ground level and the level.
// Runs of f1 to f8 in Oh, D4h and D3d then list their eigenvectors, and every label must
// agree with the group characters of the listed vectors of its level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "labelling_fixture.hpp"
#include "listed_characters.hpp"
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

// Runs the program in a fresh directory on the setup and run files of a case folder, with
// the SYML line of the group added (and, when `list_vectors`, NVEC 1 in place of NVEC 0), and
// gives its output file, or "" with a failure when it did not end normally without a message.
class ProgramRun {
 public:
  ProgramRun() {
    std::string tmpl = (fs::temp_directory_path() / "quorvel-labels-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
  }
  ~ProgramRun() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  std::string run(const std::string& folder, std::int64_t group, bool list_vectors) const {
    EXPECT_FALSE(dir_.empty());
    const fs::path in = fs::path(QUORVEL_RUN_CASES) / folder;
    fs::copy_file(in / "setup", dir_ / "setup");
    std::string run = read_file(in / "run");
    if (list_vectors) run.replace(run.find("NVEC 0"), 6, "NVEC 1");
    std::ofstream(dir_ / "run") << run << "SYML " << group << "\n";
    const std::string command = "cd '" + dir_.string() + "' && '" + QUORVEL_BINARY +
                                "' </dev/null >console.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    const std::string output = read_file(dir_ / "OUTPUT");
    const std::string tail = output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << tail;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << tail;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return output;
  }

 private:
  fs::path dir_;
};

class LabelledRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(LabelledRun, LabelsEveryLevelByItsDegeneracy) {
  const RunCase& c = GetParam();
  const std::string output = ProgramRun().run(c.folder, c.group, false);
  ASSERT_FALSE(output.empty());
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

// ---- labels against the characters of the listed eigenvectors -------------------------

struct CharacterCase {
  std::string name;
  std::string folder;
  int nconf;
  std::int64_t group;
  testing::RotationGroup rotations;  // the rotation subgroup, in the frame of the setup
  std::int64_t levels;
  bool every_level_labelled;
};

void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class ListedCharacters : public ::testing::TestWithParam<CharacterCase> {};

// Sets of levels: neighbours whose printed energies (F15.2) differ by at most one unit of
// the last digit, so that a degenerate set split by the rounding stays together (the check
// adds up over sets, so joining two sets does no harm).
std::vector<std::vector<Row>> level_sets(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.level < b.level; });
  std::vector<std::vector<Row>> sets;
  for (const Row& r : rows) {
    if (sets.empty() || std::stod(r.energy) - std::stod(sets.back().back().energy) > 0.0101)
      sets.emplace_back();
    sets.back().push_back(r);
  }
  return sets;
}

TEST_P(ListedCharacters, AgreeWithEveryLabel) {
  const CharacterCase& c = GetParam();
  const std::string output = ProgramRun().run(c.folder, c.group, true);
  ASSERT_FALSE(output.empty());
  const std::vector<Row> rows = level_rows(output);
  ASSERT_EQ(static_cast<std::int64_t>(rows.size()), c.levels);
  const testing::ListedVectors vectors = testing::listed_vectors(output);
  ASSERT_EQ(vectors.n, c.levels);
  const testing::GroupCharacters group(c.rotations);
  std::int64_t blank = 0;
  for (const std::vector<Row>& set : level_sets(rows)) {
    std::vector<std::int64_t> levels;
    std::vector<std::string> labels;
    for (const Row& r : set) {
      levels.push_back(r.level - 1);
      labels.push_back(r.label);
      blank += r.label == "    ";
    }
    EXPECT_EQ(testing::label_mismatch(group, has_inversion(c.group), c.nconf, vectors, levels,
                                      labels),
              "")
        << "levels " << set.front().level << " to " << set.back().level << " at "
        << set.front().energy;
  }
  if (c.every_level_labelled) {
    EXPECT_EQ(blank, 0);
  }
}

using testing::RotationGroup;

// Eu3+ (f6): the ground level 7F0; Sm3+ (f5) and Gd3+ (f7): levels dominated by |2MJ| 21, 23
// and 25; Tb3+ (f8) in D4h: B levels dominated by |2MJ| = 20; Ce3+ (f1): no state with
// J >= 4; Nd3+ (f3) in a trigonal antiprism: G5-/G6- Kramers pairs.
INSTANTIATE_TEST_SUITE_P(
    Program, ListedCharacters,
    ::testing::Values(
        CharacterCase{"f1_octahedron_Oh", "f1_octahedron", 1, 32, RotationGroup::O, 14, true},
        CharacterCase{"f1_elongated_octahedron_D4h", "f1_elongated_octahedron", 1, 15,
                      RotationGroup::D4, 14, true},
        CharacterCase{"f2_octahedron_Oh", "f2_octahedron", 2, 32, RotationGroup::O, 91, true},
        CharacterCase{"f3_elongated_octahedron_D4h", "f3_elongated_octahedron", 3, 15,
                      RotationGroup::D4, 364, true},
        CharacterCase{"f3_trigonal_antiprism_D3d", "f3_trigonal_antiprism", 3, 20,
                      RotationGroup::D3, 364, true}),
    [](const ::testing::TestParamInfo<CharacterCase>& info) { return info.param.name; });

// The runs of 2002 to 3432 states (several seconds each, and output files of up to 140 MB).
INSTANTIATE_TEST_SUITE_P(
    Heavy, ListedCharacters,
    ::testing::Values(
        CharacterCase{"f6_octahedron_Oh", "f6_octahedron", 6, 32, RotationGroup::O, 3003, true},
        CharacterCase{"f5_octahedron_Oh", "f5_octahedron", 5, 32, RotationGroup::O, 2002, true},
        CharacterCase{"f7_octahedron_Oh", "f7_octahedron", 7, 32, RotationGroup::O, 3432, true},
        CharacterCase{"f8_elongated_octahedron_D4h", "f8_elongated_octahedron", 8, 15,
                      RotationGroup::D4, 3003, true}),
    [](const ::testing::TestParamInfo<CharacterCase>& info) { return info.param.name; });

// The characters that the checks use are those of the irreducible representations.
TEST(ListedCharacters, AreTheIrreducibleCharactersOfTheDoubleGroups) {
  for (const auto& [g, order] : {std::pair{RotationGroup::O, 48}, std::pair{RotationGroup::D4, 16},
                                 std::pair{RotationGroup::D3, 12}}) {
    const testing::GroupCharacters group(g);
    EXPECT_EQ(group.order(), order);
    EXPECT_EQ(group.dimension_square_sum(), order);
    EXPECT_LT(group.orthogonality_defect(), 1e-9);
  }
}

}  // namespace
}  // namespace quorvel::symmetry
