// The |S L J MJ> pipeline (table file, operator matrices, B(K,Q), assembly, solver) against
// the same Hamiltonian built directly in the Slater determinants of f^N, without the tables:
// Coulomb repulsion from Slater integrals F^k, spin-orbit coupling ZETA l.s, and the
// one-electron angular-overlap matrix of the ligands in the m_l basis, less its trace/7
// (the K = 0 part, which shifts every level alike). For f2 and f3 in a ligand field of no
// symmetry the energies above the lowest level must agree to 1e-6 cm-1.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <complex>
#include <filesystem>

#include "algebra/lapack.hpp"
#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/large_array.hpp"
#include "io/run_stop.hpp"
#include "operators/operators.hpp"
#include "run/run.hpp"
#include "run/run_harness.hpp"
#include "setup/setup.hpp"
#include "tables/table_writers.hpp"

namespace quorvel::run::testing {
namespace {

using cd = std::complex<double>;

// ---- the program's side: setup phase and run phase in this process --------------------

struct Pipeline {
  std::vector<double> W;     // energies above the ground state, ascending
  std::vector<double> AOMF;  // angular factors as the geometry left them, 7 x 3 x 20
  std::string output;
};

Pipeline run_pipeline(int nconf, const std::string& setup, const std::string& run) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "quorvel-det-XXXXXX").string();
  const fs::path dir(mkdtemp(tmpl.data()));
  fs::current_path(dir);
  Pipeline p;
  io::close_all_channels();
  setup::reset_setup_state();
  operators::reset_operators_state();
  reset_run_state();
  io::open_text_memory(io::kSetup, setup);
  io::open_text_memory(io::kRun, run);
  io::open_text_capture(io::kOutput);
  io::open_binary_scratch(io::kHandOver);
  io::open_binary_scratch(io::kMagnetic);
  for (int u = 7; u <= 10; ++u) io::open_text_scratch(u);
  io::open_text_output(io::kTableFirst - 1 + nconf, "f_" + std::to_string(nconf) + ".out");
  nconf == 2 ? tables::WRTF2() : tables::WRTF3();
  io::close_channel(io::kTableFirst - 1 + nconf);

  Storage& a = storage();
  std::fill(a.AOMF.data(), a.AOMF.data() + 7 * 3 * NLIGMAX, 0.0);
  std::fill(a.LTYP.data(), a.LTYP.data() + NLIGMAX, 0);
  std::int64_t PRTL = 0;
  try {
    operators::RDSET(a.HPACK.data(), a.IBAS.data(), a.ISOL.data(), a.ICFL.data(), a.IROW.data(),
                     a.JCOL.data(), a.IELL.data(), a.J2BAS.data(), a.M2BAS.data(), PRTL,
                     a.AOMF.data(), a.LTYP.data());
    p.AOMF.assign(a.AOMF.data(), a.AOMF.data() + 7 * 3 * 20);
    MPROG(a.HR.data(), a.HI.data(), a.VR.data(), a.VI.data(), a.HPACK.data(), a.VR2.data(),
          a.W.data(), a.VC.data(), a.WKLA.data(), a.WKMU1.data(), a.WKMU2.data(),
          a.WKXTL.data(), a.IROW.data(), a.JCOL.data(), a.J2BAS.data(), a.M2BAS.data(), PRTL,
          a.AOMF.data(), a.LTYP.data());
    std::int64_t nbas = 1;
    for (int k = 0; k < nconf; ++k) nbas = nbas * (14 - k) / (k + 1);
    p.W.assign(a.W.data(), a.W.data() + nbas);
  } catch (const io::RunStop&) {
  } catch (const io::FileLayerError& e) {
    p.output = e.what();
  }
  p.output += io::captured_text(io::kOutput);
  io::close_all_channels();
  fs::current_path(home);
  fs::remove_all(dir);
  return p;
}

// ---- the reference: f^N in Slater determinants ----------------------------------------

constexpr int kL = 3;

double fact(int n) { return std::tgamma(n + 1.0); }

