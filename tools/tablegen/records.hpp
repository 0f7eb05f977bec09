// Reading of the constraint data beside the generator: matrix-element lines in the table
// format and the conditions on the pair planes.
#pragma once

#include "exact.hpp"

#include <string>
#include <vector>

namespace quorvel::tablegen {

// Value of a matrix-element line of the table format (factor, then exponents of 2 .. 37;
// letters A .. G are 10 .. 16).
SignedRoot matrix_line_value(const std::string& line);

// A rational "p/q", "p" or "-p/q".
mpq_class parse_rational(const std::string& s);

struct PlaneConditionRecord {
  int n = 0;
  std::string label;    // the pair term the condition speaks of
  std::string section;
  std::string other;    // the other term (the same label for a diagonal)
  SignedRoot value;
};

std::vector<PlaneConditionRecord> read_plane_conditions(const std::string& path);

// Reads a text file whole; throws when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace quorvel::tablegen
