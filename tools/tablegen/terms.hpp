// The SL terms of f^n: exact highest-weight states (M_S = S, M_L = L), classified by
// seniority v, the SO(7) label W and the G2 label U, in the basis order of the table files.
#pragma once

#include "fock.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::tablegen {

struct GroupLabel {
  int u1 = 0, u2 = 0;
  bool operator==(const GroupLabel&) const = default;
};

struct Term {
  int n = 0;        // electrons
  int two_s = 0;    // 2S
  int l = 0;        // L
  int v = 0;        // seniority
  std::array<int, 3> w{};  // SO(7) label (w1 w2 w3)
  GroupLabel u;            // G2 label (u1 u2)
  int rank = 0;     // place among the terms of equal 2S+1, L, v and U (0, 1)
  int index = 0;    // running index among the terms of equal 2S+1 and L (0 when alone)
  std::string label;       // "2D1", "4S"
  int partner = -1; // index of the partner in f^(n-2) when v < n
  Vector state;     // integral coefficients over scaled determinants with M_S = S, M_L = L
  mpz_class norm2;  // <state|state>
};

// Order of the G2 labels within one 2S+1, L and seniority.
int group_label_order(const GroupLabel& u);
// SO(7) label of the terms of spin 2S/2 and seniority v.
std::array<int, 3> so7_label(int two_s, int v);
char l_letter(int l);

// The terms of f^n in basis order: 2S+1 descending, L ascending, v ascending, U in
// group_label_order, then rank. States of seniority v < n are the images Q+|partner> of the
// terms of f^(n-2) (the partner of equal 2S+1, L, v, U and rank); previous is f^(n-2)
// (ignored for n < 2). A state of seniority n has its first coefficient (mask order)
// positive, in f2 its Condon-Shortley coefficient; the two states of a pair are a rational
// basis of their plane until resolve_plane fixes them.
std::vector<Term> build_terms(int n, const std::vector<Term>* previous);

}  // namespace quorvel::tablegen
