// Reduced matrix elements of U(2), U(4), U(6) and V(11) between the terms of f^n, the
// electrostatic matrix in E0..E3, and the table text that carries them.
#pragma once

#include "terms.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::tablegen {

// Elements (i, j), i <= j in basis order, bra i and ket j. U(k):
// <i||U(k)||j> with the phase (-1)^(L-M_L) and no spin factor; V(11): reduced in spin and
// orbit alike, one-electron element sqrt(3/2). Pairs that vanish are absent.
using ElementMap = std::map<std::pair<int, int>, SignedRoot>;

struct Tables {
  int n = 0;
  std::vector<Term> terms;
  ElementMap u[3];  // k = 2, 4, 6
  ElementMap v11;
  // Electrostatic coefficients of E0..E3 for pairs of equal 2S+1 and L, i <= j.
  std::map<std::pair<int, int>, std::array<RootSum, 4>> electrostatic;
};

Tables compute_tables(int n, std::vector<Term> terms);

// What each line of the table text holds, in text order (line 1 first).
struct RecordRef {
  enum Kind { Header, Matrix, Basis, Electrostatic } kind = Header;
  int section = 0;  // Matrix: 0, 1, 2 for U(2), U(4), U(6), 3 for V(11)
  int bra = -1, ket = -1;
  std::string header;  // Header: the header text
};
std::vector<RecordRef> record_layout(const Tables& t);

// The V(11) section as written: every term's diagonal present, zero where it vanishes.
ElementMap written_v11(const Tables& t);

// The table text, lines joined by "\n" (the last one included). Texts of f4 and up are
// filled to 64 characters but for the basis line.
std::string table_text(const Tables& t);

std::string matrix_line(const std::string& bra, const std::string& ket, const SignedRoot& value);
std::string electrostatic_expression(const std::array<RootSum, 4>& e);

}  // namespace quorvel::tablegen
