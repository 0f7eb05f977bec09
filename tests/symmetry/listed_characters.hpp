// Group characters of the listed eigenvectors of a run, computed independently of the
// program's label rules: the double group is generated in SU(2) from two rotations of the
// molecule's frame, every element acts on the |J, MJ> components of a vector as the Wigner
// matrix D^J(U) (Condon-Shortley phases), and the irreducible characters that the labels name
// are built from the spin characters and one or two one-dimensional representations read off
// the 3 x 3 rotations. A degenerate set of levels spans a representation of the group whose
// character is the sum, over its members, of <v|D(U)|v>; its labels must add up to it.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::symmetry::testing {

// The eigenvector listing of an output file (all blocks, NVEC 1): basis state k has 2J
// two_j[k] and 2MJ two_mj[k]; component k of level j (0-based) is re[k + j n] (+ i im[...]
// in the complex problem, where im is not empty). Four decimals, as listed.
struct ListedVectors {
  std::int64_t n = 0;
  std::vector<int> two_j, two_mj;
  std::vector<double> re, im;
};
ListedVectors listed_vectors(const std::string& output);

// The proper rotation groups whose double groups are checked, in the frames the test runs
// use: O with its fourfold axes along x, y, z; D4 with z the fourfold axis and twofold axes
// along x and y (C2') and the diagonals (C2''); D3 with z the threefold axis and a twofold
// axis along y.
enum class RotationGroup { O, D4, D3 };

class GroupCharacters {
 public:
  explicit GroupCharacters(RotationGroup g);
  int order() const;                          // of the double group
  std::size_t class_count() const { return classes_.size(); }
  int irrep_count() const { return static_cast<int>(irreps_.size()); }
  // Character of representation Gm (Koster's numbering) on class c.
  std::complex<double> chi(int m, std::size_t c) const { return irreps_[m - 1][c]; }
  int dimension(int m) const;
  // Largest deviation from the orthogonality relations of the characters, and the sum of
  // the squared dimensions (which must be the order).
  double orthogonality_defect() const;
  int dimension_square_sum() const;

  // The character, on every class, of the span of the given levels (0-based), and how far
  // that span is from being invariant (sum over classes of |d - sum |<b|D|a>|^2|).
  struct SetCharacter {
    std::vector<std::complex<double>> chi;
    double invariance_defect = 0.0;
  };
  SetCharacter of_levels(const ListedVectors& v, const std::vector<std::int64_t>& levels) const;

  // Multiplicity of Gm in a class function.
  std::complex<double> multiplicity(int m, const std::vector<std::complex<double>>& f) const;

  // D^J of a class representative, real and imaginary parts, row-major, basis order 2MJ
  // descending (the products are written out: complex products of the standard library
  // test for infinities and are many times slower).
  struct Wigner {
    int size;
    std::vector<double> re, im;
  };
  static constexpr int kLargestTwoJ = 25;  // f7

 private:
  struct Class {
    int size;
    std::complex<double> u[2][2];  // representative, SU(2)
    std::vector<Wigner> wigner;    // by 2J = 0 .. kLargestTwoJ
  };
  std::vector<Class> classes_;
  std::vector<std::vector<std::complex<double>>> irreps_;  // [m-1][class]
};

// Checks the labels of one set of levels: each label must name a representation of the
// right parity ("+" for an even number of electrons, "-" for an odd one, in a group with
// inversion) and, weighted by 1 / dimension, the labels must add up to the character of the
// set; blank labels leave a remainder that must be a character itself. Returns "" when the
// labels agree, otherwise what disagrees.
std::string label_mismatch(const GroupCharacters& group, bool with_inversion, int nconf,
                           const ListedVectors& v, const std::vector<std::int64_t>& levels,
                           const std::vector<std::string>& labels);

}  // namespace quorvel::symmetry::testing
