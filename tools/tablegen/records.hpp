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

// A record quoted for a table text: configuration, record number (from 1), the record
// without trailing blanks.
struct QuotedRecord {
  int n = 0;
  int record = 0;
  std::string text;
};
std::vector<QuotedRecord> read_quoted_records(const std::string& path);

// An element quoted by bra and ket: configuration, section (U2 U4 U6 V11, E for the
// electrostatic section), bra and ket labels, the record.
struct QuotedElement {
  int n = 0;
  std::string section, bra, ket, text;
};
std::vector<QuotedElement> read_quoted_elements(const std::string& path);

// A sign count stated for a section: configuration, section (U2 U4 U6 V11 for the
// matrix-element lines, E2 E3 for the off-diagonal electrostatic coefficients), what is counted
// (positive, negative: values; unit_positive, unit_negative: lines with factor 1 or -1).
struct SignCount {
  int n = 0;
  std::string section;
  std::string what;
  int value = 0;
};
std::vector<SignCount> read_sign_counts(const std::string& path);

// The lines of a data file that are neither empty nor comments ("#" first).
std::vector<std::string> data_lines(const std::string& path);

// Reads a text file whole; throws when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace quorvel::tablegen