// Wigner 3j symbol (j1 j2 j3; m1 m2 m3) for integer arguments (Racah's formula).
double three_j(int j1, int j2, int j3, int m1, int m2, int m3) {
  if (m1 + m2 + m3 != 0 || j3 < std::abs(j1 - j2) || j3 > j1 + j2) return 0.0;
  if (std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m3) > j3) return 0.0;
  const double delta = std::sqrt(fact(j1 + j2 - j3) * fact(j1 - j2 + j3) * fact(-j1 + j2 + j3) /
                                 fact(j1 + j2 + j3 + 1));
  const double pre = std::sqrt(fact(j1 + m1) * fact(j1 - m1) * fact(j2 + m2) * fact(j2 - m2) *
                               fact(j3 + m3) * fact(j3 - m3));
  double sum = 0.0;
  for (int t = 0; t <= j1 + j2 + j3; ++t) {
    const int d[5] = {j3 - j2 + t + m1, j3 - j1 + t - m2, j1 + j2 - j3 - t, j1 - t - m1, j2 - t + m2};
    if (std::any_of(std::begin(d), std::end(d), [](int x) { return x < 0; })) continue;
    double den = fact(t);
    for (int x : d) den *= fact(x);
    sum += (t % 2 == 0 ? 1.0 : -1.0) / den;
  }
  return ((j1 - j2 - m3) % 2 == 0 ? 1.0 : -1.0) * delta * pre * sum;
}

// c^k(l m, l m') = (-1)^m (2l+1) (l k l; 0 0 0) (l k l; -m m-m' m') (Condon and Shortley).
double ck(int k, int m, int mp) {
  return (m % 2 == 0 ? 1.0 : -1.0) * (2 * kL + 1) * three_j(kL, k, kL, 0, 0, 0) *
         three_j(kL, k, kL, -m, m - mp, mp);
}

// Spin orbital o: m_l = o/2 - 3, spin up for even o.
int ml_of(int o) { return o / 2 - kL; }
int spin_of(int o) { return o % 2 == 0 ? 1 : -1; }  // 2 m_s

// a_o on a determinant (bit mask, orbitals in increasing order): sign and new mask, or 0.
int annihilate(std::uint32_t& det, int o) {
  if (!(det & (1u << o))) return 0;
  det &= ~(1u << o);
  return std::popcount(det & ((1u << o) - 1)) % 2 == 0 ? 1 : -1;
}
int create(std::uint32_t& det, int o) {
  if (det & (1u << o)) return 0;
  const int sign = std::popcount(det & ((1u << o) - 1)) % 2 == 0 ? 1 : -1;
  det |= 1u << o;
  return sign;
}

// The operator product a+(create...) a(annihilate...) on a determinant, the annihilators
// applied first, in their order: the sign, or 0 when the product gives nothing.
int apply(std::uint32_t& det, std::initializer_list<int> annihilators,
          std::initializer_list<int> creators) {
  int sign = 1;
  for (int o : annihilators)
    if ((sign *= annihilate(det, o)) == 0) return 0;
  for (int o : creators)
    if ((sign *= create(det, o)) == 0) return 0;
  return sign;
}

struct Reference {
  std::vector<std::uint32_t> dets;
  std::vector<cd> H;  // column-major
};

// h: 14 x 14 one-electron operator (row-major, spin orbitals); Fk: F^2, F^4, F^6.
Reference determinant_hamiltonian(int n, const std::vector<cd>& h, const double Fk[3]) {
  Reference r;
  for (std::uint32_t d = 0; d < (1u << 14); ++d)
    if (std::popcount(d) == n) r.dets.push_back(d);
  const std::size_t N = r.dets.size();
  std::vector<int> index(1u << 14, -1);
  for (std::size_t i = 0; i < N; ++i) index[r.dets[i]] = static_cast<int>(i);
  r.H.assign(N * N, 0.0);
  // <pq|g|rs> = delta(spins) delta(m_p + m_q, m_r + m_s) sum_k F^k c^k(m_p, m_r) c^k(m_s, m_q).
  auto g = [&](int p, int q, int rr, int s) {
    if (spin_of(p) != spin_of(rr) || spin_of(q) != spin_of(s)) return 0.0;
    if (ml_of(p) + ml_of(q) != ml_of(rr) + ml_of(s)) return 0.0;
    double v = 0.0;
    for (int k = 1; k <= 3; ++k)
      v += Fk[k - 1] * ck(2 * k, ml_of(p), ml_of(rr)) * ck(2 * k, ml_of(s), ml_of(q));
    return v;
  };
  for (std::size_t j = 0; j < N; ++j) {
    for (int p = 0; p < 14; ++p)
      for (int q = 0; q < 14; ++q) {
        const cd hpq = h[static_cast<std::size_t>(p * 14 + q)];
        if (hpq == 0.0) continue;
        std::uint32_t d = r.dets[j];
        const int sign = apply(d, {q}, {p});
        if (sign != 0) r.H[static_cast<std::size_t>(index[d]) + j * N] += static_cast<double>(sign) * hpq;
      }
    for (int p = 0; p < 14; ++p)
      for (int q = 0; q < 14; ++q)
        for (int rr = 0; rr < 14; ++rr)
          for (int s = 0; s < 14; ++s) {
            const double v = g(p, q, rr, s);
            if (v == 0.0) continue;
            std::uint32_t d = r.dets[j];
            const int sign = apply(d, {rr, s}, {q, p});
            if (sign == 0) continue;
            r.H[static_cast<std::size_t>(index[d]) + j * N] += 0.5 * sign * v;
          }
  }
  return r;
}

