// Van Vleck sums of the levels. For tensor component (c1, c2) and operators O1, O2 (L or 2S)
// a level with states f..l collects the first-order sum of Re(<a|O1|b> <b|O2|a>) over a, b
// within the level and the second-order sum over b outside the level divided by the energy
// difference. The products L.L, L.2S + 2S.L and 2S.2S are kept apart, so that the moment
// k L + 2S of every orbital reduction factor k is formed from the same sums.
//
// Van Vleck (1932): chi(c1,c2) = N mu_B^2 sum_L e_L (S1_L / kT + S2_L) / Z, S1 the first-order
// and S2 the second-order sum of the level, Z the partition sum. With energies in cm-1,
// N mu_B^2 / hc = 0.26074 cm3 mol-1 per cm-1 and hc/k = 1.439 cm K.
#include <cmath>

#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::detail {

namespace {

constexpr double kHcOverK = 1.439;       // cm K: energies in cm-1 times this over T
constexpr double kChiUnit = 0.26074;     // N mu_B^2 / hc, cm3 mol-1 per cm-1
constexpr double kExpHigh = 88.7228;     // exponent limits that keep e_L finite in single
constexpr double kExpLow = -88.1;        // precision range
constexpr double kFactorHigh = 3.4e38;
constexpr double kFactorLow = 3.4e-38;

// Product of blocks q1 and q2 at (b, a): Re M1 Re M2 + Im M1 Im M2.
double pair_product(const MomentElements& m, int q1, int q2, std::int64_t b, std::int64_t a) {
  const std::int64_t i1 = m.at(q1, b, a);
  const std::int64_t i2 = m.at(q2, b, a);
  return m.re[i1] * m.re[i2] + m.im[i1] * m.im[i2];
}

// Sums of one operator pair (blocks q1, q2) into column col (first order) and col + 3
// (second order) of row r for the level of states f..l.
void add_level_pair(const LevelSums& sums, const MomentElements& m, const double* W, int r,
                    std::int64_t level, std::int64_t f, std::int64_t l, int q1, int q2, int col) {
  double& first = sums(r, level, col);
  double& second = sums(r, level, col + 3);
  for (std::int64_t a = f; a <= l; ++a) {
    first += m.re[m.at(q1, a, a)] * m.re[m.at(q2, a, a)];
    for (std::int64_t b = a + 1; b <= l; ++b) first += 2.0 * pair_product(m, q1, q2, b, a);
    for (std::int64_t b = 1; b <= m.nincl; ++b) {
      if (b >= f && b <= l) continue;
      second += 2.0 * -pair_product(m, q1, q2, b, a) / (W[a - 1] - W[b - 1]);
    }
  }
}

// Is tensor component (c1, c2) formed? Off-diagonal components only from MOLS 4 on; with
// real eigenvectors the y elements are imaginary and give no ZY or XY products.
bool component_formed(std::int64_t mols, std::int64_t cfreal, int c1, int c2) {
  return (mols >= 4 || c1 == c2) && !(cfreal == 1 && c1 == 3 && c2 != 3);
}

// The tensor components that MOLS does not form: isotropic (MOLS 1) or axial about z.
void complete_for_mols(const LevelSums& sums, std::int64_t mols) {
  for (std::int64_t level = 1; level <= sums.nlev; ++level) {
    for (int col = 1; col <= 6; ++col) {
      if (mols == 1) sums(3, level, col) = sums(1, level, col);
      if (mols <= 2) sums(6, level, col) = sums(3, level, col);
    }
  }
}

}  // namespace

std::int64_t level_last_state(const double* W, std::int64_t first, std::int64_t nincl,
                              double tolerance) {
  std::int64_t last = first;
  while (last < nincl && W[last] - W[first - 1] <= tolerance) ++last;
  return last;
}

void accumulate_level_sums(const LevelSums& sums, const MomentElements& m, const double* W,
                           std::int64_t mols, std::int64_t cfreal, double tolerance) {
  const int cmax = mols < 3 ? static_cast<int>(mols) : 3;
  int r = 0;
  for (int c1 = 1; c1 <= cmax; ++c1) {
    for (int c2 = 1; c2 <= c1; ++c2) {
      ++r;
      if (!component_formed(mols, cfreal, c1, c2)) continue;
      for (int p1 = 1; p1 <= 2; ++p1) {
        for (int p2 = 1; p2 <= 2; ++p2) {
          const int q1 = 3 * (p1 - 1) + c1;
          const int q2 = 3 * (p2 - 1) + c2;
          std::int64_t level = 0;
          // Levels begin at the thermally considered states; a level is cut at NSTAT so
          // that no element outside the formed columns is used (the set-up refuses
          // settings that would need it).
          for (std::int64_t f = 1; f <= m.nstat && f <= m.nincl && level < sums.nlev;) {
            std::int64_t l = level_last_state(W, f, m.nincl, tolerance);
            if (l > m.nstat) l = m.nstat;
            ++level;
            add_level_pair(sums, m, W, r, level, f, l, q1, q2, p1 + p2 - 1);
            if (r == 1) {
              sums(1, level, 7) = -kHcOverK * W[f - 1];
              sums(2, level, 7) = static_cast<double>(l - f + 1);
            }
            f = l + 1;
          }
        }
      }
    }
  }
  complete_for_mols(sums, mols);
  for (int col = 1; col <= 3; ++col)
    for (std::int64_t level = 1; level <= sums.nlev; ++level)
      for (int row = 1; row <= 6; ++row) sums(row, level, col) *= kHcOverK;
}

double boltzmann_factors(const LevelSums& sums, double T, double* WKXTL) {
  const double inv_t = 1.0 / T;
  double partition = 0.0;
  for (std::int64_t level = 1; level <= sums.nlev; ++level) {
    const double x = sums(1, level, 7) * inv_t;
    double e;
    if (x >= kExpHigh) {
      e = kFactorHigh;
    } else if (x <= kExpLow) {
      e = kFactorLow;
    } else {
      e = std::exp(x);
    }
    WKXTL[level - 1] = e;
    partition += e * sums(2, level, 7);
  }
  return partition;
}

double susceptibility_component(const LevelSums& sums, int r, double k, double T,
                                const double* WKXTL, double partition) {
  const double inv_t = 1.0 / T;
  const double kk = k * k;
  double chi = 0.0;
  for (std::int64_t level = 1; level <= sums.nlev; ++level) {
    const double first =
        (kk * sums(r, level, 1) + k * sums(r, level, 2)) + sums(r, level, 3);
    const double term = first * inv_t + kk * sums(r, level, 4) + k * sums(r, level, 5) +
                        sums(r, level, 6);
    chi += term * kChiUnit * WKXTL[level - 1];
  }
  return chi / partition;
}

}  // namespace quorvel::magnetic::detail
