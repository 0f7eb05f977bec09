// Inside the symmetry folder only: what the group branches of the labelling share — the
// call's arrays, the degenerate sets, and the quantities of the level being labelled, read
// from its dominant basis state |J, MJ> (KMAX).
#pragma once

#include <complex>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::symmetry::detail {

// The one tolerance of the labelling: cm-1 for degenerate sets, and the bound of every test
// on eigenvector coefficients.
inline constexpr double kDegTol = 1e-4;

inline constexpr std::string_view kWrongSymmetry = "ERROR: WRONG SYMMETRY, CHECK YOUR POINT GROUP";
inline constexpr std::string_view kWrongDegeneracy =
    "ERROR: WRONG DEGENERACY, CHECK YOUR POINT GROUP";

// The arrays of one labelling call (as SYMLAB receives them) and its work data.
struct LabellingCall {
  double* VR2;
  std::complex<double>* VC;
  std::int64_t NBAS;
  const std::int64_t* J2BAS;
  const std::int64_t* M2BAS;
  std::int64_t LD;
  std::int64_t NPGRP;
  char* LEVIRR;
  std::int64_t CFREAL;
  std::vector<std::int64_t> LEVDEG;  // size of the degenerate set of each level (index j-1)
  std::vector<std::int64_t> LEVPOS;  // position of each level in its set (1, 2, ...)
  // WABS of the level being labelled: the moduli of its column, with the entries that the
  // dominant-state search set to zero. Only the search reads it, and only for the level being
  // labelled, so one column is kept instead of the whole matrix.
  std::vector<double> wabs;

  // Modulus of component k (1-based) of level `col`, from the eigenvectors: the tests on the
  // level's weights read what the level holds, not what the search set to zero (the zeroes
  // fall on a level's own column only, so a sum over a degenerate set would otherwise depend
  // on how the eigen-solver chose the basis of the set).
  double modulus(std::int64_t k, std::int64_t col) const;
  double vr2(std::int64_t k, std::int64_t col) const { return VR2[(k - 1) + (col - 1) * LD]; }
};

// Level j being labelled, with its dominant state KMAX and the real coefficients VK (at
// KMAX) and VP (at its partner |J, -MJ>), read before any pair rotation.
class Level {
 public:
  Level(LabellingCall& call, std::int64_t j, std::int64_t kmax, double vk, double vp)
      : call_(call), j_(j), kmax_(kmax), vk_(vk), vp_(vp) {}

  std::int64_t j() const { return j_; }
  std::int64_t group() const { return call_.NPGRP; }
  std::int64_t degeneracy() const { return call_.LEVDEG[j_ - 1]; }
  std::int64_t two_j() const { return call_.J2BAS[kmax_ - 1]; }
  std::int64_t two_mj() const { return call_.M2BAS[kmax_ - 1]; }
  bool odd() const { return two_j() % 2 != 0; }       // half-integer J
  bool j_even() const { return (two_j() / 2) % 2 == 0; }  // integer J: parity of J
  std::int64_t abs_two_mj() const { return two_mj() < 0 ? -two_mj() : two_mj(); }

  // symmetric / antisymmetric combination of |J, MJ> and |J, -MJ> (strict tests).
  bool symmetric() const;
  bool antisymmetric() const;
  // VZ: the real coefficient of |J, 0> of the dominant multiplet (integer J), read now.
  double vz() const;
  bool zero_present() const;  // |VZ| > tolerance
  // Real coefficient of |J, M> of the dominant multiplet in level j's column; 0 when the
  // multiplet has no such state (a search that kept a state of small J).
  double coefficient_of(std::int64_t m) const;
  // Sum over the members of level j's set of the moduli of |J, M> of the dominant multiplet;
  // absent states count 0.
  double window_sum(std::int64_t m) const;
  // Modulus of |J, 0> of the dominant multiplet in level j's column (integer J).
  double zero_modulus() const;

  // The label from the residue table at the dominant 2MJ.
  std::string_view table_label(int variant) const;
  std::string_view label() const { return label_of(j_); }
  std::string_view label_of(std::int64_t level) const;
  bool label_is(std::string_view text) const;

  void write(std::string_view text) const { write_at(j_, text); }
  // The partner write: level j+1, when there is one.
  void write_partner(std::string_view text) const;
  void write_pair(std::string_view first, std::string_view second) const {
    write(first);
    write_partner(second);
  }
  // Level j's label to the other members of its set.
  void copy_to_set() const;
  // Writes `text` to levels j + first .. j + last (members of the set).
  void write_members(std::int64_t first, std::int64_t last, std::string_view text) const;

  [[noreturn]] void stop(std::string_view message) const;
  void warn() const;

 private:
  void write_at(std::int64_t level, std::string_view text) const;
  LabellingCall& call_;
  std::int64_t j_;
  std::int64_t kmax_;
  double vk_;
  double vp_;
};

// The group branches; each labels level j (and the members its rules name) or ends the run.
void label_table_driven(const Level& level);   // C1, Ci, C2, Cs, C2h, C4, S4, C3, D3..., C6
void label_dihedral_family(const Level& level);  // D2, C2v, D4, C4v, D2d, D6, C6v, D3h
void label_axial_literal(const Level& level);  // D2h, C4h, D4h, C3i, C6h, D6h
void label_cubic(const Level& level);          // T, Th, O, Td, Oh

// Rotates the columns j and j+1 of a degenerate pair (C4h, C3i) so that the second vector's
// real component at KMAX vanishes.
void rotate_pair(LabellingCall& call, std::int64_t j, std::int64_t kmax);

}  // namespace quorvel::symmetry::detail