// Real f orbitals 1..7 in terms of Y(3,m) (Condon-Shortley phases): z(5z^2-3r^2)/2 ~ Y0,
// x(5z^2-r^2) ~ (Y-1 - Y1)/sqrt2, y(5z^2-r^2) ~ i(Y-1 + Y1)/sqrt2, z(x^2-y^2) ~
// (Y2 + Y-2)/sqrt2, xyz ~ -i(Y2 - Y-2)/sqrt2, x(x^2-3y^2) ~ (Y-3 - Y3)/sqrt2,
// y(3x^2-y^2) ~ i(Y-3 + Y3)/sqrt2, with the normalisations of the orbitals' polynomials.
// U[k][m+3]: coefficient of Y(3,m) in orbital k+1.
std::array<std::array<cd, 7>, 7> real_to_complex() {
  const double s = 1.0 / std::sqrt(2.0);
  const cd i(0.0, 1.0);
  std::array<std::array<cd, 7>, 7> U{};
  U[0][3] = 1.0;
  U[1][2] = s, U[1][4] = -s;
  U[2][2] = i * s, U[2][4] = i * s;
  U[3][5] = s, U[3][1] = s;
  U[4][5] = -i * s, U[4][1] = i * s;
  U[5][0] = s, U[5][6] = -s;
  U[6][0] = i * s, U[6][6] = i * s;
  return U;
}

struct Ligand {
  int type;
};

// One-electron operator on the 14 spin orbitals: ZETA l.s plus the ligand field
// V(m, m') = sum over ligands and bond kinds of e * f(k) f(k') <m|k><k'|m'>, less trace/7.
std::vector<cd> one_electron(double zeta, const std::vector<double>& AOMF,
                             const std::vector<Ligand>& ligands, const double e[][3]) {
  const auto U = real_to_complex();
  double Vr[7][7] = {};
  for (std::size_t L = 0; L < ligands.size(); ++L)
    for (int b = 0; b < 3; ++b)
      for (int k = 0; k < 7; ++k)
        for (int kp = 0; kp < 7; ++kp)
          Vr[k][kp] += e[ligands[L].type - 1][b] * AOMF[static_cast<std::size_t>(k + 7 * b + 21 * L)] *
                       AOMF[static_cast<std::size_t>(kp + 7 * b + 21 * L)];
  cd Vm[7][7] = {};
  for (int m = 0; m < 7; ++m)
    for (int mp = 0; mp < 7; ++mp)
      for (int k = 0; k < 7; ++k)
        for (int kp = 0; kp < 7; ++kp) Vm[m][mp] += std::conj(U[k][m]) * Vr[k][kp] * U[kp][mp];
  cd trace = 0.0;
  for (int m = 0; m < 7; ++m) trace += Vm[m][m];
  for (int m = 0; m < 7; ++m) Vm[m][m] -= trace / 7.0;
  std::vector<cd> h(14 * 14, 0.0);
  for (int p = 0; p < 14; ++p)
    for (int q = 0; q < 14; ++q) {
      const int mp = ml_of(p), mq = ml_of(q), sp = spin_of(p), sq = spin_of(q);
      cd v = sp == sq ? Vm[mp + 3][mq + 3] : 0.0;
      // l.s = lz sz + (l+ s- + l- s+)/2
      if (sp == sq && mp == mq) v += zeta * mp * 0.5 * sp;
      if (mp == mq + 1 && sp == -1 && sq == 1)
        v += zeta * 0.5 * std::sqrt(kL * (kL + 1.0) - mq * (mq + 1.0));
      if (mp == mq - 1 && sp == 1 && sq == -1)
        v += zeta * 0.5 * std::sqrt(kL * (kL + 1.0) - mq * (mq - 1.0));
      h[static_cast<std::size_t>(p * 14 + q)] = v;
    }
  return h;
}

