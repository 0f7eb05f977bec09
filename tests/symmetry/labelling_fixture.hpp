// Small eigenvector fixtures for the labelling: a basis of a few J multiplets (2MJ from +2J
// down to -2J in each), levels given by their energies and chosen components, and the run of
// the labelling on them with the output channel captured.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::symmetry::testing {

struct Component {
  int two_mj;
  double re;
  int multiplet = 0;  // index into the basis list
  double im = 0.0;
};

struct DesignedLevel {
  double energy;
  std::vector<Component> components;
};

struct Fixture {
  std::vector<int> basis;          // 2J of the multiplets, in basis order
  std::vector<DesignedLevel> levels;   // the levels whose labels matter
  bool designed_last = false;      // fillers below instead of above the designed levels
  std::int64_t cfreal = 1;
};

struct Labelling {
  std::vector<std::string> labels;  // every level, trailing blanks removed
  bool stopped = false;
  std::string output;               // what the labelling wrote to the output channel
  std::vector<double> vr2;
  std::vector<std::complex<double>> vc;
  std::int64_t nbas = 0;
  std::int64_t first_designed = 0;  // 0-based level of the first designed level
};

// Builds the fixture (filling the remaining levels with harmless ones: |J, 0> with some
// |J, +2> for integer J, Kramers pairs on |J, 1/2> for half-integer J, of the last
// multiplet) and runs the labelling in point group `group`.
Labelling run_labelling(const Fixture& fixture, std::int64_t group);

// Dimension of representation number m (1-based) of point group g, and whether two
// representations are complex conjugates of each other.
int dimension(std::int64_t g, std::int64_t m);
bool conjugates(std::int64_t g, std::int64_t a, std::int64_t b);

// Expects the labels of one degenerate set to name one representation with as many members
// as its dimension, or a complex-conjugate pair of them, or (a Kramers pair) one
// one-dimensional double-valued representation on both members.
void expect_set_labels(std::int64_t g, const std::vector<std::string>& labels,
                       const std::string& where);

// Number of the basis state (1-based) of component c.
std::int64_t state_index(const std::vector<int>& basis, const Component& c);

}  // namespace quorvel::symmetry::testing
