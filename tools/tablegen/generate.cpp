#include "generate.hpp"

namespace quorvel::tablegen {
constexpr int kMaxN = 4;

std::vector<Tables> generate_tables(const Convention& convention) {
  std::vector<std::vector<Term>> terms(8);
  std::vector<Tables> tables;
  for (int n = 0; n <= kMaxN; ++n) {
    try {
      terms[static_cast<std::size_t>(n)] =
          build_terms(n, n >= 2 ? &terms[static_cast<std::size_t>(n - 2)] : nullptr, convention);
      tables.push_back(compute_tables(n, terms[static_cast<std::size_t>(n)]));
    } catch (const GeneratorError& e) {
      throw GeneratorError("f" + std::to_string(n) + ": " + e.what());
    }
  }
  return tables;
}

std::vector<std::string> generate_texts() {
  std::vector<Tables> tables = generate_tables(table_convention());
  std::vector<std::string> texts;
  for (int n = 1; n <= kMaxN; ++n) texts.push_back(table_text(tables[static_cast<std::size_t>(n)]));
  return texts;
}

}  // namespace quorvel::tablegen
