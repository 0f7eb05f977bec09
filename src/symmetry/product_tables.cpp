// The product tables of the 32 double groups, computed from the characters: the
// representations contained in Gi x Gk (the row together with its complex-conjugate
// partner, so that a row stands for a whole degenerate level), and the flagged
// representations of every group.
#include <algorithm>
#include <cmath>
#include <vector>

#include "symmetry/point_groups.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

using namespace detail;

// Multiplicity of Gm in Gi x Gk: (1/h) sum over classes of size chi_i chi_k conj(chi_m).
int multiplicity(const DoubleGroup& d, int i, int k, int m) {
  std::complex<double> sum = 0;
  for (std::size_t c = 0; c < d.class_size.size(); ++c)
    sum += static_cast<double>(d.class_size[c]) * d.chars[i][c] * d.chars[k][c] *
           std::conj(d.chars[m][c]);
  return static_cast<int>(std::lround(sum.real() / d.order()));
}

// Zero-based index of the complex conjugate of representation i.
int conjugate_of(const DoubleGroup& d, int i) {
  for (int m = 0; m < d.count(); ++m) {
    bool same = true;
    for (std::size_t c = 0; c < d.class_size.size(); ++c)
      same = same && std::abs(d.chars[m][c] - std::conj(d.chars[i][c])) < 1e-9;
    if (same) return m;
  }
  return i;
}

// Representations (zero-based, ascending, each once) contained in Gi x Gk.
std::vector<int> product(const DoubleGroup& d, int i, int k) {
  std::vector<int> out;
  for (int m = 0; m < d.count(); ++m)
    if (multiplicity(d, i, k, m) > 0) out.push_back(m);
  return out;
}

// Slots of one cell of the proper group, numbers 1-based: a real row lists its product; a
// complex row lists first the product of Gi, then that of its partner, each part one slot
// wide for a one-dimensional row and three for a two-dimensional one (T).
std::vector<int> proper_cell(const DoubleGroup& d, int i, int k) {
  std::vector<int> slots;
  const int partner = conjugate_of(d, i);
  if (partner == i) {
    for (int m : product(d, i, k)) slots.push_back(m + 1);
    return slots;
  }
  const std::size_t width = std::lround(d.chars[i][0].real()) == 1 ? 1 : 3;
  for (int row : {i, partner}) {
    std::vector<int> part = product(d, row, k);
    part.resize(width, -1);
    for (int m : part) slots.push_back(m + 1);
  }
  return slots;
}

// Flagged representations (1-based) of the proper group: those contained in a symmetric
// second-rank tensor, character chi_0 + chi_2 of the rotation (the tensor is even under the
// inversion, so an improper element has the character of its rotation part).
std::vector<int> tensor_representations(const DoubleGroup& d) {
  std::vector<int> out;
  for (int m = 0; m < d.count(); ++m)
    if (spin_multiplicity(d, 0, m) + spin_multiplicity(d, 4, m) > 0) out.push_back(m + 1);
  return out;
}

// The flagged numbers of group g: the tensor set, except in S4 (G2, G3, G4) and Oh
// (G1+, G2+, G3+, G5+), whose sets are fixed by the program's convention.
std::vector<int> flagged_representations(std::int64_t g) {
  if (g == kS4) return {2, 3, 4};
  if (g == kOh) return {1, 2, 3, 5};
  return tensor_representations(proper_double_group(g));
}

void fill_group(std::int64_t g, std::int64_t* IPRDTB, std::int64_t* IPRDSG) {
  const DoubleGroup& d = proper_double_group(g);
  const int n = d.count();
  const int parities = has_inversion(g) ? 2 : 1;
  for (int pi = 0; pi < parities; ++pi)
    for (int pk = 0; pk < parities; ++pk)
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
          // Parities multiply: + x + and - x - give +, mixed give -.
          const int shift = ((pi + pk) % 2) * n;
          const std::vector<int> slots = proper_cell(d, i, k);
          for (std::size_t l = 0; l < slots.size(); ++l)
            IPRDTB[product_cell_offset(g, i + 1 + pi * n, k + 1 + pk * n, l + 1)] =
                slots[l] == 0 ? 0 : slots[l] + shift;
        }
  for (int v : flagged_representations(g)) IPRDSG[flag_offset(g, v + 1)] = -1;
}

}  // namespace

void fill_product_tables(std::int64_t* IPRDTB, std::int64_t* IPRDSG) {
  std::fill(IPRDTB, IPRDTB + kProductTableSize, 0);
  std::fill(IPRDSG, IPRDSG + kFlagTableSize, 0);
  for (std::int64_t g = 1; g <= kGroupCount; ++g) fill_group(g, IPRDTB, IPRDSG);
}

}  // namespace quorvel::symmetry
