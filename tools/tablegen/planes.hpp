// The two states of a pair of terms that share 2S+1, L, v, W and U: the classification leaves
// a plane, and conditions on elements of the tables (quoted values, zeros, or the values of
// the same G2 states in another configuration) select the two orthogonal states of the
// labels. Each state is found as an exact rational combination of a rational basis of the
// plane and every condition is then verified exactly.
#pragma once

#include "terms.hpp"

#include <string>
#include <vector>

namespace quorvel::tablegen {

// An operator whose elements condition a plane: "U1".."U6" (unit tensors), "V11", or the
// scalar electrostatic operators "E1", "E2", "E3" (their coefficients as in the tables).
struct PlaneCondition {
  int slot = 0;             // 0: the first label of the pair, 1: the second
  std::string section;      // operator
  int other = -1;           // index of the other term in the configuration, -1 for a diagonal
  bool other_is_bra = false;  // the other term stands before the pair term in basis order
  SignedRoot value;         // the element; off the diagonal a non-zero value counts up to its sign
};

// Replaces terms[first] and terms[first + 1] (a pair, default states in place) by the states
// that meet every condition; throws unless exactly one choice does. The states keep the sign
// of their first coefficient positive.
void resolve_plane(std::vector<Term>& terms, std::size_t first, const std::vector<PlaneCondition>& conditions);

// Element of a section between two states (bra x, ket y), each with its term's quantum
// numbers, in the convention of the tables.
SignedRoot section_element(const std::string& section, const Term& x, const Term& y);

}  // namespace quorvel::tablegen
