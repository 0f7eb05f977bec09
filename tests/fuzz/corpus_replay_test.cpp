// Replays every committed input of the fuzz corpus (seeds and the inputs of past findings)
// through its fuzz target, so that each finding stays mended. A target traps on a finding,
// which ends this test's process with a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_targets.hpp"

namespace {

namespace fs = std::filesystem;

struct CorpusInput {
  std::string target;  // folder under the corpus: the target's name
  fs::path file;
};

void PrintTo(const CorpusInput& input, std::ostream* os) { *os << input.file.string(); }

using Target = int (*)(const std::uint8_t*, std::size_t);

Target target_named(const std::string& name) {
  if (name == "setup_file") return quorvel::fuzz::setup_file;
  if (name == "table_file") return quorvel::fuzz::table_file;
  if (name == "run_file") return quorvel::fuzz::run_file;
  return nullptr;
}

std::vector<CorpusInput> corpus_inputs() {
  std::vector<CorpusInput> inputs;
  for (const auto& dir : fs::directory_iterator(QUORVEL_FUZZ_CORPUS)) {
    if (!dir.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (f.is_regular_file()) inputs.push_back({dir.path().filename().string(), f.path()});
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const CorpusInput& a, const CorpusInput& b) { return a.file < b.file; });
  return inputs;
}

std::string test_name(const testing::TestParamInfo<CorpusInput>& info) {
  std::string name = info.param.target + "_" + info.param.file.filename().string();
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

class CorpusReplay : public testing::TestWithParam<CorpusInput> {};

TEST_P(CorpusReplay, RunsWithoutFinding) {
  const Target target = target_named(GetParam().target);
  ASSERT_NE(target, nullptr) << "corpus folder without a fuzz target: " << GetParam().target;
  std::ifstream in(GetParam().file, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, testing::ValuesIn(corpus_inputs()), test_name);

}  // namespace
