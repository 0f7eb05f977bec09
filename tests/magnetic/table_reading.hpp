// Reading the magnetic tables back from the output text, for the tests.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quorvel::magnetic::testing {

// The lines of a text; the lines after the first line that contains `marker`.
std::vector<std::string> lines_of(const std::string& text);
std::vector<std::string> lines_after(const std::string& text, const std::string& marker);

// The numbers of a fixed-format line split at blanks (D exponents read as E); empty when a
// word is not a number.
std::vector<double> numbers_of(const std::string& line);

// One principal axis of a molecular-table row: the printed principal value (F14.0, units of
// 1e-6 cm3 mol-1), the angles to x, y, z (F.1) and the moment (F13.3).
struct AxisRow {
  double chi, alpha, beta, gamma, mu;
};
// Every (k, T) of the molecular table: axes 1, 2, 3 (row 1 has 5 numbers, row 2 with T, k,
// the averages and 1/chi 10, row 3 5).
std::vector<std::array<AxisRow, 3>> molecular_rows(const std::string& out);

// The three rows of the principal g values: g and the angles to x, y, z.
struct GRow {
  double g, alpha, beta, gamma;
};
std::vector<GRow> g_rows(const std::string& out);

}  // namespace quorvel::magnetic::testing
