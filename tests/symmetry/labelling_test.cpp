// The labelling on small eigenvector fixtures: one J multiplet (sometimes two) with chosen
// weights, reaching every outcome of every group's rules (label, stop, warning, blank), the
// degenerate sets, the dominant-state search and the pair rotation of C4h and C3i.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "labelling_fixture.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

using testing::Component;
using testing::Fixture;
using testing::DesignedLevel;
using testing::run_labelling;

// Describes how a case ends. Labelled prints nothing and does not stop. Warning prints
// kSymmetryLine and carries on. The two Stop outcomes stop the run after printing their line.
enum class Outcome { Labelled, Warning, StopSymmetry, StopDegeneracy };

// These lines are compared whole against the captured output, leading blank and newline included,
// so any other text fails the case.
const std::string kSymmetryLine = " ERROR: WRONG SYMMETRY, CHECK YOUR POINT GROUP\n";
const std::string kDegeneracyLine = " ERROR: WRONG DEGENERACY, CHECK YOUR POINT GROUP\n";

// One parameterised case. Its name becomes the test name, so names must be unique and use only
// letters, digits and underscores.
struct Case {
  std::string name;
  // This is the group number passed to SYMLAB. The cases pair 11 with C4h and 17 with C3i, the two
  // groups the rotation tests treat apart.
  std::int64_t group;
  // Fixture{basis, levels, designed_last, cfreal} fills these fields in order. Only the cases
  // given cfreal 2 carry imaginary parts. C6_last_level_G2 sets designed_last, so its one level
  // comes after the eight fillers.
  Fixture fixture;
  std::vector<std::string> labels;  // of the designed levels, in order (unchecked on a stop)
  // Cases that give only three fields default to Labelled.
  Outcome outcome = Outcome::Labelled;
};

// gtest prints a parameter through PrintTo in failure messages, and printing just the name keeps
// those messages short.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Components are written {2MJ, real part, multiplet, imaginary part}, and the last two default to
// 0. So {2, 1} is weight 1 on 2MJ = 2 of the first multiplet.
DesignedLevel lv(double energy, std::vector<Component> components) { return {energy, components}; }

// Bases: one multiplet of 2J = 8 (J = 4), 10 (J = 5), 9 (J = 9/2), or larger where a high
// |2MJ| is needed.
Fixture on(std::vector<int> basis, std::vector<DesignedLevel> levels) { return {basis, levels}; }
// 2J = 8 gives 9 basis states, so a case with one designed level gets 8 fillers. J5 has 11 states,
// and H9 has 10, an even count that lets half-integer fillers pair up.
const std::vector<int> J4 = {8};
const std::vector<int> J5 = {10};
const std::vector<int> H9 = {9};

// A Kramers pair (or twofold set) at energy e whose first member is dominated by 2MJ = m;
// the second member holds the partner state.
std::vector<DesignedLevel> pair_on(double e, int m) { return {lv(e, {{m, 1.0}}), lv(e, {{-m, 1.0}})}; }

