// The whole generation of the tables of f1 to f7 under the phase convention of README.md.
#pragma once

#include "tables.hpp"

#include <string>
#include <vector>

namespace quorvel::tablegen {

// Tables of f0 .. f7 (index n) with every state fixed: planes resolved and signs applied.
std::vector<Tables> generate_tables();

// Texts of f1 .. f7 (index 0 is f1).
std::vector<std::string> generate_texts();

// Indices i of the pairs (terms i, i+1 of equal 2S+1, L, v, W, U) with seniority n.
std::vector<std::size_t> new_pairs(int n, const std::vector<Term>& terms);

}  // namespace quorvel::tablegen
