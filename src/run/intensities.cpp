// Electric-dipole intensities from the ground level (Judd-Ofelt form: Omega2, Omega4, Omega6
// times the squared amplitudes of U(2), U(4), U(6) between the ground states and a state).
#include <cmath>
#include <complex>

#include "io/work_team.hpp"
#include "run/run_steps.hpp"
#include "run/run_timing.hpp"

namespace quorvel::run {

namespace {

constexpr double kEps = 0.0001;  // cm-1 for degeneracy; also the amplitude cut-off

// A test on a value that is not a number leaves nothing out.
bool below_eps(double x) { return x < kEps; }

double conj_of(double x) { return x; }
std::complex<double> conj_of(std::complex<double> x) { return std::conj(x); }
double squared(double x) { return x * x; }
double squared(std::complex<double> x) { return std::norm(x); }

// Amplitude sums AMPk = sum_a sum_g sum_b Uk(b,a) s(a) c*(b,g). The sums over b and g do not
// depend on the state, so they are formed once: Y_k(a) = sum_g sum_b Uk(b,a) c*(b,g), with
// every b left out where |U2(b,a)| + |U4(b,a)| + |U6(b,a)| < eps. A state's amplitude is then
// sum_a s(a) Y_k(a) over the a whose tested coefficient passes: the same terms as the triple
// sum, in another order, in O(N^2) for all states together.
template <class C>
class Amplitudes {
 public:
  // U: the packed matrices (lower triangle row by row), symmetric.
  Amplitudes(const C* V, std::int64_t N, std::int64_t NGRD, const double* const U[3])
      : V_(V), N_(N) {
    std::vector<C> G(static_cast<std::size_t>(N), C(0.0));
    for (std::int64_t b = 0; b < N; ++b)
      for (std::int64_t gs = 0; gs < NGRD; ++gs) G[static_cast<std::size_t>(b)] += conj_of(V[at(b, gs)]);
    for (auto& y : Y_) y.assign(static_cast<std::size_t>(N), C(0.0));
    // Each Y_k(a) receives its terms in the order of the packed elements (row by row). The
    // work team takes ranges of a; a range goes through the elements in that order and adds
    // only the terms of its own a, so every Y_k(a) is the same sum in the same order.
    io::parallel_ranges(N, 64, [&](std::int64_t a0, std::int64_t a1) {
      for (std::int64_t i = a0; i < N; ++i) {
        const bool own_row = i < a1;
        const std::int64_t j0 = own_row ? 0 : a0, j1 = own_row ? i : std::min(a1 - 1, i);
        for (std::int64_t j = j0; j <= j1; ++j) {
          const auto p = static_cast<std::size_t>(i * (i + 1) / 2 + j);
          const double u[3] = {U[0][p], U[1][p], U[2][p]};
          if (below_eps(std::abs(u[0]) + std::abs(u[1]) + std::abs(u[2]))) continue;
          const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j);
          const bool own_j = j >= a0 && j < a1;
          for (int k = 0; k < 3; ++k) {
            if (own_j) Y_[k][J] += u[k] * G[I];             // b = i, a = j
            if (own_row && i != j) Y_[k][I] += u[k] * G[J];  // b = j, a = i
          }
        }
      }
    });
  }

  // |AMPk|^2 for k = 2, 4, 6, with s(a) = c(a, p) (+ c(a, q) when q >= 0) and t(a) = c(a, p).
  std::array<double, 3> squared_amplitudes(std::int64_t p, std::int64_t q) const {
    C amp[3] = {C(0.0), C(0.0), C(0.0)};
    for (std::int64_t a = 0; a < N_; ++a) {
      const C t = V_[at(a, p)];
      if (below_eps(std::abs(t))) continue;
      const C s = q >= 0 ? t + V_[at(a, q)] : t;
      for (int k = 0; k < 3; ++k) amp[k] += s * Y_[k][static_cast<std::size_t>(a)];
    }
    return {squared(amp[0]), squared(amp[1]), squared(amp[2])};
  }

