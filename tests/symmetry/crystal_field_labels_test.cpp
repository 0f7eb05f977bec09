// Labels of the levels of one J multiplet in a crystal field of the group's own symmetry,
// diagonalised by the program's eigen-solver: every degenerate set must carry the labels of
// one irreducible representation (or of a complex-conjugate pair) whose dimension is the size
// of the set, and the labels of all levels together must be the decomposition of |J> that
// the group's characters give. The fields are Stevens operator equivalents O_k^q in |J, M>
// (Stevens 1952; Hutchings 1964), with z along the main axis: cubic B4 (O40 + 5 O44) +
// B6 (O60 - 21 O64); tetragonal B20, B40, B44, B60, B64; hexagonal B20, B40, B60, B66;
// trigonal B20, B40, B43, B60, B63, B66.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "algebra/lapack.hpp"
#include "io/channels.hpp"
#include "labelling_fixture.hpp"
#include "symmetry/point_groups.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry {
namespace {

// Dense real matrices of one multiplet, basis M = J, J-1, ..., -J (index 0 = M = J).
using Matrix = std::vector<std::vector<double>>;

Matrix zero(int n) { return Matrix(n, std::vector<double>(n, 0.0)); }

Matrix operator*(const Matrix& a, const Matrix& b) {
  const int n = static_cast<int>(a.size());
  Matrix c = zero(n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k)
      if (a[i][k] != 0.0)
        for (int j = 0; j < n; ++j) c[i][j] += a[i][k] * b[k][j];
  return c;
}
Matrix operator+(const Matrix& a, const Matrix& b) {
  Matrix c = a;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j) c[i][j] += b[i][j];
  return c;
}
Matrix operator*(double s, const Matrix& a) {
  Matrix c = a;
  for (auto& row : c)
    for (double& x : row) x *= s;
  return c;
}
Matrix power(const Matrix& a, int p) {
  Matrix c = zero(static_cast<int>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i) c[i][i] = 1.0;
  for (int k = 0; k < p; ++k) c = c * a;
  return c;
}

// Stevens operator equivalents of one multiplet 2J = two_j.
struct Stevens {
  Matrix one, jz, jp, jm;
  double x;
  explicit Stevens(int two_j) {
    const int n = two_j + 1;
    const double j = 0.5 * two_j;
    x = j * (j + 1);
    one = jz = jp = jm = zero(n);
    for (int i = 0; i < n; ++i) {
      const double m = j - i;
      one[i][i] = 1.0;
      jz[i][i] = m;
      // J+ |M> = sqrt(X - M(M+1)) |M+1>; |M+1> is index i-1.
      if (i > 0) jp[i - 1][i] = std::sqrt(x - m * (m + 1));
    }
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) jm[a][b] = jp[b][a];
  }
  Matrix c(double v) const { return v * one; }
  Matrix z(int p) const { return power(jz, p); }
  Matrix ladder(int q) const { return power(jp, q) + power(jm, q); }
  Matrix o20() const { return 3 * z(2) + c(-x); }
  Matrix o40() const { return 35 * z(4) + (-(30 * x - 25)) * z(2) + c(3 * x * x - 6 * x); }
  Matrix o43() const { return 0.25 * (jz * ladder(3) + ladder(3) * jz); }
  Matrix o44() const { return 0.5 * ladder(4); }
  Matrix o60() const {
    return 231 * z(6) + (-(315 * x - 735)) * z(4) + (105 * x * x - 525 * x + 294) * z(2) +
           c(-5 * x * x * x + 40 * x * x - 60 * x);
  }
  Matrix o63() const {
    const Matrix a = 11 * z(3) + (-(3 * x + 59)) * jz;
    return 0.25 * (a * ladder(3) + ladder(3) * a);
  }
  Matrix o64() const {
    const Matrix a = 11 * z(2) + c(-x - 38);
    return 0.25 * (a * ladder(4) + ladder(4) * a);
  }
  Matrix o66() const { return 0.5 * ladder(6); }
};

enum class Field { Cubic, Tetragonal, Hexagonal, Trigonal };

