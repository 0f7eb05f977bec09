// The program on an f2 setup file at print level 2: the table reader's echo of the table
// file, the basis listing and the reduced-element lists follow the crystal-field listing of
// the setup file, in this order and in the layouts of the listings. The expected text was
// derived from those layouts applied to the f2 table text, independently of this program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SetupPhaseListing, F2AtPrintLevelTwo) {
  const fs::path cases = QUORVEL_CASES;
  const fs::path dir = fs::temp_directory_path() / ("quorvel-listing-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(cases / "f2_print_level_2" / "setup", dir / "setup");
  std::ofstream(dir / "run").close();
  const std::string command = "cd '" + dir.string() + "' && '" + QUORVEL_BINARY + "' </dev/null >stdout 2>stderr";
  ASSERT_NE(std::system(command.c_str()), -1);
  const std::string output = slurp(dir / "OUTPUT");
  const std::string expected = slurp(cases / "f2_print_level_2" / "expected_listing");
  fs::remove_all(dir);
  ASSERT_FALSE(expected.empty());
  const std::size_t at = output.find(expected);
  ASSERT_NE(at, std::string::npos) << "listing not found in OUTPUT:\n" << output;
  // It follows the last setup listing directly.
  const std::string before = " C-F POTENTIAL COEFFICENTS ARE REAL\n\n";
  ASSERT_GE(at, before.size());
  EXPECT_EQ(output.substr(at - before.size(), before.size()), before);
}

}  // namespace
