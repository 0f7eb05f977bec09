// The whole generation of the tables of f1 to f7 under the phase convention of
// convention.cpp.
#pragma once

#include "tables.hpp"

#include <string>
#include <vector>

namespace quorvel::tablegen {

// Texts of f1 .. f7 (index 0 is f1).
std::vector<std::string> generate_texts();

// Tables of f0 .. f7 (index n), built in order so that every f^n uses the states of f^(n-2).
std::vector<Tables> generate_tables(const Convention& convention);

// The convention as built (see README.md).
Convention table_convention();

}  // namespace quorvel::tablegen
