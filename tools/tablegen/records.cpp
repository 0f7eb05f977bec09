/*
 * Reads the data files: data_lines drops empty and '#' lines, and each reader splits a line into
 * whitespace fields plus an optional quoted text. matrix_line_value turns a line in the
 * prime-exponent notation into a SignedRoot. A malformed line throws GeneratorError with the line,
 * while std::stoi and the gmpxx string constructors throw their standard exceptions.
 */
#include "records.hpp"

#include <fstream>
#include <sstream>

namespace quorvel::tablegen {
namespace {

int exponent_value(const std::string& token) {
  // The single letters A to G stand for exponents 10 to 16 ("C" gives 12); any other token is read
  // as a signed decimal.
  if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'G') return 10 + (token[0] - 'A');
  return std::stoi(token);
}

}  // namespace

SignedRoot matrix_line_value(const std::string& line) {
  if (line.size() < 17) throw GeneratorError("matrix-element line too short: " + line);
  // The first eight characters are skipped.
  std::istringstream in(line.substr(8));
  std::string token;
  if (!(in >> token)) throw GeneratorError("matrix-element line without factor: " + line);
  mpz_class factor(token);
  if (factor == 0) return {};
  mpq_class square = mpq_class(factor * factor);
  // Missing exponent fields leave the later primes at 0. Factor -3 with exponents 1, 0, -2 gives
  // square 9 x 2 / 25 = 18/25, value -3 sqrt(2)/5.
  for (int i = 0; i < 12 && (in >> token); ++i) {
    const int e = exponent_value(token);
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), static_cast<unsigned long>(kFormatPrimes[i]), static_cast<unsigned long>(std::abs(e)));
    if (e > 0) square *= mpq_class(p);
    else square /= mpq_class(p);
  }
  SignedRoot r;
  r.sign = sgn(factor);
  r.square = square;
  return r;
}

mpq_class parse_rational(const std::string& s) {
  // The string constructor does not reduce, so "2/4" becomes 1/2 only here.
  mpq_class q(s);
  q.canonicalize();
  return q;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GeneratorError("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> data_lines(const std::string& path) {
  std::istringstream in(read_file(path));
  std::vector<std::string> out;
  std::string line;
  // Only empty lines and lines starting with '#' are dropped; a line of spaces is kept.
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

namespace {

// The text between the first and the last double quote of a data line.
std::string quoted(const std::string& line) {
  const auto open = line.find('"'), close = line.rfind('"');
  // Fewer than two double quotes throw.
  if (open == std::string::npos || close == open) throw GeneratorError("no quoted text: " + line);
  return line.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<QuotedRecord> read_quoted_records(const std::string& path) {
  std::vector<QuotedRecord> out;
  for (const auto& line : data_lines(path)) {
    std::istringstream fields(line);
    QuotedRecord r;
    if (!(fields >> r.n >> r.record)) throw GeneratorError("bad quoted record: " + line);
    r.text = quoted(line);
    out.push_back(r);
  }
  return out;
}

std::vector<QuotedElement> read_quoted_elements(const std::string& path) {
  std::vector<QuotedElement> out;
  for (const auto& line : data_lines(path)) {
    std::istringstream fields(line);
    QuotedElement e;
    if (!(fields >> e.n >> e.section >> e.bra >> e.ket)) throw GeneratorError("bad quoted element: " + line);
    e.text = quoted(line);
    out.push_back(e);
  }
  return out;
}

std::vector<SignCount> read_sign_counts(const std::string& path) {
  std::vector<SignCount> out;
  for (const auto& line : data_lines(path)) {
    std::istringstream fields(line);
    SignCount c;
    if (!(fields >> c.n >> c.section >> c.what >> c.value)) throw GeneratorError("bad sign count: " + line);
    out.push_back(c);
  }
  return out;
}

std::vector<PlaneConditionRecord> read_plane_conditions(const std::string& path) {
  std::vector<PlaneConditionRecord> out;
  for (const auto& line : data_lines(path)) {
    std::istringstream fields(line);
    PlaneConditionRecord r;
    std::string value;
    if (!(fields >> r.n >> r.label >> r.section >> r.other)) throw GeneratorError("bad plane condition: " + line);
    // The rest of the line is the value: quoted text is read as a matrix-element line, and
    // anything else as a rational made into a signed root.
    std::getline(fields >> std::ws, value);
    if (!value.empty() && value.front() == '"') {
      r.value = matrix_line_value(quoted(value));
    } else {
      r.value = SignedRoot::from_rational(parse_rational(value));
    }
    out.push_back(r);
  }
  return out;
}

}  // namespace quorvel::tablegen