 private:
  const C* V_;
  std::int64_t N_;
  std::array<std::vector<C>, 3> Y_;
};

template <class C>
void state_intensities(const C* V, const HandOverHead& h, std::int64_t NGRD,
                       const double* const U[3]) {
  RunStatics& st = statics();
  const std::int64_t N = h.NBAS;
  const auto& om = st.OMEGA[static_cast<std::size_t>(h.NCONF - 1)];
  const bool odd = h.NCONF % 2 == 1;
  if ((odd && N < 3) || (!odd && N < 2)) return;
  const Amplitudes<C> amp(V, N, NGRD, U);
  // The states (pairs) are independent: the work team takes ranges of them.
  if (!odd) {
    const double n = static_cast<double>(NGRD);
    io::parallel_ranges(N - 1, 16, [&](std::int64_t k0, std::int64_t k1) {
      for (std::int64_t i = k0 + 1; i < k1 + 1; ++i) {
        const auto a2 = amp.squared_amplitudes(i, -1);
        st.XINT[static_cast<std::size_t>(i)] = om[0] / n * a2[0] + om[1] / n * a2[1] + om[2] / n * a2[2];
      }
    });
    return;
  }
  // Kramers pairs (3,4), (5,6), ...: the amplitude of the sum of the pair's two vectors.
  const std::int64_t pairs = (N - 2) / 2;
  io::parallel_ranges(pairs, 16, [&](std::int64_t k0, std::int64_t k1) {
    for (std::int64_t k = k0; k < k1; ++k) {
      const std::int64_t p = 2 + 2 * k;
      const auto a2 = amp.squared_amplitudes(p, p + 1);
      const double x = 0.25 * (om[0] * a2[0] + om[1] * a2[1] + om[2] * a2[2]);
      st.XINT[static_cast<std::size_t>(p)] = x;
      st.XINT[static_cast<std::size_t>(p + 1)] = x;
    }
  });
}

// Groups of degenerate states above the ground level, each measured from its first state,
// share the mean of their members' XINT.
void average_groups(const double* W, std::int64_t N, std::int64_t NGRD) {
  RunStatics& st = statics();
  if (NGRD >= N) return;
  std::int64_t first = NGRD;
  st.LEVGRP[static_cast<std::size_t>(first)] = 1;
  auto close_group = [&](std::int64_t begin, std::int64_t end) {
    double sum = 0.0;
    for (std::int64_t k = begin; k < end; ++k) sum += st.XINT[static_cast<std::size_t>(k)];
    const double mean = sum / static_cast<double>(end - begin);
    for (std::int64_t k = begin; k < end; ++k) st.XINT[static_cast<std::size_t>(k)] = mean;
  };
  for (std::int64_t k = NGRD + 1; k < N; ++k) {
    const double gap = W[k] - W[first];
    if (!(gap < kEps)) {
      close_group(first, k);
      first = k;
      st.LEVGRP[static_cast<std::size_t>(k)] = st.LEVGRP[static_cast<std::size_t>(k - 1)] + 1;
    } else {
      st.LEVGRP[static_cast<std::size_t>(k)] = st.LEVGRP[static_cast<std::size_t>(k - 1)];
    }
  }
  close_group(first, N);
}

}  // namespace

void prepare_intensities(const HandOverHead& h, const RunArrays& a) {
  TimedStep t(Step::Intensities);
  RunStatics& st = statics();
  const std::int64_t N = h.NBAS;
  const double* const U[3] = {st.UK2.data(), st.UK4.data(), st.UK6.data()};
  std::int64_t NGRD = 1;
  for (std::int64_t k = 1; k <= 3 && k < N; ++k)
    if (std::abs(a.W[k] - a.W[0]) < kEps) ++NGRD;
  std::fill(st.XINT.begin(), st.XINT.begin() + N, 0.0);
  if (h.CFREAL == 1)
    state_intensities(a.VR2, h, NGRD, U);
  else
    state_intensities(a.VC, h, NGRD, U);
  average_groups(a.W, N, NGRD);
}

// FINT(L) = 2.1841525649772132e38 (n^2+2)^2/(9n) 1.9864e-23 (W(L) - W(1)) / (2J+2) XINT(L),
// with W absolute, 2J of the level's dominant multiplet.
double printed_intensity(std::int64_t L, const double* W) {
  const RunStatics& st = statics();
  const double n = st.REFIND;
  const double local = n * n + 2.0;
  return 2.1841525649772132e+38 * (local * local) / (9.0 * n) * 1.9864e-23 * (W[L - 1] - W[0]) /
         static_cast<double>(st.JDOM[static_cast<std::size_t>(L - 1)] + 1) *
         st.XINT[static_cast<std::size_t>(L - 1)];
}

}  // namespace quorvel::run
