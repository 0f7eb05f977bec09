/*
 * Splits the output text into lines, finds the lines after a heading, parses their blank-separated
 * numbers, and groups those numbers into the molecular and g-value tables. Both table readers
 * start from lines_after and keep only the lines whose numbers have the expected count.
 */
#include "table_reading.hpp"

#include <cstdlib>
#include <sstream>

namespace quorvel::magnetic::testing {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::vector<std::string> lines_after(const std::string& text, const std::string& marker) {
  const std::vector<std::string> all = lines_of(text);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].find(marker) != std::string::npos)
      return std::vector<std::string>(all.begin() + static_cast<long>(i) + 1, all.end());
  return {};
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    for (char& ch : word)
      if (ch == 'D') ch = 'E';
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    // One word that is not wholly a number empties the whole line, so heading and text lines drop
    // out.
    if (end == word.c_str() || *end != '\0') return {};
    v.push_back(x);
  }
  return v;
}

std::vector<std::array<AxisRow, 3>> molecular_rows(const std::string& out) {
  std::vector<std::array<AxisRow, 3>> rows;
  std::vector<std::vector<double>> numbers;
  for (const std::string& line : lines_after(out, "MU VALUE       1/CHI")) {
    // Stops at the crystal table so its numbers are not read as molecular rows.
    if (line.find("CRYSTAL") != std::string::npos) break;
    const std::vector<double> v = numbers_of(line);
    if (!v.empty()) numbers.push_back(v);
  }
  // Takes the numeric lines in threes; the first group with the wrong sizes ends the read.
  for (std::size_t n = 0; n + 2 < numbers.size(); n += 3) {
    const auto& r1 = numbers[n];
    const auto& r2 = numbers[n + 1];
    const auto& r3 = numbers[n + 2];
    if (r1.size() != 5 || r2.size() != 10 || r3.size() != 5) break;
    // Row 2 starts with T and k, so its axis values begin at index 2; its moment is at index 7,
    // and index 6 is skipped.
    rows.push_back({AxisRow{r1[0], r1[1], r1[2], r1[3], r1[4]},
                    AxisRow{r2[2], r2[3], r2[4], r2[5], r2[7]},
                    AxisRow{r3[0], r3[1], r3[2], r3[3], r3[4]}});
  }
  return rows;
}

std::vector<GRow> g_rows(const std::string& out) {
  std::vector<GRow> rows;
  const auto after = lines_after(out, "ALPHA    BETA    GAMMA");
  // Reads at most the three lines after the heading; a line without exactly four numbers, such as
  // the error line, adds no row.
  for (std::size_t i = 0; i < 3 && i < after.size(); ++i) {
    const std::vector<double> v = numbers_of(after[i]);
    if (v.size() == 4) rows.push_back({v[0], v[1], v[2], v[3]});
  }
  return rows;
}

}  // namespace quorvel::magnetic::testing