std::vector<double> eigenvalues(std::vector<cd> H, std::int64_t N) {
  std::vector<double> w(static_cast<std::size_t>(N));
  std::vector<cd> work(static_cast<std::size_t>(N * N + 2 * N));
  std::vector<double> rwork(static_cast<std::size_t>(2 * N * N + 5 * N + 1));
  std::vector<std::int64_t> iwork(static_cast<std::size_t>(5 * N + 3));
  algebra::ZHEEVD('N', 'L', N, H.data(), N, w.data(), work.data(), static_cast<std::int64_t>(work.size()),
                  rwork.data(), static_cast<std::int64_t>(rwork.size()), iwork.data(),
                  static_cast<std::int64_t>(iwork.size()));
  return w;
}

// A metal with four ligands of two types at general positions (no symmetry element).
const char* kSetupHead = "TITLE FOUR LIGANDS WITHOUT SYMMETRY\nCONF ";
const char* kSetupBody =
    "\nCELL 10.0 10.0 10.0 90.0 90.0 90.0\n"
    "MULT 1\n"
    "PR     0.000  0.000  0.000\n"
    "O1     0.021  0.033  0.241\n"
    "O2     0.232 -0.051  0.043\n"
    "N3    -0.071  0.213 -0.062\n"
    "CL4   -0.151 -0.122 -0.143\n"
    "XREF 2 1 3\n"
    "LGND 1 1 2 1 3\n"
    "LGND 2 1 3 1 4\n"
    "LGND 3 2 4 1 2\n"
    "LGND 4 2 5 1 3\n"
    "END\n";

class DeterminantReference : public ::testing::TestWithParam<int> {};

TEST_P(DeterminantReference, LevelsAgree) {
  const int nconf = GetParam();
  const double E1 = 4548.0, E2 = 21.9, E3 = 466.0, zeta = 741.0;
  const double e[2][3] = {{400.0, 80.0, 60.0}, {600.0, 100.0, 40.0}};
  const std::string run = "SCSZ 4548.0 21.9 466.0 741.0\nESIG 400. 600.\nEPIX 80. 100.\n"
                          "EPIY 60. 40.\nNVEC 0\n";
  const Pipeline p = run_pipeline(nconf, kSetupHead + std::to_string(nconf) + kSetupBody, run);
  ASSERT_FALSE(p.W.empty()) << p.output;
  // The parameters chosen give crystal-field parameters that are zero or of at least a few
  // cm-1, so the 0.75 cm-1 cut changes nothing.
  // F2, F4, F6 from E1, E2, E3 (inverse of E1 = (70F2+231F4+2002F6)/9, E2 = (F2-3F4+7F6)/9,
  // E3 = (5F2+6F4-91F6)/3), then F^2 = 225 F2, F^4 = 1089 F4, F^6 = 184041/25 F6.
  const double A[3][3] = {{70.0 / 9, 231.0 / 9, 2002.0 / 9}, {1.0 / 9, -3.0 / 9, 7.0 / 9},
                          {5.0 / 3, 6.0 / 3, -91.0 / 3}};
  const double b[3] = {E1, E2, E3};
  const double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                     A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                     A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
  double F[3];
  for (int c = 0; c < 3; ++c) {
    double M[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) M[i][j] = j == c ? b[i] : A[i][j];
    F[c] = (M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
            M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
            M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0])) / det;
  }
  const double Fk[3] = {225.0 * F[0], 1089.0 * F[1], 184041.0 / 25.0 * F[2]};
  const std::vector<Ligand> ligands = {{1}, {1}, {2}, {2}};
  const Reference ref = determinant_hamiltonian(nconf, one_electron(zeta, p.AOMF, ligands, e), Fk);
  const auto N = static_cast<std::int64_t>(ref.dets.size());
  ASSERT_EQ(static_cast<std::int64_t>(p.W.size()), N);
  const std::vector<double> w = eigenvalues(ref.H, N);
  for (std::int64_t L = 0; L < N; ++L)
    EXPECT_NEAR(p.W[static_cast<std::size_t>(L)], w[static_cast<std::size_t>(L)] - w[0], 1e-6)
        << "level " << L + 1;
}

INSTANTIATE_TEST_SUITE_P(Configurations, DeterminantReference, ::testing::Values(2, 3),
                         [](const auto& info) { return "f" + std::to_string(info.param); });

}  // namespace
}  // namespace quorvel::run::testing
