// The signs of the term states of seniority n in f^n (the states of lower seniority are
// quasispin images and carry the sign of their origin).
#pragma once

#include "tables.hpp"

#include <vector>

namespace quorvel::tablegen {

// Fixes the signs of all term states of f1 .. f7 by the convention of README.md and
// changes the elements of the tables accordingly.
void apply_sign_convention(std::vector<Tables>& tables);

}  // namespace quorvel::tablegen
