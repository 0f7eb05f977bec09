// Every record that the descriptions of the tables quote stands where they put it, character
// for character: by record number, or by section, bra and ket where no number is given.
// The quotes are kept in tools/tablegen/quoted_records.txt and quoted_elements.txt.
#include "table_checker.hpp"
#include "table_files.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace quorvel::tablecheck;

std::vector<std::string> data_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

std::vector<std::string> text_lines(int n) {
  std::vector<std::string> out;
  std::istringstream in(committed_text(n));
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

TEST(QuotedRecords, EveryNumberedRecordStandsInItsPlace) {
  const std::regex form(R"((\d+) (\d+) "(.*)\"$)");
  int checked = 0;
  for (const auto& line : data_lines(tablegen_data("quoted_records.txt"))) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    const int n = std::stoi(m[1]), record = std::stoi(m[2]);
    const auto lines = text_lines(n);
    ASSERT_LE(record, static_cast<int>(lines.size())) << line;
    EXPECT_EQ(lines[static_cast<std::size_t>(record - 1)], m[3].str()) << "f" << n << " record " << record;
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

TEST(QuotedRecords, EveryElementQuotedByBraAndKetHasItsRecord) {
  const std::regex form(R"((\d+) (\S+) (\S+) (\S+) "(.*)\"$)");
  static const std::map<std::string, std::string> header = {
      {"U2", "ZU2"}, {"U4", "ZU4"}, {"U6", "ZU6"}, {"V11", "ZV11"}, {"E", "ZELECTROSTATIC"}};
  for (const auto& line : data_lines(tablegen_data("quoted_elements.txt"))) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    const auto lines = text_lines(std::stoi(m[1]));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind(header.at(m[2]), 0) != 0) ++i;
    std::string bra, found;
    for (++i; i < lines.size() && lines[i][0] != 'Z'; ++i) {
      auto label = [&](std::size_t col) {
        std::string s = lines[i].substr(col, 4);
        s.erase(0, 1);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
      };
      if (!label(0).empty()) bra = label(0);
      if (bra == m[3].str() && label(4) == m[4].str()) found = lines[i];
    }
    // The quote shows the bra field as the line has it: blank on a continued line.
    EXPECT_EQ(found, m[5].str()) << line;
  }
}

}  // namespace