// Joins the level lists in order, so a set built from two pair_on calls keeps its members in the
// order given.
std::vector<DesignedLevel> concat(std::vector<std::vector<DesignedLevel>> parts) {
  std::vector<DesignedLevel> out;
  // Each part's levels are copied onto the end of out.
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Each case gives a group, a basis and its designed levels; run_labelling fills the rest. In
// C2_set_of_four_leaves_two_blank, H9 holds four levels at energy 0 (2MJ 1, -1, 3, -3) and three
// filler pairs at 1000, 1010 and 1020. Only the first two designed levels get labels, and the
// other two come back blank.
std::vector<Case> cases() {
  using O = Outcome;
  // Energy gaps decide the sets. In C3, levels 1e-4 apart stay single (G1, G1), while levels
  // 0.5e-4 apart form a pair (G2, G3). In T, levels at 0, 0.8e-4 and 1.6e-4 form one set of three
  // (G4): each neighbouring gap is below 1e-4, though the two ends are 1.6e-4 apart.
  return {
      // ---- C1: every level by itself, G1 for integer and G2 for half-integer J.
      {"C1_integer", 1, on(J4, {lv(0, {{2, 1}})}), {"G1"}},
      {"C1_kramers_pair_both_G2", 1, on(H9, pair_on(0, 3)), {"G2", "G2"}},
      // ---- Ci, C2, Cs, C2h.
      {"Ci_integer", 2, on(J4, {lv(0, {{2, 1}})}), {"G1+"}},
      {"Ci_kramers_pair", 2, on(H9, pair_on(0, 5)), {"G2-", "G2-"}},
      {"C2_integer_even_mj", 3, on(J4, {lv(0, {{4, 1}})}), {"G1"}},
      {"C2_integer_odd_mj", 3, on(J4, {lv(0, {{2, 1}})}), {"G2"}},
      {"C2_pair_minus_half", 3, on(H9, pair_on(0, -1)), {"G4", "G3"}},
      {"C2_pair_five_halves", 3, on(H9, pair_on(0, 5)), {"G3", "G4"}},
      {"C2_set_of_four_leaves_two_blank", 3, on(H9, concat({pair_on(0, 1), pair_on(0, 3)})),
       {"G3", "G4", "", ""}},
      {"Cs_pair", 4, on(H9, pair_on(0, 3)), {"G4", "G3"}},
      {"C2h_integer", 5, on(J4, {lv(0, {{2, 1}}), lv(1, {{0, 1}})}), {"G2+", "G1+"}},
      {"C2h_pair_three_halves", 5, on(H9, pair_on(0, 3)), {"G4-", "G3-"}},
      {"C2h_pair_one_half", 5, on(H9, pair_on(0, 1)), {"G3-", "G4-"}},
      // ---- D2, C2v: every level by itself.
      {"D2_J_even_mj0", 6, on(J4, {lv(0, {{0, 1}})}), {"G1"}},
      {"D2_J_odd_mj0", 6, on(J5, {lv(0, {{0, 1}})}), {"G3"}},
      {"D2_J_even_symmetric", 6, on(J4, {lv(0, {{2, 0.7}, {-2, 0.7}})}), {"G2"}},
      {"D2_J_even_antisymmetric", 6, on(J4, {lv(0, {{2, 0.7}, {-2, -0.7}})}), {"G4"}},
      {"D2_J_even_neither", 6, on(J4, {lv(0, {{2, 0.8}, {-2, 0.3}})}), {"G2"}},
      {"D2_J_odd_symmetric", 6, on(J5, {lv(0, {{2, 0.7}, {-2, 0.7}})}), {"G4"}},
      {"D2_J_odd_antisymmetric", 6, on(J5, {lv(0, {{2, 0.7}, {-2, -0.7}})}), {"G2"}},
      {"D2_J_odd_neither", 6, on(J5, {lv(0, {{2, 0.8}, {-2, 0.3}})}), {"G4"}},
      {"D2_J_even_mj4_antisymmetric", 6, on(J4, {lv(0, {{4, 0.7}, {-4, -0.7}})}), {"G3"}},
      {"D2_kramers_pair", 6, on(H9, pair_on(0, 3)), {"G5", "G5"}},
      {"C2v_J_even_antisymmetric", 7, on(J4, {lv(0, {{2, 0.7}, {-2, -0.7}})}), {"G4"}},
      // ---- D2h.
      {"D2h_pair", 8, on(H9, pair_on(0, 7)), {"G5-", "G5-"}},
      {"D2h_J_even_zero_present", 8, on(J4, {lv(0, {{4, 0.8}, {0, 0.5}})}), {"G1+"}},
      {"D2h_J_even_mj4", 8, on(J4, {lv(0, {{4, 1}})}), {"G3+"}},
      {"D2h_J_even_mj6_symmetric", 8, on(J4, {lv(0, {{6, 0.7}, {-6, 0.7}})}), {"G2+"}},
      {"D2h_J_even_mj6_antisymmetric", 8, on(J4, {lv(0, {{6, 0.7}, {-6, -0.7}})}), {"G4+"}},
      {"D2h_J_even_both_tests_symmetric_first", 8, on(J4, {lv(0, {{6, 4e-5}, {-6, 3e-5}})}),
       {"G2+"}},
      {"D2h_J_even_neither_blank", 8, on(J4, {lv(0, {{6, 0.3}, {-6, 0.2}})}), {""}},
      // |2MJ| = 18 and 20 by the residues of 2 and 4 modulo 4, as |2MJ| = 2 and 4.
      {"D2h_J_even_mj18_symmetric", 8, on({20}, {lv(0, {{18, 0.7}, {-18, 0.7}}), lv(1, {{4, 1}})}),
       {"G2+", "G3+"}},
      {"D2h_J_even_mj20", 8, on({20}, {lv(0, {{-20, 1}})}), {"G3+"}},
      {"D2h_J_odd_zero_present", 8, on(J5, {lv(0, {{2, 0.8}, {0, 0.5}})}), {"G3+"}},
      {"D2h_J_odd_mj8", 8, on(J5, {lv(0, {{-8, 1}})}), {"G1+"}},
      {"D2h_J_odd_mj2_symmetric", 8, on(J5, {lv(0, {{2, 0.7}, {-2, 0.7}})}), {"G4+"}},
      {"D2h_J_odd_mj2_antisymmetric", 8, on(J5, {lv(0, {{2, 0.7}, {-2, -0.7}})}), {"G2+"}},
      {"D2h_J_odd_neither_blank", 8, on(J5, {lv(0, {{2, 0.8}, {-2, 0.3}})}), {""}},
      {"D2h_J_odd_mj18_antisymmetric", 8, on({18}, {lv(0, {{-18, 0.7}, {18, -0.7}})}), {"G2+"}},
      {"D2h_J_odd_mj18_neither_blank", 8, on({18}, {lv(0, {{-18, 1}})}), {""}},
      // ---- C4, S4.
      {"C4_mj0", 9, on(J4, {lv(0, {{0, 1}}), lv(1, {{4, 1}})}), {"G1", "G2"}},
      {"C4_pair_mj2", 9, on(J4, pair_on(0, 2)), {"G3", "G4"}},
      {"C4_pair_mj_minus2", 9, on(J4, pair_on(0, -2)), {"G4", "G3"}},
      {"C4_pair_one_half", 9, on(H9, pair_on(0, 1)), {"G5", "G6"}},
      {"C4_pair_minus_half", 9, on(H9, pair_on(0, -1)), {"G6", "G5"}},
      {"C4_pair_minus_three_halves", 9, on(H9, pair_on(0, -3)), {"G7", "G8"}},
      {"C4_pair_three_halves", 9, on(H9, pair_on(0, 3)), {"G8", "G7"}},
      {"C4_equal_moduli_take_lower_index", 9, on(J4, {lv(0, {{2, 0.6}, {-2, 0.6}}), lv(0, {{-2, 1}})}),
       {"G3", "G4"}},
      {"S4_pair_five_halves", 10, on(H9, pair_on(0, 5)), {"G7", "G8"}},
      // ---- C4h.
      {"C4h_single_zero_present", 11, on(J4, {lv(0, {{4, 0.8}, {0, 0.5}})}), {"G1+"}},
      {"C4h_single_zero_absent", 11, on(J4, {lv(0, {{4, 1}})}), {"G2+"}},
      // MJ = 0 mod 4 without |J, 0> (the A2-like level of a tetragonal field) is G1+ too.
      {"C4h_single_mj8_without_zero_is_G1", 11, on(J4, {lv(0, {{8, 0.7}, {-8, -0.7}})}), {"G1+"}},
      {"C4h_integer_pair", 11, on(J4, pair_on(0, 2)), {"G3+", "G4+"}},
      {"C4h_integer_set_of_three_stops", 11,
       on(J4, {lv(0, {{2, 1}}), lv(0, {{-2, 1}}), lv(0, {{4, 1}})}), {}, O::StopSymmetry},
      {"C4h_pair_seven_halves", 11, on(H9, pair_on(0, 7)), {"G5-", "G6-"}},
      {"C4h_pair_minus_thirteen_halves", 11, on({13}, pair_on(0, -13)), {"G8-", "G7-"}},
      {"C4h_pair_nineteen_halves", 11, on({19}, pair_on(0, 19)), {"G8-", "G7-"}},
      // 2MJ modulo 8 up to 25: 21 as -3, 23 as -1, 25 as 1.
      {"C4h_pair_twentyone_halves", 11, on({21}, pair_on(0, 21)), {"G8-", "G7-"}},
      {"C4h_pair_twentythree_halves", 11, on({23}, pair_on(0, -23)), {"G5-", "G6-"}},
      {"C4h_pair_twentyfive_halves", 11, on({25}, pair_on(0, 25)), {"G5-", "G6-"}},
      // ---- D4, C4v, D2d: every level by itself.
      {"D4_J_even_mj0", 12, on(J4, {lv(0, {{0, 1}})}), {"G1"}},
      {"D4_J_odd_mj0", 12, on(J5, {lv(0, {{0, 1}})}), {"G2"}},
      {"D4_J_even_mj4_symmetric", 12, on(J4, {lv(0, {{4, 0.7}, {-4, 0.7}})}), {"G3"}},
      {"D4_J_even_mj4_antisymmetric", 12, on(J4, {lv(0, {{4, 0.7}, {-4, -0.7}})}), {"G4"}},
      {"D4_J_even_mj4_neither", 12, on(J4, {lv(0, {{4, 0.8}, {-4, 0.2}})}), {"G3"}},
      {"D4_J_odd_mj4_symmetric", 12, on(J5, {lv(0, {{4, 0.7}, {-4, 0.7}})}), {"G4"}},
      {"D4_J_odd_mj4_antisymmetric", 12, on(J5, {lv(0, {{4, 0.7}, {-4, -0.7}})}), {"G3"}},
      {"D4_J_odd_mj4_neither", 12, on(J5, {lv(0, {{4, 0.8}, {-4, 0.2}})}), {"G4"}},
      {"D4_J_odd_both_tests_symmetric_first", 12, on(J5, {lv(0, {{4, 4e-5}, {-4, 3e-5}})}),
       {"G4"}},
      {"D4_J_even_mj12_variant2", 12, on({12}, {lv(0, {{12, 0.7}, {-12, -0.7}})}), {"G4"}},
      {"D4_twofold_mj2", 12, on(J4, pair_on(0, 2)), {"G5", "G5"}},
      {"D4_each_member_by_itself", 12, on(H9, {lv(0, {{1, 1}}), lv(0, {{3, 1}})}), {"G6", "G7"}},
      {"D4_seven_halves", 12, on(H9, pair_on(0, 7)), {"G6", "G6"}},
      {"C4v_five_halves", 13, on(H9, pair_on(0, 5)), {"G7", "G7"}},
      {"D2d_J_even_mj4_symmetric", 14, on(J4, {lv(0, {{4, 0.7}, {-4, 0.7}})}), {"G3"}},
      // ---- D4h.
      {"D4h_pair_one_half", 15, on(H9, pair_on(0, 9)), {"G6-", "G6-"}},
      {"D4h_pair_three_halves", 15, on(H9, pair_on(0, -3)), {"G7-", "G7-"}},
      {"D4h_pair_nineteen_halves", 15, on({19}, pair_on(0, 19)), {"G7-", "G7-"}},
      {"D4h_pair_twentyone_halves", 15, on({21}, pair_on(0, 21)), {"G7-", "G7-"}},
      {"D4h_pair_twentythree_halves", 15, on({23}, pair_on(0, -23)), {"G6-", "G6-"}},
      {"D4h_pair_twentyfive_halves", 15, on({25}, pair_on(0, 25)), {"G6-", "G6-"}},
      {"D4h_pair_seventeen_halves", 15, on({17}, pair_on(0, -17)), {"G6-", "G6-"}},
      {"D4h_J_even_zero_present", 15, on(J4, {lv(0, {{2, 0.8}, {0, 0.5}})}), {"G1+"}},
      {"D4h_J_even_plus4_present", 15, on(J4, {lv(0, {{2, 0.8}, {8, 0.3}})}), {"G2+"}},
      {"D4h_J_even_mj4_symmetric", 15, on(J4, {lv(0, {{4, 0.7}, {-4, 0.7}})}), {"G3+"}},
      {"D4h_J_even_mj4_otherwise", 15, on(J4, {lv(0, {{4, 0.7}, {-4, -0.7}})}), {"G4+"}},
      {"D4h_J_even_mj12_symmetric", 15, on({12}, {lv(0, {{12, 0.7}, {-12, 0.7}})}), {"G3+"}},
      {"D4h_J_even_mj20_symmetric", 15, on({20}, {lv(0, {{20, 0.7}, {-20, 0.7}})}), {"G3+"}},
      {"D4h_J_even_mj20_antisymmetric", 15, on({24}, {lv(0, {{20, 0.7}, {-20, -0.7}})}), {"G4+"}},
      {"D4h_J_odd_mj20_symmetric", 15, on({22}, {lv(0, {{20, 0.7}, {-20, 0.7}})}), {"G4+"}},
      {"D4h_J_even_twofold", 15, on(J4, pair_on(0, 2)), {"G5+", "G5+"}},
      {"D4h_J_even_single_warning", 15, on(J4, {lv(0, {{2, 1}}), lv(1, {{4, 1}})}), {"", "G4+"},
       O::Warning},
      {"D4h_J_odd_zero_present", 15, on(J5, {lv(0, {{2, 0.8}, {0, 0.5}})}), {"G2+"}},
      {"D4h_J_odd_plus4_present", 15, on(J5, {lv(0, {{2, 0.8}, {8, 0.3}})}), {"G1+"}},
      {"D4h_J_odd_mj4_symmetric", 15, on(J5, {lv(0, {{4, 0.7}, {-4, 0.7}})}), {"G4+"}},
      {"D4h_J_odd_mj4_otherwise", 15, on(J5, {lv(0, {{4, 0.7}, {-4, -0.7}})}), {"G3+"}},
      {"D4h_J_odd_twofold", 15, on(J5, pair_on(0, 6)), {"G5+", "G5+"}},
      {"D4h_J_odd_single_warning", 15, on(J5, {lv(0, {{6, 1}})}), {""}, O::Warning},
      {"D4h_twofold_with_zero_labels_first_only", 15,
       on(J4, {lv(0, {{2, 0.8}, {0, 0.5}}), lv(0, {{-2, 1}})}), {"G1+", ""}},
      // |J, +4> outside the dominant multiplet (level 1, without weight on J >= 4, kept a
      // state of J = 2): absent.
      {"D4h_plus4_outside_the_basis_counts_absent", 15, on({4, 8}, {lv(0, {{4, 1.0, 0}})}),
       {"G4+"}},
      // ---- C3.
      {"C3_integer_single", 16, on(J4, {lv(0, {{2, 1}})}), {"G1"}},
      {"C3_integer_pair", 16, on(J4, pair_on(0, 2)), {"G2", "G3"}},
      {"C3_integer_set_of_three_stops", 16,
       on(J4, {lv(0, {{2, 1}}), lv(0, {{-2, 1}}), lv(0, {{0, 1}})}), {}, O::StopSymmetry},
      {"C3_pair_one_half", 16, on(H9, pair_on(0, 1)), {"G4", "G5"}},
      {"C3_pair_minus_half", 16, on(H9, pair_on(0, -1)), {"G5", "G4"}},
      {"C3_pair_three_halves", 16, on(H9, pair_on(0, 3)), {"G6", "G6"}},
      {"C3_levels_apart_by_the_tolerance_are_single", 16,
       on(J4, {lv(0, {{2, 1}}), lv(1e-4, {{-2, 1}})}), {"G1", "G1"}},
      {"C3_levels_within_the_tolerance_form_a_pair", 16,
       on(J4, {lv(0, {{2, 1}}), lv(0.5e-4, {{-2, 1}})}), {"G2", "G3"}},
      // ---- C3i.
      {"C3i_integer_single", 17, on(J4, {lv(0, {{2, 1}})}), {"G1+"}},
      {"C3i_integer_pair", 17, on(J4, pair_on(0, 2)), {"G2+", "G3+"}},
      {"C3i_integer_set_of_three_stops", 17,
       on(J4, {lv(0, {{2, 1}}), lv(0, {{-2, 1}}), lv(0, {{0, 1}})}), {}, O::StopSymmetry},
      {"C3i_pair_three_halves", 17, on(H9, pair_on(0, 3)), {"G6-", "G6-"}},
      {"C3i_pair_five_halves", 17, on(H9, pair_on(0, -5)), {"G4-", "G5-"}},
      {"C3i_pair_nineteen_halves", 17, on({19}, pair_on(0, 19)), {"G4-", "G5-"}},
      {"C3i_pair_twentyone_halves", 17, on({21}, pair_on(0, -21)), {"G6-", "G6-"}},
      {"C3i_pair_twentyfive_halves", 17, on({25}, pair_on(0, 25)), {"G4-", "G5-"}},
      // ---- D3, C3v.
      {"D3_pair_one_half", 18, on(H9, pair_on(0, 1)), {"G4", "G4"}},
      {"D3_pair_three_halves", 18, on(H9, pair_on(0, 3)), {"G5", "G6"}},
      {"D3_pair_minus_three_halves", 18, on(H9, pair_on(0, -3)), {"G6", "G5"}},
      {"D3_pair_minus_nine_halves", 18, on(H9, pair_on(0, -9)), {"G6", "G5"}},
      {"D3_pair_fifteen_halves", 18, on({15}, pair_on(0, 15)), {"G5", "G6"}},
      {"D3_integer_pair", 18, on(J4, pair_on(0, 2)), {"G3", "G3"}},
      {"D3_J_even_zero_present", 18, on(J4, {lv(0, {{6, 0.8}, {0, 0.5}})}), {"G1"}},
      {"D3_J_even_zero_absent", 18, on(J4, {lv(0, {{6, 1}})}), {"G2"}},
      {"D3_J_odd_zero_present", 18, on(J5, {lv(0, {{6, 0.8}, {0, 0.5}})}), {"G2"}},
      {"D3_J_odd_zero_absent", 18, on(J5, {lv(0, {{6, 1}})}), {"G1"}},
      {"D3_set_of_three_first_only", 18,
       on(J4, {lv(0, {{6, 1}}), lv(0, {{-6, 1}}), lv(0, {{2, 1}})}), {"G2", "", ""}},
      {"C3v_pair_three_halves", 19, on(H9, pair_on(0, 3)), {"G5", "G6"}},
      // ---- D3d.
      // G5- and G6-, complex conjugates, are the two members of one Kramers pair.
      {"D3d_pair_minus_three_halves", 20, on(H9, pair_on(0, -3)), {"G6-", "G5-"}},
      {"D3d_pair_three_halves", 20, on(H9, pair_on(0, 3)), {"G5-", "G6-"}},
      {"D3d_pair_minus_nine_halves", 20, on(H9, pair_on(0, -9)), {"G6-", "G5-"}},
      {"D3d_pair_one_half", 20, on(H9, pair_on(0, 1)), {"G4-", "G4-"}},
      {"D3d_integer_pair", 20, on(J4, pair_on(0, 2)), {"G3+", "G3+"}},
      {"D3d_J_even_zero_present", 20, on(J4, {lv(0, {{6, 0.8}, {0, 0.5}})}), {"G1+"}},
      {"D3d_J_even_zero_absent", 20, on(J4, {lv(0, {{6, 1}})}), {"G2+"}},
      {"D3d_J_odd_zero_present", 20, on(J5, {lv(0, {{6, 0.8}, {0, 0.5}})}), {"G2+"}},
      {"D3d_J_odd_zero_absent", 20, on(J5, {lv(0, {{6, 1}})}), {"G1+"}},
      {"D3d_set_of_three_stops", 20,
       on(J4, {lv(0, {{6, 1}}), lv(0, {{-6, 1}}), lv(0, {{2, 1}})}), {}, O::StopSymmetry},
      // ---- C6, C3h.
      {"C6_mj0", 21, on(J4, {lv(0, {{0, 1}})}), {"G1"}},
      {"C6_G2_partner_is_replaced", 21, on(J4, {lv(0, {{8, 1}}), lv(1, {{0, 1}})}), {"G2", "G1"}},
      {"C6_pair_mj4", 21, on(J4, pair_on(0, 4)), {"G3", "G2"}},
      {"C6_mj6_no_partner", 21, on(J4, {lv(0, {{6, 1}}), lv(1, {{0, 1}})}), {"G4", "G1"}},
      {"C6_pair_mj2", 21, on(J4, pair_on(0, 2)), {"G5", "G6"}},
      {"C6_pair_mj_minus2", 21, on(J4, pair_on(0, -2)), {"G6", "G5"}},
      {"C6_pair_mj_minus20", 21, on({20}, pair_on(0, -20)), {"G3", "G2"}},
      {"C6_pair_one_half", 21, on(H9, pair_on(0, 1)), {"G7", "G8"}},
      {"C6_pair_minus_half", 21, on(H9, pair_on(0, -1)), {"G8", "G7"}},
      {"C6_pair_minus_five_halves", 21, on(H9, pair_on(0, -5)), {"G9", "G10"}},
      {"C6_pair_five_halves", 21, on(H9, pair_on(0, 5)), {"G10", "G9"}},
      {"C6_pair_minus_three_halves", 21, on(H9, pair_on(0, -3)), {"G11", "G12"}},
      {"C6_pair_three_halves", 21, on(H9, pair_on(0, 3)), {"G12", "G11"}},
      {"C3h_pair_five_halves", 22, on(H9, pair_on(0, 5)), {"G10", "G9"}},
      // The last level: a partner write has no level to go to.
      {"C6_last_level_G2", 21, Fixture{J4, {lv(0, {{8, 1}})}, true}, {"G2"}},
      // ---- C6h.
      {"C6h_single_mj6_zero_absent", 23, on(J4, {lv(0, {{6, 1}})}), {"G4+"}},
      {"C6h_single_mj6_zero_present", 23, on(J4, {lv(0, {{6, 0.8}, {0, 0.5}})}), {"G1+"}},
      {"C6h_single_zero_exactly_the_tolerance", 23, on(J4, {lv(0, {{6, 0.8}, {0, 1e-4}})}),
       {"G1+"}},
      // MJ = 3 mod 6 dominated by |J, +-9>: G4+ as for |J, +-3>.
      {"C6h_single_mj18_without_zero_is_G4", 23, on({18}, {lv(0, {{18, 0.7}, {-18, 0.7}})}),
       {"G4+"}},
      {"C6h_single_mj2", 23, on(J4, {lv(0, {{2, 1}})}), {"G1+"}},
      {"C6h_pair_mj4", 23, on(J4, pair_on(0, 4)), {"G2+", "G3+"}},
      {"C6h_pair_mj16", 23, on({16}, pair_on(0, -16)), {"G2+", "G3+"}},
      {"C6h_pair_mj2", 23, on(J4, pair_on(0, 2)), {"G5+", "G6+"}},
      {"C6h_pair_mj6_blank", 23, on(J4, pair_on(0, 6)), {"", ""}},
      {"C6h_pair_mj12_blank", 23, on({12}, pair_on(0, 12)), {"", ""}},
      {"C6h_integer_set_of_three_stops", 23,
       on(J4, {lv(0, {{2, 1}}), lv(0, {{-2, 1}}), lv(0, {{0, 1}})}), {}, O::StopSymmetry},
      {"C6h_pair_eleven_halves", 23, on({11}, pair_on(0, 11)), {"G7-", "G8-"}},
      {"C6h_pair_seven_halves", 23, on(H9, pair_on(0, -7)), {"G9-", "G10-"}},
      {"C6h_pair_nine_halves", 23, on(H9, pair_on(0, 9)), {"G11-", "G12-"}},
      {"C6h_pair_nineteen_halves", 23, on({19}, pair_on(0, 19)), {"G9-", "G10-"}},
      {"C6h_pair_twentyone_halves", 23, on({21}, pair_on(0, -21)), {"G11-", "G12-"}},
      {"C6h_pair_twentythree_halves", 23, on({23}, pair_on(0, 23)), {"G7-", "G8-"}},
      {"C6h_pair_mj20", 23, on({20}, pair_on(0, 20)), {"G2+", "G3+"}},
      {"C6h_pair_mj22", 23, on({22}, pair_on(0, -22)), {"G5+", "G6+"}},
      {"C6h_pair_mj24_blank", 23, on({24}, pair_on(0, 24)), {"", ""}},
      // ---- D6, C6v, D3h: every level by itself.
      {"D6_J_even_mj0", 24, on(J4, {lv(0, {{0, 1}})}), {"G1"}},
      {"D6_J_odd_mj0", 24, on(J5, {lv(0, {{0, 1}})}), {"G2"}},
      {"D6_J_even_mj6_symmetric", 24, on(J4, {lv(0, {{6, 0.7}, {-6, 0.7}})}), {"G3"}},
      {"D6_J_even_mj6_antisymmetric", 24, on(J4, {lv(0, {{6, 0.7}, {-6, -0.7}})}), {"G4"}},
      {"D6_J_odd_mj6_symmetric", 24, on(J5, {lv(0, {{6, 0.7}, {-6, 0.7}})}), {"G4"}},
      {"D6_J_even_mj12_antisymmetric", 24, on({12}, {lv(0, {{12, 0.7}, {-12, -0.7}})}), {"G2"}},
      {"D6_twofold_mj2", 24, on(J4, pair_on(0, 2)), {"G5", "G5"}},
      {"D6_twofold_mj4", 24, on(J4, pair_on(0, -4)), {"G6", "G6"}},
      {"D6_pair_one_half", 24, on(H9, pair_on(0, 1)), {"G7", "G7"}},
      {"D6_pair_five_halves", 24, on(H9, pair_on(0, 5)), {"G8", "G8"}},
      {"D6_pair_three_halves", 24, on(H9, pair_on(0, 3)), {"G9", "G9"}},
      {"C6v_pair_nine_halves", 25, on(H9, pair_on(0, 9)), {"G9", "G9"}},
      {"D3h_J_even_mj6_symmetric", 26, on(J4, {lv(0, {{6, 0.7}, {-6, 0.7}})}), {"G3"}},
      // ---- D6h.
      {"D6h_pair_one_half", 27, on({13}, pair_on(0, 13)), {"G7-", "G7-"}},
      {"D6h_pair_five_halves", 27, on({19}, pair_on(0, 19)), {"G8-", "G8-"}},
      {"D6h_pair_three_halves", 27, on(H9, pair_on(0, 9)), {"G9-", "G9-"}},
      {"D6h_pair_twentyone_halves", 27, on({21}, pair_on(0, -21)), {"G9-", "G9-"}},
      {"D6h_pair_twentythree_halves", 27, on({23}, pair_on(0, 23)), {"G7-", "G7-"}},
      {"D6h_J_even_mj0", 27, on(J4, {lv(0, {{0, 1}})}), {"G1+"}},
      {"D6h_J_odd_mj0", 27, on(J5, {lv(0, {{0, 1}})}), {"G2+"}},
      {"D6h_J_even_mj12_symmetric", 27, on({12}, {lv(0, {{12, 0.7}, {-12, 0.7}})}), {"G1+"}},
      {"D6h_J_even_mj12_antisymmetric", 27, on({12}, {lv(0, {{12, 0.7}, {-12, -0.7}})}),
       {"G2+"}},
      {"D6h_J_odd_mj12_symmetric", 27, on({14}, {lv(0, {{12, 0.7}, {-12, 0.7}})}), {"G2+"}},
      {"D6h_J_odd_mj12_antisymmetric", 27, on({14}, {lv(0, {{12, 0.7}, {-12, -0.7}})}),
       {"G1+"}},
      {"D6h_mj12_neither_stops", 27, on({12}, {lv(0, {{12, 0.7}, {-12, 0.1}})}), {},
       O::StopSymmetry},
      {"D6h_J_even_mj6_symmetric", 27, on(J4, {lv(0, {{6, 0.7}, {-6, 0.7}})}), {"G3+"}},
      {"D6h_J_even_mj6_antisymmetric", 27, on(J4, {lv(0, {{6, 0.7}, {-6, -0.7}})}), {"G4+"}},
      {"D6h_J_odd_mj6_symmetric", 27, on(J5, {lv(0, {{6, 0.7}, {-6, 0.7}})}), {"G4+"}},
      {"D6h_J_odd_mj6_antisymmetric", 27, on(J5, {lv(0, {{6, 0.7}, {-6, -0.7}})}), {"G3+"}},
      {"D6h_mj6_neither_stops", 27, on(J4, {lv(0, {{6, 0.7}, {-6, 0.1}})}), {}, O::StopSymmetry},
      {"D6h_J_odd_mj2", 27, on(J5, pair_on(0, 2)), {"G5+", "G5+"}},
      {"D6h_J_even_mj8", 27, on(J4, pair_on(0, 8)), {"G6+", "G6+"}},
      {"D6h_J_odd_mj8", 27, on(J5, pair_on(0, -8)), {"G6+", "G6+"}},
      {"D6h_mj20", 27, on({20}, {lv(0, {{20, 1}}), lv(1, {{0, 1}})}), {"G6+", "G1+"}},
      {"D6h_J_odd_mj22", 27, on({22}, pair_on(0, 22)), {"G5+", "G5+"}},
      {"D6h_J_even_mj18_symmetric", 27, on({20}, {lv(0, {{18, 0.7}, {-18, 0.7}})}), {"G3+"}},
      {"D6h_J_even_mj24_antisymmetric", 27, on({24}, {lv(0, {{24, 0.7}, {-24, -0.7}})}),
       {"G2+"}},
      // Neither combination at |2MJ| = 18 or 24: unlabelled with the warning, the run goes on.
      {"D6h_mj18_neither_warning", 27, on({20}, {lv(0, {{18, 0.7}, {-18, 0.1}}), lv(1, {{0, 1}})}),
       {"", "G1+"}, O::Warning},
      // ---- T, Th: by the size of the set.
      {"T_single", 28, on(J4, {lv(0, {{2, 1}})}), {"G1"}},
      {"T_pair", 28, on(J4, pair_on(0, 2)), {"G2", "G3"}},
      {"T_three_levels_chained_by_the_tolerance", 28,
       on(J4, {lv(0, {{2, 1}}), lv(0.8e-4, {{0, 1}}), lv(1.6e-4, {{-2, 1}})}),
       {"G4", "G4", "G4"}},
      {"T_integer_set_of_four_stops", 28,
       on(J4, concat({pair_on(0, 2), pair_on(0, 4)})), {}, O::StopDegeneracy},
      {"T_kramers_pair", 28, on(H9, pair_on(0, 5)), {"G5", "G5"}},
      {"T_quartet", 28, on(H9, concat({pair_on(0, 3), pair_on(0, 1)})), {"G6", "G6", "G7", "G7"}},
      {"T_half_set_of_three_stops", 28,
       on(H9, {lv(0, {{1, 1}}), lv(0, {{-1, 1}}), lv(0, {{3, 1}}), lv(5, {{-3, 1}})}), {},
       O::StopDegeneracy},
      {"Th_single", 29, on(J4, {lv(0, {{2, 1}})}), {"G1+"}},
      {"Th_pair", 29, on(J4, pair_on(0, 2)), {"G2+", "G3+"}},
      {"Th_triple", 29, on(J4, {lv(0, {{2, 1}}), lv(0, {{0, 1}}), lv(0, {{-2, 1}})}),
       {"G4+", "G4+", "G4+"}},
      {"Th_integer_set_of_four_stops", 29, on(J4, concat({pair_on(0, 2), pair_on(0, 4)})), {},
       O::StopDegeneracy},
      {"Th_kramers_pair", 29, on(H9, pair_on(0, 5)), {"G5-", "G5-"}},
      {"Th_quartet", 29, on(H9, concat({pair_on(0, 3), pair_on(0, 1)})),
       {"G6-", "G6-", "G7-", "G7-"}},
      {"Th_half_set_of_six_stops", 29,
       on(H9, concat({pair_on(0, 1), pair_on(0, 3), pair_on(0, 5)})), {}, O::StopDegeneracy},
      // ---- O, Td, Oh: window sums on |J, +2> and |J, +4>.
      {"O_single_weight_on_plus2", 30, on(J4, {lv(0, {{0, 0.7}, {4, 0.2}, {8, 0.5}})}), {"G2"}},
      {"O_single_weight_on_plus4_only", 30, on(J4, {lv(0, {{0, 0.7}, {8, 0.6}})}), {"G1"}},
      {"O_single_no_weight_stops", 30, on(J4, {lv(0, {{0, 0.7}, {-4, 0.6}})}), {},
       O::StopSymmetry},
      {"O_pair", 30, on(J4, pair_on(0, 2)), {"G3", "G3"}},
      {"O_triple_without_plus2", 30,
       on(J4, {lv(0, {{0, 0.9}, {8, 0.3}}), lv(0, {{2, 0.9}}), lv(0, {{-2, 0.9}})}),
       {"G4", "G4", "G4"}},
      {"O_triple_without_plus4", 30,
       on(J4, {lv(0, {{0, 0.9}, {4, 0.4}}), lv(0, {{2, 0.9}}), lv(0, {{-2, 0.9}})}),
       {"G5", "G5", "G5"}},
      {"O_triple_small_weights_add_up", 30,
       on(J4, {lv(0, {{0, 0.9}, {4, 4e-5}}), lv(0, {{2, 0.9}, {4, 4e-5}}),
               lv(0, {{-2, 0.9}, {4, 3e-5}})}),
       {"G5", "G5", "G5"}},
      {"O_triple_both_weights_stops", 30,
       on(J4, {lv(0, {{0, 0.9}, {4, 0.3}}), lv(0, {{2, 0.9}, {8, 0.3}}), lv(0, {{-2, 0.9}})}), {},
       O::StopSymmetry},
      {"O_integer_set_of_four_stops", 30, on(J4, concat({pair_on(0, 2), pair_on(0, 4)})), {},
       O::StopDegeneracy},
      {"O_pair_one_half", 30, on(H9, pair_on(0, -7)), {"G6", "G6"}},
      {"O_pair_three_halves", 30, on(H9, pair_on(0, 5)), {"G7", "G7"}},
      // E1/2 and E5/2 by 2MJ modulo 8 up to 25 (21 as -3, 23 as -1, 25 as 1).
      {"O_pair_twentyone_halves", 30, on({21}, pair_on(0, 21)), {"G7", "G7"}},
      {"O_pair_twentythree_halves", 30, on({23}, pair_on(0, -23)), {"G6", "G6"}},
      {"Td_pair_twentyfive_halves", 31, on({25}, pair_on(0, 25)), {"G6", "G6"}},
      {"O_quartet", 30, on(H9, concat({pair_on(0, 3), pair_on(0, 1)})), {"G8", "G8", "G8", "G8"}},
      {"O_half_set_of_six_stops", 30,
       on(H9, concat({pair_on(0, 1), pair_on(0, 3), pair_on(0, 5)})), {}, O::StopDegeneracy},
      {"Td_quartet", 31, on(H9, concat({pair_on(0, 3), pair_on(0, 1)})), {"G8", "G8", "G8", "G8"}},
      {"Td_single_weight_on_plus2", 31, on(J4, {lv(0, {{0, 0.7}, {4, 0.2}})}), {"G2"}},
      {"Oh_single_weight_on_plus4_only", 32, on(J4, {lv(0, {{0, 0.7}, {8, 0.6}})}), {"G1+"}},
      {"Oh_single_weight_on_plus2", 32, on(J4, {lv(0, {{0, 0.7}, {4, 0.2}})}), {"G2+"}},
      {"Oh_pair", 32, on(J4, pair_on(0, 2)), {"G3+", "G3+"}},
      {"Oh_triple_small_weights_stay_below", 32,
       on(J4, {lv(0, {{0, 0.9}, {4, 5e-5}}), lv(0, {{2, 0.9}, {4, 2e-5}}),
               lv(0, {{-2, 0.9}, {4, 2e-5}})}),
       {"G4+", "G4+", "G4+"}},
      {"Oh_triple_without_plus4", 32,
       on(J4, {lv(0, {{0, 0.9}, {4, 0.4}}), lv(0, {{2, 0.9}}), lv(0, {{-2, 0.9}})}),
       {"G5+", "G5+", "G5+"}},
      {"Oh_pair_one_half", 32, on(H9, pair_on(0, 1)), {"G6-", "G6-"}},
      {"Oh_pair_nineteen_halves", 32, on({19}, pair_on(0, 19)), {"G7-", "G7-"}},
      {"Oh_pair_twentyone_halves", 32, on({21}, pair_on(0, 21)), {"G7-", "G7-"}},
      {"Oh_pair_twentyfive_halves", 32, on({25}, pair_on(0, -25)), {"G6-", "G6-"}},
      {"Oh_quartet", 32, on(H9, concat({pair_on(0, 3), pair_on(0, 1)})),
       {"G8-", "G8-", "G8-", "G8-"}},
      {"Oh_integer_set_of_four_stops", 32, on(J4, concat({pair_on(0, 2), pair_on(0, 4)})), {},
       O::StopDegeneracy},
      // Window sums of a state of small J (level 1, without weight on J >= 4, kept |J=2, 0>):
      // |J, +4> is absent.
      {"O_window_outside_the_multiplet_counts_absent", 30,
       on({4, 8}, {lv(0, {{0, 1.0, 0}, {4, 0.5, 0}})}), {"G2"}},
      {"O_window_only_plus4_outside_stops", 30, on({4, 8}, {lv(0, {{0, 1.0, 0}})}), {},
       O::StopSymmetry},
      // The window sums read the members' weights, not the entries that the search set to
      // zero: level 2 (one attempt) keeps |J=2, +2>, the one member of the T2 set that holds
      // it, and the set is G5 whichever member the eigen-solver gave that weight.
      {"O_window_reads_the_weights_the_search_set_to_zero", 30,
       on({4, 8}, {lv(0, {{0, 0.76, 1}, {8, 0.46, 1}, {-8, 0.46, 1}}),
                   lv(1, {{4, 0.7, 0}, {-4, -0.7, 0}}), lv(1, {{2, 1.0, 0}}), lv(1, {{-2, 1.0, 0}})}),
       {"G1", "G5", "G5", "G5"}},
      // An f6 ground level (7F0, the Eu3+ case): weight 0.96 on J = 0; the search goes on to the
      // first state with J >= 4, |4, 0>, and labels the level A1.
      {"Oh_level1_searches_on_to_J4", 32,
       on({0, 4, 8}, {lv(0, {{0, 0.96, 0}, {0, 0.19, 1}, {0, 0.09, 2}, {8, 0.054, 2},
                            {-8, 0.054, 2}})}),
       {"G1+"}},
      // D3d: the zero test reads the modulus of |J, 0> that the search set to zero (level 2,
      // one attempt, keeps |J=2, 0>, its largest component).
      {"D3d_zero_test_reads_the_weight_the_search_set_to_zero", 20,
       on({4, 8}, {lv(0, {{0, 1.0, 1}}), lv(1, {{0, 0.9, 0}, {0, 0.3, 1}})}), {"G1+", "G1+"}},
      // ---- The dominant-state search (basis: J = 2, then J = 4).
      {"search_level2_gives_up_after_one_attempt", 9,
       on({4, 8}, {lv(0, {{0, 1.0, 1}}), lv(1, {{2, 0.9, 0}, {4, 0.5, 1}}),
                   lv(2, {{2, 0.9, 0}, {4, 0.5, 1}})}),
       {"G1", "G3", "G2"}},
      {"search_level3_keeps_the_second_state_tried", 9,
       on({4, 8}, {lv(0, {{0, 1.0, 1}}), lv(1, {{0, 1.0, 1}}), lv(2, {{2, 0.9, 0}, {-4, 0.5, 0}})}),
       {"G1", "G1", "G2"}},
      // Level 1 finds no state with J >= 4 (f1) and keeps its largest component.
      {"search_level1_keeps_the_largest_component", 3,
       on({7, 5}, concat({{lv(0, {{3, 1.0, 1}, {1, 0.5, 0}}), lv(0, {{-3, 1.0, 1}})}})),
       {"G4", "G3"}},
      // When the weight runs out before the attempts do, the level keeps its largest
      // component, not a state it does not hold (f1 in C4v: |5/2, 3/2>, G7; the last state
      // tried would be |7/2, 7/2>, G6).
      {"search_out_of_weight_keeps_the_largest_component", 13,
       on({7, 5}, {lv(0, {{1, 1.0, 1}}), lv(0, {{-1, 1.0, 1}}), lv(1, {{3, 1.0, 1}}),
                   lv(1, {{-3, 1.0, 1}})}),
       {"G6", "G6", "G7", "G7"}},
      {"search_out_of_weight_in_Oh", 32,
       on({7, 5}, {lv(0, {{1, 1.0, 1}}), lv(0, {{-1, 1.0, 1}}), lv(1, {{3, 1.0, 1}}),
                   lv(1, {{-3, 1.0, 1}})}),
       {"G6-", "G6-", "G7-", "G7-"}},
      // ---- The complex problem: the tests read real parts, D3d the modulus.
      {"D2h_complex_zero_with_small_real_part_warns", 8,
       Fixture{J4, {lv(0, {{0, 1e-5, 0, 0.9}})}, false, 2}, {""}, O::Warning},
      {"D3d_complex_zero_tested_by_modulus", 20,
       Fixture{J4, {lv(0, {{6, 0.8}, {0, 0.0, 0, 0.5}})}, false, 2}, {"G1+"}},
      {"D3_complex_zero_tested_by_real_part", 18,
       Fixture{J4, {lv(0, {{6, 0.8}, {0, 0.0, 0, 0.5}})}, false, 2}, {"G2"}},
      {"C4_complex_dominant_by_modulus", 9,
       Fixture{J4, {lv(0, {{2, 0.5}, {0, 0.1, 0, 0.6}})}, false, 2}, {"G1"}},
  };
}

// Takes a Case as its parameter and has no setup of its own; each run builds its own fixture.
class Labels : public ::testing::TestWithParam<Case> {};

// Checks the stop flag and the whole captured output first. It then compares each expected label
// with the level at first_designed + i, because fillers may come before the designed levels.
TEST_P(Labels, FollowTheGroupRules) {
  const Case& c = GetParam();
  const auto r = run_labelling(c.fixture, c.group);
  // Stop outcomes return before the label loop, so after a stop no labels are compared; this is
  // why those cases list none.
  switch (c.outcome) {
    case Outcome::StopSymmetry:
      // A stop must set the flag and also leave exactly the one matching line in the output.
      EXPECT_TRUE(r.stopped);
      EXPECT_EQ(r.output, kSymmetryLine);
      return;
    case Outcome::StopDegeneracy:
      EXPECT_TRUE(r.stopped);
      EXPECT_EQ(r.output, kDegeneracyLine);
      return;
    // After a warning the labels are still checked, so the blank label of the warned level is part
    // of what the case expects.
    case Outcome::Warning:
      EXPECT_FALSE(r.stopped);
      EXPECT_EQ(r.output, kSymmetryLine);
      break;
    // A clean labelling must print nothing at all to the output channel.
    case Outcome::Labelled:
      EXPECT_FALSE(r.stopped);
      EXPECT_EQ(r.output, "");
      break;
  }
  // Only as many levels as the case lists are compared; the fillers' labels are never checked.
  for (std::size_t i = 0; i < c.labels.size(); ++i)
    EXPECT_EQ(r.labels[r.first_designed + i], c.labels[i]) << "designed level " << i + 1;
}

// The lambda names each instance after Case::name, giving test names such as
// AllGroups/Labels.FollowTheGroupRules/C1_integer.
INSTANTIATE_TEST_SUITE_P(AllGroups, Labels, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// ---- The rotation of degenerate pairs in C4h and C3i.

double at(const testing::Labelling& r, int two_mj, std::int64_t level) {
  // Reads the real part of the J4 state with the given 2MJ in the given 1-based level, so it is
  // meaningful only for runs on the J4 basis. at(r, 2, 2) is row (8 - 2) / 2 = 3 plus 9, entry 12.
  return r.vr2[testing::state_index(J4, {two_mj, 0}) - 1 + (level - 1) * r.nbas];
}
// Reads the same entry, taken from the complex vectors.
std::complex<double> at_complex(const testing::Labelling& r, int two_mj, std::int64_t level) {
  return r.vc[testing::state_index(J4, {two_mj, 0}) - 1 + (level - 1) * r.nbas];
}

// Runs group 11 (C4h). With c = 0.8, s = 0.6, x := c x + s y and y := c y - s x, the first vector
// becomes 0.64 + 0.36 = 1 on 2MJ = 2 and 0.48 - 0.48 = 0 on -2. The second becomes 0.48 - 0.48 = 0
// on 2 and -0.64 - 0.36 = -1 on -2.
TEST(PairRotation, MovesTheDominantComponentIntoTheFirstVector) {
  // v1 = 0.8 |4,1> + 0.6 |4,-1>, v2 = 0.6 |4,1> - 0.8 |4,-1>: theta = arctan(0.75).
  const auto r = run_labelling(on(J4, {lv(0, {{2, 0.8}, {-2, 0.6}}), lv(0, {{2, 0.6}, {-2, -0.8}})}), 11);
  // The vector checks below are only read once the run is known not to have stopped.
  ASSERT_FALSE(r.stopped);
  EXPECT_EQ(r.labels[0], "G3+");
  EXPECT_EQ(r.labels[1], "G4+");
  // The tolerance allows for rounding in the cosine and sine of arctan(0.75).
  EXPECT_NEAR(at(r, 2, 1), 1.0, 1e-15);
  EXPECT_NEAR(at(r, -2, 1), 0.0, 1e-15);
  EXPECT_NEAR(at(r, 2, 2), 0.0, 1e-15);
  EXPECT_NEAR(at(r, -2, 2), -1.0, 1e-15);
}

// Runs group 17 (C3i). The quotient 0.6 / -0.8 gives theta = arctan(-0.75), so c = 0.8 and s =
// -0.6. The first vector becomes -0.64 - 0.36 = -1 on 2MJ = 2 and 0.48 - 0.48 = 0 on -2. The
// second becomes 0.48 - 0.48 = 0 and 0.64 + 0.36 = 1.
TEST(PairRotation, KeepsTheSignOfANegativeFirstComponent) {
  // arctan of the quotient, not atan2: the first vector keeps its negative component.
  const auto r = run_labelling(on(J4, {lv(0, {{2, -0.8}, {-2, 0.6}}), lv(0, {{2, 0.6}, {-2, 0.8}})}), 17);
  ASSERT_FALSE(r.stopped);
  // The exact signs show that the turn is not made to a positive first component.
  EXPECT_NEAR(at(r, 2, 1), -1.0, 1e-15);
  EXPECT_NEAR(at(r, -2, 1), 0.0, 1e-15);
  EXPECT_NEAR(at(r, 2, 2), 0.0, 1e-15);
  EXPECT_NEAR(at(r, -2, 2), 1.0, 1e-15);
}

// Runs group 11. The second vector has 1 on |4,4>, where the first has 0, so the angle is a
// quarter turn with s = 1 and c = cos(pi/2), which is not exactly zero in double. The weight moves
// into the first vector.
TEST(PairRotation, TurnsAZeroFirstComponentByAQuarterTurn) {
  // The first vector is empty, so its dominant state is basis state 1 (|4,4>).
  const auto r = run_labelling(on(J4, {lv(0, {}), lv(0, {{8, 1.0}})}), 11);
  ASSERT_FALSE(r.stopped);
  // NEAR rather than EQ, because the leftover term c times 1 is of order 1e-17.
  EXPECT_NEAR(at(r, 8, 1), 1.0, 1e-15);
  EXPECT_NEAR(at(r, 8, 2), 0.0, 1e-15);
}

// Runs group 17. The first vector is empty and the second has nothing on |4,4>, so both components
// at the first vector's dominant state are zero.
TEST(PairRotation, LeavesAPairWithoutDominantWeightUnchanged) {
  // Both components at the dominant state zero: no angle, no rotation, no NaN.
  const auto r = run_labelling(on(J4, {lv(0, {}), lv(0, {{2, 1.0}})}), 17);
  ASSERT_FALSE(r.stopped);
  // 2 * nbas covers exactly the two designed columns, which come first because the fillers are
  // placed after them.
  for (std::int64_t k = 0; k < 2 * r.nbas; ++k) EXPECT_FALSE(std::isnan(r.vr2[k]));
  // Exact comparisons hold because no rotation touched these entries.
  EXPECT_EQ(at(r, 2, 2), 1.0);
  EXPECT_EQ(at(r, 2, 1), 0.0);
  // The unrotated pair still takes the two labels, first vector first.
  EXPECT_EQ(r.labels[0], "G2+");
  EXPECT_EQ(r.labels[1], "G3+");
}

// Runs group 17 with cfreal 2. The angle comes from the real parts 0.8 and 0.6 at 2MJ = 2, and the
// imaginary parts 0.1 and 0.3 are rotated along with them.
TEST(PairRotation, RotatesTheComplexVectorsByTheirRealParts) {
  Fixture f{J4, {lv(0, {{2, 0.8, 0, 0.1}}), lv(0, {{2, 0.6, 0, 0.3}})}, false, 2};
  const auto r = run_labelling(f, 17);
  ASSERT_FALSE(r.stopped);
  // c = 0.8, s = 0.6 from the real parts; x := c x + s y, y := c y - s x.
  EXPECT_NEAR(at_complex(r, 2, 1).real(), 1.0, 1e-15);
  EXPECT_NEAR(at_complex(r, 2, 1).imag(), 0.8 * 0.1 + 0.6 * 0.3, 1e-15);
  EXPECT_NEAR(at_complex(r, 2, 2).real(), 0.0, 1e-15);
  EXPECT_NEAR(at_complex(r, 2, 2).imag(), 0.8 * 0.3 - 0.6 * 0.1, 1e-15);
  // The real parts in VR2 stay as they were.
  EXPECT_EQ(at(r, 2, 1), 0.8);
  EXPECT_EQ(at(r, 2, 2), 0.6);
}

// The same pair that group 11 turns into unit vectors must keep its entries exactly in every other
// group.
TEST(PairRotation, IsOnlyMadeInC4hAndC3i) {
  const Fixture f = on(J4, {lv(0, {{2, 0.8}, {-2, 0.6}}), lv(0, {{2, 0.6}, {-2, -0.8}})});
  // Runs every group number from 1 to kGroupCount except 11 and 17, the two groups the tests above
  // check.
  for (std::int64_t g = 1; g <= kGroupCount; ++g) {
    if (g == 11 || g == 17) continue;
    // The stop flag is not read, so the entries must stay untouched whether or not a group's rules
    // stop the run.
    const auto r = run_labelling(f, g);
    EXPECT_EQ(at(r, 2, 1), 0.8) << "group " << g;
    EXPECT_EQ(at(r, 2, 2), 0.6) << "group " << g;
  }
}

// With no levels and null vector arrays, the call still fills the product and flag tables. Both
// tables are pre-filled with 5, so written cells can be told apart from untouched ones.
TEST(Labelling, OfAnEmptyBasisFillsTheTables) {
  std::vector<std::int64_t> product(kProductTableSize, 5), flags(kFlagTableSize, 5);
  // Only the two table pointers are non-null, since there are no levels to pass; the group is 30.
  SYMLAB(nullptr, nullptr, 0, nullptr, nullptr, 3500, 30, nullptr, product.data(), flags.data(),
         nullptr, 1);
  EXPECT_EQ(product[product_cell_offset(30, 8, 8, 5)], 5);  // G8 x G8 of O ends with G5
  // The slot after G5 reads 0, not the pre-filled 5, so the call writes the rest of the cell as
  // well.
  EXPECT_EQ(product[product_cell_offset(30, 8, 8, 6)], 0);
  // Both flags of group 30 differ from the fill value, so the call wrote them.
  EXPECT_EQ(flags[flag_offset(30, 2)], -1);
  EXPECT_EQ(flags[flag_offset(30, 3)], 0);
}

}  // namespace
}  // namespace quorvel::symmetry