Matrix field(Field f, int two_j) {
  const Stevens s(two_j);
  switch (f) {
    case Field::Cubic:
      return 0.9 * (s.o40() + 5 * s.o44()) + 0.013 * (s.o60() + (-21) * s.o64());
    case Field::Tetragonal:
      return 3.1 * s.o20() + 0.7 * s.o40() + 1.3 * s.o44() + 0.011 * s.o60() + 0.023 * s.o64();
    case Field::Hexagonal:
      return 3.1 * s.o20() + 0.7 * s.o40() + 0.011 * s.o60() + 0.029 * s.o66();
    default:
      return 3.1 * s.o20() + 0.7 * s.o40() + 1.7 * s.o43() + 0.011 * s.o60() + 0.019 * s.o63() +
             0.029 * s.o66();
  }
}

struct Levels {
  std::vector<double> w;
  std::vector<double> vectors;  // n x n, column j = level j
};

Levels diagonalise(const Matrix& h) {
  const std::int64_t n = static_cast<std::int64_t>(h.size());
  Levels out;
  out.vectors.resize(n * n);
  out.w.resize(n);
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int64_t j = 0; j < n; ++j) out.vectors[i + j * n] = h[i][j];
  std::vector<double> work(2 * n * n + 6 * n + 1);
  std::vector<std::int64_t> iwork(5 * n + 3);
  algebra::DSYEVD('V', 'L', n, out.vectors.data(), n, out.w.data(), work.data(),
                  static_cast<std::int64_t>(work.size()), iwork.data(),
                  static_cast<std::int64_t>(iwork.size()));
  return out;
}

// Decomposition of |J> by the characters: representation number -> multiplicity; odd
// representations (the - ones) for half-integer J in the groups with inversion.
std::map<std::int64_t, int> expected_content(std::int64_t g, int two_j) {
  const auto& d = detail::proper_double_group(g);
  std::map<std::int64_t, int> out;
  for (int m = 0; m < d.count(); ++m) {
    const int n = detail::spin_multiplicity(d, two_j, m);
    const std::int64_t number = m + 1 + ((has_inversion(g) && two_j % 2 != 0) ? d.count() : 0);
    if (n > 0) out[number] = n;
  }
  return out;
}

struct FieldCase {
  std::int64_t group;
  Field field;
  int two_j;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "group " << c.group << " 2J " << c.two_j;
}

class CrystalFieldLabels : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CrystalFieldLabels, MatchDegeneraciesAndTheDecompositionOfJ) {
  const FieldCase& c = GetParam();
  Levels lv = diagonalise(field(c.field, c.two_j));
  const std::int64_t n = c.two_j + 1;
  std::vector<std::int64_t> j2(n, c.two_j), m2(n);
  for (std::int64_t i = 0; i < n; ++i) m2[i] = c.two_j - 2 * i;
  std::vector<std::complex<double>> vc(n * n);
  for (std::int64_t k = 0; k < n * n; ++k) vc[k] = lv.vectors[k];
  std::vector<char> labels(4 * n);
  std::vector<std::int64_t> product(kProductTableSize), flags(kFlagTableSize);
  SYMLAB(lv.vectors.data(), vc.data(), n, j2.data(), m2.data(), n, c.group, labels.data(),
         product.data(), flags.data(), lv.w.data(), 1);

  // Members of each degenerate set (energies within 1e-4), and the labels they carry.
  std::map<std::int64_t, int> counted;  // representation -> number of levels labelled by it
  for (std::int64_t first = 0; first < n;) {
    std::int64_t last = first;
    while (last + 1 < n && lv.w[last + 1] - lv.w[last] < 1e-4) ++last;
    if (last + 1 < n) {
      ASSERT_GT(lv.w[last + 1] - lv.w[last], 1e-3) << "accidental near-degeneracy";
    }
    std::vector<std::string> in_set;
    for (std::int64_t k = first; k <= last; ++k) {
      in_set.emplace_back(&labels[4 * k], 4);
      ++counted[representation_index(c.group, in_set.back())];
    }
    testing::expect_set_labels(c.group, in_set, "level " + std::to_string(first + 1));
    first = last + 1;
  }
  std::map<std::int64_t, int> expected;
  for (const auto& [m, mult] : expected_content(c.group, c.two_j))
    expected[m] = mult * testing::dimension(c.group, m);
  if (c.group == 20 && c.two_j % 2 != 0) {
    // The +-3/2 pairs of D3d count once as G5- + G6-, whichever label they carry.
    counted[11] += counted[12];
    counted.erase(12);
    expected[11] += expected[12];
    expected.erase(12);
  }
  EXPECT_EQ(counted, expected);
}

