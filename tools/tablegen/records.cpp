#include "records.hpp"

#include <fstream>
#include <sstream>

namespace quorvel::tablegen {
namespace {

int exponent_value(const std::string& token) {
  if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'G') return 10 + (token[0] - 'A');
  return std::stoi(token);
}

}  // namespace

SignedRoot matrix_line_value(const std::string& line) {
  if (line.size() < 17) throw GeneratorError("matrix-element line too short: " + line);
  std::istringstream in(line.substr(8));
  std::string token;
  if (!(in >> token)) throw GeneratorError("matrix-element line without factor: " + line);
  mpz_class factor(token);
  if (factor == 0) return {};
  mpq_class square = mpq_class(factor * factor);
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

std::vector<PlaneConditionRecord> read_plane_conditions(const std::string& path) {
  std::istringstream in(read_file(path));
  std::vector<PlaneConditionRecord> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PlaneConditionRecord r;
    std::string value;
    if (!(fields >> r.n >> r.label >> r.section >> r.other)) throw GeneratorError("bad plane condition: " + line);
    std::getline(fields >> std::ws, value);
    if (!value.empty() && value.front() == '"') {
      const auto close = value.find('"', 1);
      if (close == std::string::npos) throw GeneratorError("bad plane condition: " + line);
      r.value = matrix_line_value(value.substr(1, close - 1));
    } else {
      r.value = SignedRoot::from_rational(parse_rational(value));
    }
    out.push_back(r);
  }
  return out;
}

}  // namespace quorvel::tablegen
