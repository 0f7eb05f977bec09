// The hand-over records built from the table reader's lists, with crystal-field heads
// chosen here: the record sequence for each kind of head, and physics that cannot be tuned:
// angular-momentum algebra of the moment records, the spin-orbit splitting of one f
// electron, the free-ion multiplets of f2, traces of the crystal-field operators and the
// per-rank sums kept for the intensities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "algebra/algebra.hpp"
#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/large_array.hpp"
#include "io/run_stop.hpp"
#include "hand_over_reader.hpp"
#include "operators/operators.hpp"
#include "tables/table_reader.hpp"
#include "tables/table_writers.hpp"

namespace io = quorvel::io;
namespace qo = quorvel::operators;
namespace qt = quorvel::tables;
using quorvel::test::HandOverFile;
using quorvel::test::packed_element;

namespace {

using Matrix = std::vector<std::vector<double>>;

// The setup phase's table reading and record writing in a fresh directory, with the output
// channel captured and the hand-over file a scratch file.
class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("quorvel-handover-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    io::open_text_capture(io::kOutput);
    io::open_binary_scratch(io::kHandOver);
    qo::reset_operators_state();
    ASSERT_TRUE(HPACK.reserve(quorvel::NPMAX) && IBAS.reserve(quorvel::NBMAX * 5) &&
                ISOL.reserve(quorvel::NCFMAX * 11) && ICFL.reserve(quorvel::NCFMAX * 11) &&
                IELL.reserve(quorvel::NELMAX * 21) && IROW.reserve(quorvel::NII) &&
                JCOL.reserve(quorvel::NII) && J2BAS.reserve(quorvel::NBMAX) &&
                M2BAS.reserve(quorvel::NBMAX));
    KQZERO.fill(true);
    AXMAT = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }
  void TearDown() override {
    io::close_all_channels();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Reads the program's own text of f^m as the table file of m electrons; false when this
  // build carries no such text.
  bool read_program_table(int m, std::int64_t prtl = 0) {
    const std::string_view text = qt::table_text(m);
    if (text.empty()) return false;
    std::ofstream("f_" + std::to_string(m) + ".out", std::ios::binary) << text;
    NCONF = m;
    qt::RDTAB(ISOL.data(), ICFL.data(), NSO, NCF, IBAS.data(), NBAS, IELL.data(), NEL, 3,
              1 - m % 2, m, J2BAS.data(), M2BAS.data(), prtl);
    return true;
  }

  void write_records(std::int64_t prtl = 0) {
    qo::SetupHead head;
    head.NCONF = NCONF;
    head.TITLE = "SYNTHETIC HEAD";
    head.CFCOEF = CFCOEF.data();
    head.CFREAL = CFREAL;
    head.KQZERO = KQZERO.data();
    head.AXMAT = AXMAT.data();
    qo::write_hand_over(head, HPACK.data(), IBAS.data(), NBAS, ISOL.data(), NSO, ICFL.data(), NCF,
                        IELL.data(), NEL, IROW.data(), JCOL.data(), prtl);
  }

  std::int64_t ibas(std::int64_t i, int c) const { return IBAS.data()[(i - 1) + (c - 1) * quorvel::NBMAX]; }

  // Dense matrix of a moment group: component 3 antisymmetric, the others symmetric.
  Matrix dense(const quorvel::test::MomentGroup& g, bool antisymmetric) const {
    Matrix m(NBAS, std::vector<double>(NBAS, 0.0));
    for (std::int64_t t = 0; t < g.NTRIP; ++t) {
      const std::int64_t i = g.rows[t] - 1, j = g.cols[t] - 1;
      m[i][j] = g.values[t];
      if (i != j) m[j][i] = antisymmetric ? -g.values[t] : g.values[t];
    }
    return m;
  }

  Matrix dense(const std::vector<double>& packed) const {
    Matrix m(NBAS, std::vector<double>(NBAS, 0.0));
    for (std::int64_t i = 1; i <= NBAS; ++i)
      for (std::int64_t j = 1; j <= NBAS; ++j) m[i - 1][j - 1] = packed_element(packed, i, j);
    return m;
  }

  io::LargeArray<double> HPACK;
  io::LargeArray<std::int64_t> IBAS, ISOL, ICFL, IELL, IROW, JCOL, J2BAS, M2BAS;
  std::int64_t NSO = 0, NCF = 0, NBAS = 0, NEL = 0, NCONF = 0;
  std::array<std::complex<double>, 16 * 30> CFCOEF{};
  std::int64_t CFREAL = 1;
  std::array<bool, 16> KQZERO{};
  std::array<double, 9> AXMAT{};

 private:
  std::filesystem::path old_, dir_;
};

#define REQUIRE_TABLE(m, ...) \
  if (!read_program_table(m, ##__VA_ARGS__)) GTEST_SKIP() << "the f" << (m) << " text is not in this build"

Matrix product(const Matrix& a, const Matrix& b) {
  const std::size_t n = a.size();
  Matrix c(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k)
      if (a[i][k] != 0.0)
        for (std::size_t j = 0; j < n; ++j) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Matrix combine(std::initializer_list<std::pair<double, const Matrix*>> terms) {
  const std::size_t n = terms.begin()->second->size();
  Matrix c(n, std::vector<double>(n, 0.0));
  for (const auto& [w, m] : terms)
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) c[i][j] += w * (*m)[i][j];
  return c;
}

// Eigenvalues of a real symmetric matrix by cyclic Jacobi rotations (Rutishauser 1966),
// ascending; an independent solver for the test.
std::vector<double> eigenvalues(Matrix a) {
  const std::size_t n = a.size();
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (std::size_t p = 0; p < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    if (off < 1e-22) break;
    for (std::size_t p = 0; p < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
      }
  }
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) w[i] = a[i][i];
  std::sort(w.begin(), w.end());
  return w;
}

// Sizes of the groups of equal eigenvalues (within tol), sorted.
std::vector<int> degeneracies(const std::vector<double>& w, double tol) {
  std::vector<int> sizes;
  for (std::size_t i = 0; i < w.size();) {
    std::size_t j = i + 1;
    while (j < w.size() && w[j] - w[i] < tol) ++j;
    sizes.push_back(static_cast<int>(j - i));
    i = j;
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// --- record sequences ---------------------------------------------------------------

struct SequenceCase {
  const char* name;
  std::vector<int> unflagged;  // components KQ with a record
  std::int64_t CFREAL;
  int records;
};

class RecordSequence : public HandOverTest, public ::testing::WithParamInterface<SequenceCase> {};

// 6 + m + m' + 24 records: m unflagged components, m' of them with q > 0 when complex.
TEST_P(RecordSequence, HoldsTheRecordsOfTheHead) {
  REQUIRE_TABLE(2);
  for (const int kq : GetParam().unflagged) KQZERO[kq - 1] = false;
  CFREAL = GetParam().CFREAL;
  CFCOEF[3] = {0.25, -0.5};
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  EXPECT_EQ(f.records, GetParam().records);
  EXPECT_EQ(f.LQN, 3);
  EXPECT_EQ(f.NCONF, 2);
  EXPECT_EQ(f.TITLE, "SYNTHETIC HEAD" + std::string(58, ' '));
  EXPECT_EQ(f.CFCOEF[3], std::complex<double>(0.25, -0.5));
  EXPECT_EQ(f.CFREAL, GetParam().CFREAL);
  for (int kq = 1; kq <= 16; ++kq) EXPECT_EQ(f.KQZERO[kq - 1], KQZERO[kq - 1] ? -1 : 0) << kq;
  EXPECT_EQ(f.NBAS, 91);
  EXPECT_EQ(f.NPACK, 91 * 92 / 2);
  EXPECT_EQ(f.AXMAT, AXMAT);
}

const std::vector<int> kAll{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The components of one ligand on the metal z axis: Q = 0 and, from the pi factors, Q = 2.
const std::vector<int> kAxial{2, 4, 5, 7, 10, 12};

INSTANTIATE_TEST_SUITE_P(
    Heads, RecordSequence,
    ::testing::Values(SequenceCase{"AllFlagged", {}, 1, 30},
                      SequenceCase{"AxialReal", kAxial, 1, 36},
                      SequenceCase{"AxialComplex", kAxial, 2, 39},
                      SequenceCase{"NoneFlaggedReal", kAll, 1, 45},
                      SequenceCase{"NoneFlaggedComplex", kAll, 2, 57},
                      // the K = 0 flag never gives a record
                      SequenceCase{"OnlyKZeroUnflagged", {1}, 2, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// --- one f electron -----------------------------------------------------------------

TEST_F(HandOverTest, F1SpinOrbitSplittingAndEmptyElectrostatics) {
  REQUIRE_TABLE(1);
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  ASSERT_EQ(f.NPACK, 105);
  for (const auto& e : f.E)
    for (const double v : e) EXPECT_EQ(v, 0.0);
  // zeta l.s: +3/2 zeta for J = 7/2 (states 1-8), -2 zeta for J = 5/2 (states 9-14).
  for (std::int64_t i = 1; i <= 14; ++i)
    for (std::int64_t j = 1; j <= i; ++j)
      EXPECT_NEAR(packed_element(f.SO, i, j), i != j ? 0.0 : i <= 8 ? 1.5 : -2.0, 1e-14) << i << ',' << j;
}

TEST_F(HandOverTest, F1MomentGroups) {
  REQUIRE_TABLE(1);
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  for (int p = 0; p < 2; ++p) {
    const auto& z = f.moments[3 * p];
    EXPECT_EQ(z.NTRIP, 20);
    EXPECT_EQ(z.NDIAG, 14);
    EXPECT_EQ(z.IFIRST, 15);
    for (std::int64_t t = 0; t < z.NDIAG; ++t) {
      EXPECT_EQ(z.rows[t], t + 1);  // diagonal triplets first, in row order
      EXPECT_EQ(z.cols[t], t + 1);
    }
    for (std::int64_t t = z.NDIAG; t < z.NTRIP; ++t) EXPECT_NE(z.rows[t], z.cols[t]);
    for (int c = 1; c <= 2; ++c) {
      EXPECT_EQ(f.moments[3 * p + c].NTRIP, 24);
      EXPECT_EQ(f.moments[3 * p + c].NDIAG, 0);
      EXPECT_EQ(f.moments[3 * p + c].IFIRST, 1);
    }
    // x and -iy: same pairs; values agree where the column state has the larger MJ.
    const auto& x = f.moments[3 * p + 1];
    const auto& y = f.moments[3 * p + 2];
    EXPECT_EQ(x.rows, y.rows);
    EXPECT_EQ(x.cols, y.cols);
    for (std::int64_t t = 0; t < x.NTRIP; ++t) {
      const bool row_larger = ibas(x.rows[t], 5) > ibas(x.cols[t], 5);
      EXPECT_EQ(y.values[t], row_larger ? -x.values[t] : x.values[t]);
    }
  }
  // |7/2, 7/2>: Lz = 3, 2Sz = 1 (g_J MJ = 8/7 x 7/2 = 4 in all).
  EXPECT_NEAR(f.moments[0].values[0], 3.0, 1e-14);
  EXPECT_NEAR(f.moments[3].values[0], 1.0, 1e-14);
}

// --- f2: angular momenta of every term -----------------------------------------------

// From the records: X^2 = Xz^2 + Xx^2 - C3^2, since the y component is i C3. L^2 = L(L+1),
// S^2 = S(S+1) on every state (2S records: a factor 1/4), J^2 = J(J+1) and Jz = MJ.
TEST_F(HandOverTest, F2AngularMomentumSquares) {
  REQUIRE_TABLE(2);
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  const Matrix Lz = dense(f.moments[0], false), Lx = dense(f.moments[1], false),
               Ly = dense(f.moments[2], true);
  const Matrix Sz = dense(f.moments[3], false), Sx = dense(f.moments[4], false),
               Sy = dense(f.moments[5], true);
  const Matrix Jz = combine({{1, &Lz}, {0.5, &Sz}}), Jx = combine({{1, &Lx}, {0.5, &Sx}}),
               Jy = combine({{1, &Ly}, {0.5, &Sy}});
  const auto square = [](const Matrix& z, const Matrix& x, const Matrix& c3, double w) {
    const Matrix zz = product(z, z), xx = product(x, x), yy = product(c3, c3);
    return combine({{w, &zz}, {w, &xx}, {-w, &yy}});
  };
  const Matrix L2 = square(Lz, Lx, Ly, 1.0), S2 = square(Sz, Sx, Sy, 0.25), J2 = square(Jz, Jx, Jy, 1.0);
  for (std::int64_t i = 1; i <= NBAS; ++i)
    for (std::int64_t j = 1; j <= NBAS; ++j) {
      const bool d = i == j;
      const double L = 0.5 * ibas(i, 2), S = 0.5 * ibas(i, 3), J = 0.5 * ibas(i, 4);
      EXPECT_NEAR(L2[i - 1][j - 1], d ? L * (L + 1) : 0.0, 1e-12) << i << ',' << j;
      EXPECT_NEAR(S2[i - 1][j - 1], d ? S * (S + 1) : 0.0, 1e-12) << i << ',' << j;
      EXPECT_NEAR(J2[i - 1][j - 1], d ? J * (J + 1) : 0.0, 1e-12) << i << ',' << j;
      EXPECT_NEAR(Jz[i - 1][j - 1], d ? 0.5 * ibas(i, 5) : 0.0, 1e-12) << i << ',' << j;
    }
}

// --- f2: electrostatic records and the free ion ------------------------------------

// The coefficients of E1 and E3 in the f2 electrostatic lines (+E0+33E3 for 3P, +E0+2E1+286E2
// -11E3 for 1D, ...), on every state of the term.
TEST_F(HandOverTest, F2ElectrostaticRecordsAreDiagonalTermValues) {
  REQUIRE_TABLE(2);
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  struct Term {
    std::int64_t l2, s2;
    double e1, e2, e3;
  };
  const std::vector<Term> terms{{2, 2, 0, 0, 33},   {6, 2, 0, 0, 0},     {10, 2, 0, 0, -9},
                                {0, 0, 9, 0, 0},    {4, 0, 2, 286, -11}, {8, 0, 2, -260, -4},
                                {12, 0, 2, 70, 7}};
  for (std::int64_t i = 1; i <= NBAS; ++i) {
    const auto t = std::find_if(terms.begin(), terms.end(), [&](const Term& t) {
      return t.l2 == ibas(i, 2) && t.s2 == ibas(i, 3);
    });
    ASSERT_NE(t, terms.end());
    EXPECT_EQ(packed_element(f.E[0], i, i), t->e1) << i;
    EXPECT_EQ(packed_element(f.E[1], i, i), t->e2) << i;
    EXPECT_EQ(packed_element(f.E[2], i, i), t->e3) << i;
    for (std::int64_t j = 1; j < i; ++j)
      for (const auto& e : f.E) EXPECT_EQ(packed_element(e, i, j), 0.0);
  }
}

// Free-ion Hamiltonian E1 E1 + E2 E2 + E3 E3 + ZETA SO from the records: with ZETA the
// levels are the J multiplets of 3P, 3F, 3H, 1S, 1D, 1G, 1I, each 2J + 1 fold; without it the
// term energies of the electrostatic section, each (2L + 1)(2S + 1) fold.
TEST_F(HandOverTest, F2FreeIonMultiplets) {
  REQUIRE_TABLE(2);
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  const double E1 = 4800, E2 = 23, E3 = 470;
  const Matrix e1 = dense(f.E[0]), e2 = dense(f.E[1]), e3 = dense(f.E[2]), so = dense(f.SO);
  const std::vector<double> w = eigenvalues(combine({{E1, &e1}, {E2, &e2}, {E3, &e3}, {750, &so}}));
  // J = 0, 1, 2 (3P); 2, 3, 4 (3F); 4, 5, 6 (3H); 0 (1S); 2 (1D); 4 (1G); 6 (1I).
  EXPECT_EQ(degeneracies(w, 1e-6), (std::vector<int>{1, 1, 3, 5, 5, 5, 7, 9, 9, 9, 11, 13, 13}));
  const std::vector<double> w0 = eigenvalues(combine({{E1, &e1}, {E2, &e2}, {E3, &e3}}));
  std::vector<double> expected;
  for (std::int64_t r = 1; r <= NEL; ++r) {
    const auto at = [&](int c, int k) { return IELL.data()[(r - 1) + (c - 1) * 500 + (k - 1) * 3500]; };
    double e = 0;
    const double p[3] = {E1, E2, E3};
    for (int k = 1; k <= 3; ++k) e += p[k - 1] * at(5, k) / at(6, k) * std::sqrt(at(7, k));
    const std::int64_t states = (at(3, 1) + 1) * (at(4, 1) + 1);
    expected.insert(expected.end(), states, e);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), w0.size());
  for (std::size_t i = 0; i < w0.size(); ++i) EXPECT_NEAR(w0[i], expected[i], 1e-8) << i;
}

// --- crystal field ----------------------------------------------------------------

// A rank-k tensor has zero trace over the whole configuration: the q = 0 records of f2 sum
// to zero on their diagonals; q > 0 records have no diagonal.
TEST_F(HandOverTest, F2CrystalFieldRecordsAreTraceless) {
  REQUIRE_TABLE(2);
  KQZERO.fill(false);
  CFREAL = 2;
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  for (const auto& r : f.CF) {
    double trace = 0, norm = 0;
    for (std::int64_t i = 1; i <= NBAS; ++i) trace += packed_element(r.values, i, i);
    for (const double v : r.values) norm += v * v;
    EXPECT_GT(norm, 0.1) << r.KQ;
    EXPECT_NEAR(trace, 0.0, 1e-12) << r.KQ;
    if (r.q > 0) {
      for (std::int64_t i = 1; i <= NBAS; ++i) EXPECT_EQ(packed_element(r.values, i, i), 0.0);
    }
  }
}

// One f electron by an independent route: in the uncoupled basis |ml ms>,
// <l ml| Y(k,q) |l ml'> = (-1)^ml sqrt((2l+1)^2 (2k+1) / 4pi) (l k l / 0 0 0)(l k l / -ml q ml')
// (with 12.56636 for 4 pi, as the program uses), and |J MJ> = sum <l ml s ms|J MJ> |ml ms>.
// The real record of (k, q) is <j| Y(k,q) + (-1)^q Y(k,-q) |i> for row i and column j, the
// imaginary one <j| -Y(k,q) + (-1)^q Y(k,-q) |i>.
TEST_F(HandOverTest, F1CrystalFieldAgainstUncoupledBasis) {
  REQUIRE_TABLE(1);
  KQZERO.fill(false);
  CFREAL = 2;
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  namespace qa = quorvel::algebra;
  const double l = 3, s = 0.5;
  // <l ml s ms | J M> = (-1)^(l - s + M) sqrt(2J + 1) (l s J / ml ms -M)
  const auto cg = [&](double ml, double ms, double J, double M) {
    const double sign = std::fmod(std::fabs(l - s + M), 2.0) < 0.5 ? 1.0 : -1.0;
    return sign * std::sqrt(2 * J + 1) * qa::THREEJ(l, s, J, ml, ms, -M);
  };
  const auto y = [&](double k, double q, double ml, double mlp) {
    const double sign = std::fmod(std::fabs(ml), 2.0) < 0.5 ? 1.0 : -1.0;
    return sign * std::sqrt((2 * l + 1) * (2 * l + 1) * (2 * k + 1) / 12.56636) *
           qa::THREEJ(l, k, l, 0, 0, 0) * qa::THREEJ(l, k, l, -ml, q, mlp);
  };
  // <bra| Y(k,q) |ket> between basis states.
  const auto element = [&](std::int64_t bra, std::int64_t ket, double k, double q) {
    const double Jb = 0.5 * ibas(bra, 4), Mb = 0.5 * ibas(bra, 5);
    const double Jk = 0.5 * ibas(ket, 4), Mk = 0.5 * ibas(ket, 5);
    double sum = 0;
    for (double ms = -0.5; ms <= 0.5; ms += 1)
      for (double ml = -l; ml <= l; ml += 1)
        for (double mlp = -l; mlp <= l; mlp += 1)
          sum += cg(ml, ms, Jb, Mb) * cg(mlp, ms, Jk, Mk) * y(k, q, ml, mlp);
    return sum;
  };
  ASSERT_EQ(f.CF.size(), 27u);
  for (const auto& r : f.CF) {
    int nonzero = 0;
    const double sq = r.q % 2 == 0 ? 1.0 : -1.0;
    for (std::int64_t i = 1; i <= NBAS; ++i)
      for (std::int64_t j = 1; j <= i; ++j) {
        const double plus = element(j, i, r.K, r.q);
        const double minus = r.q > 0 ? sq * element(j, i, r.K, -r.q) : 0.0;
        const double expected = r.imaginary ? minus - plus : plus + minus;
        if (std::fabs(expected) > 1e-3) ++nonzero;
        EXPECT_NEAR(packed_element(r.values, i, j), expected, 1e-12)
            << "K " << r.K << " q " << r.q << (r.imaginary ? " imaginary" : " real") << " (" << i << ',' << j << ')';
      }
    EXPECT_GT(nonzero, 0) << "K " << r.K << " q " << r.q;
  }
}

// UP2, UP4, UP6 are the sums of the real records of their rank; the positions of flagged
// components and everything of the imaginary records stay out.
TEST_F(HandOverTest, F2CrystalFieldSumsPerRank) {
  REQUIRE_TABLE(2);
  KQZERO.fill(false);
  KQZERO[3 - 1] = true;   // (2,1)
  KQZERO[9 - 1] = true;   // (4,4)
  KQZERO[15 - 1] = true;  // (6,5)
  CFREAL = 2;
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  const double* up[3] = {qo::UP2(), qo::UP4(), qo::UP6()};
  std::vector<std::vector<double>> sums(3, std::vector<double>(f.NPACK, 0.0));
  for (const auto& r : f.CF)
    if (!r.imaginary)
      for (std::int64_t p = 0; p < f.NPACK; ++p) sums[r.K / 2 - 1][p] += r.values[p];
  for (int k = 0; k < 3; ++k)
    for (std::int64_t p = 0; p < f.NPACK; ++p) EXPECT_EQ(up[k][p], sums[k][p]) << 2 * k + 2 << ' ' << p;
  // Flagged: MJ differences of 1 in UP2, 4 in UP4, 5 in UP6 hold nothing.
  const int flagged_q[3] = {1, 4, 5};
  int nonzero = 0;
  for (int k = 0; k < 3; ++k)
    for (std::int64_t i = 1; i <= NBAS; ++i)
      for (std::int64_t j = 1; j <= i; ++j) {
        const double v = up[k][i * (i - 1) / 2 + j - 1];
        if (std::abs(ibas(i, 5) - ibas(j, 5)) == 2 * flagged_q[k]) {
          EXPECT_EQ(v, 0.0);
        }
        if (v != 0.0) ++nonzero;
      }
  EXPECT_GT(nonzero, 100);
  // Beyond NPACK nothing is written.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(up[k][f.NPACK], 0.0);
}

// The imaginary record is the real one with the part of the column state's larger MJ negated.
TEST_F(HandOverTest, ImaginaryRecordNegatesThePlusQPart) {
  REQUIRE_TABLE(2);
  KQZERO[4 - 1] = false;  // (2,2)
  CFREAL = 2;
  write_records();
  const HandOverFile f = quorvel::test::read_hand_over();
  ASSERT_EQ(f.CF.size(), 2u);
  ASSERT_FALSE(f.CF[0].imaginary);
  ASSERT_TRUE(f.CF[1].imaginary);
  int plus = 0, minus = 0;
  for (std::int64_t i = 1; i <= NBAS; ++i)
    for (std::int64_t j = 1; j <= i; ++j) {
      const double re = packed_element(f.CF[0].values, i, j), im = packed_element(f.CF[1].values, i, j);
      const std::int64_t dm2 = ibas(j, 5) - ibas(i, 5);
      if (dm2 != 4 && dm2 != -4) {
        EXPECT_EQ(re, 0.0);
      }
      EXPECT_EQ(im, dm2 > 0 ? -re : re);
      if (re != 0.0) ++(dm2 > 0 ? plus : minus);
    }
  EXPECT_GT(plus, 0);
  EXPECT_GT(minus, 0);
}

// --- moment capacity ---------------------------------------------------------------

TEST_F(HandOverTest, MomentCapacityStopsAfterTheHeadRecord) {
  REQUIRE_TABLE(1);
  io::rewind_channel(io::kHandOver);
  try {
    qo::ANGMOM(HPACK.data(), quorvel::NPMAX, IBAS.data(), quorvel::NBMAX, NBAS, IROW.data(), 19,
               JCOL.data(), 12345);
    FAIL() << "no stop";
  } catch (const io::RunStop& s) {
    EXPECT_EQ(s.word(), "NDD2");
  }
  EXPECT_EQ(io::captured_text(io::kOutput), "  NII=  19  NJJ=**** LESS THAN NDD2=  20\n");
  // Only the head record of (L, z) is on the file.
  io::rewind_channel(io::kHandOver);
  {
    io::BinaryRecordReader r(io::kHandOver);
    EXPECT_EQ(r.get_int(), 14);
    EXPECT_EQ(r.get_int(), 15);
    EXPECT_EQ(r.get_int(), 20);
  }
  EXPECT_THROW(io::BinaryRecordReader extra(io::kHandOver), io::FileLayerError);
  // Nothing was stored beyond the capacity.
  EXPECT_EQ(IROW.data()[19], 0);
}

// --- listings ----------------------------------------------------------------------

std::string fields(std::initializer_list<std::int64_t> v) {
  std::string s;
  for (const std::int64_t x : v) {
    const std::string t = std::to_string(x);
    s += std::string(10 - t.size(), ' ') + t;
  }
  return s + "\n";
}

// Print level 2 on f1: the three electrostatic listings, the spin-orbit and the
// crystal-field listing, each with the rows of its list.
TEST_F(HandOverTest, F1ReducedElementListings) {
  REQUIRE_TABLE(1);
  write_records(2);
  std::string expected;
  for (int k = 1; k <= 3; ++k)
    expected += "\nREDUCED MATRIX ELEMENTS FED IN AS DATA (E" + std::to_string(k) +
                ")\n\n\n R. M. E. = (A/B)*SQRT(C) \n\n"
                " SENIORITY (1) SENIORITY (2) 2L        2S        A         B        C \n" +
                fields({1, 1, 6, 1, 0, 1, 1});
  expected += "\n REDUCED MATRIX ELEMENTS FED IN AS DATA (SPIN-ORBIT)  \n\n\n R. M. E. = A*SQRT(B/C) \n\n\n"
              " SENIORITY (1)     2L (1)    2S(1) SENIORITY (2) 2L (2)    2S (2)    A         B        C \n" +
              fields({1, 6, 1, 1, 6, 1, 1, 3, 2});
  expected += "\n REDUCED MATRIX ELEMENTS FED IN AS DATA (CRYSTAL-FIELD) \n\n\n R. M. E. = A*SQRT(B/C) \n\n\n"
              " SENIORITY (1)     2L (1)   2S (1) SENIORITY (2) 2L (2)    2S(2)    K         A        B         C \n";
  for (int k = 2; k <= 6; k += 2) expected += fields({1, 6, 1, 1, 6, 1, k, 1, 1, 1});
  EXPECT_EQ(io::captured_text(io::kOutput), expected);
}

TEST_F(HandOverTest, NothingListedBelowPrintLevelTwo) {
  REQUIRE_TABLE(2, 1);
  write_records(1);
  EXPECT_EQ(io::captured_text(io::kOutput), "");
}

}  // namespace