std::vector<FieldCase> field_cases() {
  std::vector<FieldCase> out;
  for (std::int64_t g : {28, 29, 30, 31, 32})
    for (int two_j : {8, 9, 12, 15, 16}) out.push_back({g, Field::Cubic, two_j});
  for (std::int64_t g : {12, 13, 14, 15})
    for (int two_j : {8, 9, 10, 12, 13, 16}) out.push_back({g, Field::Tetragonal, two_j});
  for (std::int64_t g : {24, 25, 26, 27})
    for (int two_j : {8, 11, 12, 14, 15}) out.push_back({g, Field::Hexagonal, two_j});
  // The cyclic groups and C4h, C6h, C3i in the fields of their dihedral supergroups.
  for (std::int64_t g : {9, 10, 11})
    for (int two_j : {8, 9, 10, 12, 13, 16}) out.push_back({g, Field::Tetragonal, two_j});
  for (std::int64_t g : {21, 22, 23})
    for (int two_j : {8, 11, 12, 14, 15, 18}) out.push_back({g, Field::Hexagonal, two_j});
  for (std::int64_t g : {16, 17})
    for (int two_j : {8, 9, 10, 12, 15}) out.push_back({g, Field::Trigonal, two_j});
  for (std::int64_t g : {18, 19, 20})
    for (int two_j : {8, 9, 10, 12, 15}) out.push_back({g, Field::Trigonal, two_j});
  return out;
}

INSTANTIATE_TEST_SUITE_P(OwnSymmetry, CrystalFieldLabels, ::testing::ValuesIn(field_cases()));

// One f electron (2F7/2 above 2F5/2, no state with J >= 4) in a trigonal field: every level
// is a Kramers pair, the search for a dominant state gives up, and the labelling still ends
// without a message and labels every level. C1 and Ci give every level the one
// double-valued label, C3i G6- to both members of a +-3/2 pair and G4-, G5- to the others.
TEST(OneElectronLabels, EndWithoutAStopInEveryGroup) {
  const Matrix h72 = field(Field::Trigonal, 7);
  const Matrix h52 = field(Field::Trigonal, 5);
  const std::int64_t n = 14;
  Matrix h = zero(n);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) h[i][j] = h72[i][j] + (i == j ? 2000.0 : 0.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) h[8 + i][8 + j] = h52[i][j];
  std::vector<std::int64_t> j2, m2;
  for (int two_j : {7, 5})
    for (int m = two_j; m >= -two_j; m -= 2) {
      j2.push_back(two_j);
      m2.push_back(m);
    }
  for (std::int64_t g = 1; g <= kGroupCount; ++g) {
    Levels lv = diagonalise(h);
    std::vector<std::complex<double>> vc(n * n);
    std::vector<char> labels(4 * n);
    std::vector<std::int64_t> product(kProductTableSize), flags(kFlagTableSize);
    io::open_text_capture(io::kOutput);
    EXPECT_NO_THROW(SYMLAB(lv.vectors.data(), vc.data(), n, j2.data(), m2.data(), n, g,
                           labels.data(), product.data(), flags.data(), lv.w.data(), 1))
        << "group " << g;
    EXPECT_EQ(io::captured_text(io::kOutput), "") << "group " << g;
    io::close_channel(io::kOutput);
    for (std::int64_t k = 0; k < n; ++k) {
      const std::string label(&labels[4 * k], 4);
      EXPECT_GT(representation_index(g, label), 0) << "group " << g << " level " << k + 1;
      if (has_inversion(g)) {
        EXPECT_NE(label.find('-'), std::string::npos) << "group " << g << " " << label;
      }
      if (g == 1) {
        EXPECT_EQ(label, "G2  ");
      }
      if (g == 2) {
        EXPECT_EQ(label, "G2- ");
      }
    }
    for (std::int64_t k = 0; g == 17 && k < n; k += 2) {
      const std::string pair = std::string(&labels[4 * k], 8);
      EXPECT_TRUE(pair == "G6- G6- " || pair == "G4- G5- ") << pair;
    }
  }
}

}  // namespace
}  // namespace quorvel::symmetry
