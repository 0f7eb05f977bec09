/*
 * Builds test inputs for the free f1 ion. Each |J M> basis state is written as a column over the
 * fourteen uncoupled |ml ms> states, and the L and 2S operator components are built in those
 * uncoupled states. moment_matrix turns each operator into the coupled basis, and
 * write_moment_records writes the results as lower-triangle triplet records. MagneticHarness opens
 * the channels and owns the arrays passed to VLSETUP. set_free_ion or place_doublet fills the
 * eigenvectors and energies, and then run() writes the records, rewinds the channel and calls
 * VLSETUP.
 */
#include "f1_free_ion.hpp"

#include <cmath>

#include "io/channels.hpp"
#include "magnetic/magnetic.hpp"

namespace quorvel::magnetic::testing {

namespace {

constexpr int kL = 3;
// Uncoupled states |ml, ms>: index 2 (ml + 3) + (ms = +1/2 ? 0 : 1), 0..13.
int uncoupled(int ml, int twice_ms) { return 2 * (ml + kL) + (twice_ms > 0 ? 0 : 1); }

// Column s of the coupling matrix: |J M> in the uncoupled states (Condon-Shortley):
// |l+1/2, M> =  a |M-1/2, up> + b |M+1/2, down>,  |l-1/2, M> = -b |M-1/2, up> + a |M+1/2, down>
// with a = sqrt((l + M + 1/2) / (2l + 1)), b = sqrt((l - M + 1/2) / (2l + 1)).
std::array<double, kStates> coupled_state(int s) {
  // Example: s = 9 gives J = 5/2, M = 5/2, so ca = sqrt(6/7) and cb = sqrt(1/7), and the state is
  // -cb |2, up> + ca |3, down>.
  const BasisState b = basis_state(s);
  const double m = 0.5 * b.twice_m;
  const double ca = std::sqrt((kL + m + 0.5) / (2 * kL + 1));
  const double cb = std::sqrt((kL - m + 0.5) / (2 * kL + 1));
  std::array<double, kStates> v{};
  // twice_m is odd, so both numerators are even and the division is exact for negative M too; for
  // example, M = -7/2 gives -4.
  const int ml_up = (b.twice_m - 1) / 2;    // M - 1/2
  const int ml_down = (b.twice_m + 1) / 2;  // M + 1/2
  const bool upper = b.twice_j == 2 * kL + 1;
  // Components whose ml falls outside -3..3 are dropped. For s = 1 (M = 7/2) only |3, up> remains,
  // with ca = 1.
  if (ml_up >= -kL && ml_up <= kL) v[uncoupled(ml_up, 1)] = upper ? ca : -cb;
  if (ml_down >= -kL && ml_down <= kL) v[uncoupled(ml_down, -1)] = upper ? cb : ca;
  return v;
}

// Operator in the uncoupled states: p = 1 L, 2 the spin term 2S; c = 1 z, 2 x, 3 -i y.
// x = (J+ + J-)/2, -i y = -(J+ - J-)/2, with J+|j m> = sqrt(j(j+1) - m(m+1)) |j m+1>.
Dense uncoupled_operator(int p, int c) {
  Dense o{};
  for (int ml = -kL; ml <= kL; ++ml) {
    for (int tms = -1; tms <= 1; tms += 2) {
      const int col = uncoupled(ml, tms);
      // For p = 1 the operator acts on ml with j = 3; otherwise it acts on ms with j = 1/2 and
      // weight 2, which gives 2S.
      const double j = p == 1 ? kL : 0.5;
      const double m = p == 1 ? ml : 0.5 * tms;
      const double w = p == 1 ? 1.0 : 2.0;
      if (c == 1) {
        o[col * kStates + col] += w * m;
        continue;
      }
      for (int step = -1; step <= 1; step += 2) {
        const double mn = m + step;
        // Skips the raising or lowering step that would leave the multiplet.
        if (std::fabs(mn) > j) continue;
        // With mn = m + step this is m(m+1) for raising and m(m-1) for lowering, so one expression
        // serves both ladder operators.
        const double amp = std::sqrt(j * (j + 1) - m * mn);
        // L changes ml and keeps ms; S flips ms and keeps ml.
        const int row = p == 1 ? uncoupled(ml + step, tms) : uncoupled(ml, tms + 2 * step);
        // Raising (step +1) and lowering (step -1) parts.
        const double coefficient = c == 2 ? 0.5 : (step > 0 ? -0.5 : 0.5);
        o[row * kStates + col] += w * coefficient * amp;
      }
    }
  }
  return o;
}

}  // namespace

BasisState basis_state(int s) {
  // No range check: any s above 8 is treated as part of J = 5/2.
  if (s <= 8) return {7, 7 - 2 * (s - 1)};
  return {5, 5 - 2 * (s - 9)};
}

Dense moment_matrix(int p, int c) {
  const Dense o = uncoupled_operator(p, c);
  std::array<std::array<double, kStates>, kStates> u{};
  for (int s = 1; s <= kStates; ++s) u[s - 1] = coupled_state(s);
  Dense m{};
  for (int i = 0; i < kStates; ++i)
    for (int j = 0; j < kStates; ++j) {
      double sum = 0.0;
      for (int a = 0; a < kStates; ++a)
        for (int b = 0; b < kStates; ++b) sum += u[i][a] * o[a * kStates + b] * u[j][b];
      m[i * kStates + j] = sum;
    }
  return m;
}

Triplets moment_triplets(int p, int c) {
  const Dense m = moment_matrix(p, c);
  Triplets t;
  for (int pass = 0; pass < 2; ++pass) {  // diagonal triplets first
    for (int i = 1; i <= kStates; ++i)
      for (int j = 1; j <= i; ++j) {
        // Pass 0 keeps only diagonal entries and pass 1 only off-diagonal ones, so all diagonal
        // triplets come first and ndiag counts them.
        if ((pass == 0) != (i == j)) continue;
        const double v = m[(i - 1) * kStates + (j - 1)];
        // Entries below 1e-14 in magnitude are omitted, so ntrip varies by operator.
        if (std::fabs(v) < 1e-14) continue;
        t.row.push_back(i);
        t.col.push_back(j);
        t.value.push_back(v);
        if (i == j) ++t.ndiag;
      }
  }
  return t;
}

void write_moment_records(int unit, bool empty, bool undefined_x) {
  for (int p = 1; p <= 2; ++p) {
    for (int c = 1; c <= 3; ++c) {
      Triplets t = empty ? Triplets{} : moment_triplets(p, c);
      if (undefined_x && p == 1 && c == 2)
        for (double& v : t.value) v = std::nan("");
      // ifirst is the 1-based index of the first off-diagonal triplet; for example, 14 diagonal
      // entries give 15.
      const std::int64_t ifirst = t.ndiag + 1;
      const auto ntrip = static_cast<std::int64_t>(t.row.size());
      // Each of the six groups is four records in a fixed order: the three counts, then rows,
      // columns and values.
      io::write_binary_record(unit, {io::binary_item(t.ndiag), io::binary_item(ifirst),
                                     io::binary_item(ntrip)});
      io::write_binary_record(unit, {io::binary_item(std::span<const std::int64_t>(t.row))});
      io::write_binary_record(unit, {io::binary_item(std::span<const std::int64_t>(t.col))});
      io::write_binary_record(unit, {io::binary_item(std::span<const double>(t.value))});
    }
  }
}

MagneticHarness::MagneticHarness(std::int64_t nbas)
    : NBAS(nbas),
      LDV(nbas),
      W(static_cast<std::size_t>(nbas), 0.0),
      VR2(static_cast<std::size_t>(nbas * nbas), 0.0),
      VC(static_cast<std::size_t>(nbas * nbas)) {
  // The constructor opens every channel that run() and the captured-text accessors rely on.
  io::open_text_capture(io::kOutput);
  io::open_binary_scratch(io::kHandOver);
  io::open_binary_scratch(io::kMagnetic);
  for (int u : {7, 8, 10}) io::open_text_capture(u);
}

MagneticHarness::~MagneticHarness() { io::close_all_channels(); }

void MagneticHarness::set_vector(int level, int s, std::complex<double> factor) {
  // Clears column `level` of both eigenvector arrays before adding, so set_vector replaces the
  // column instead of accumulating into it.
  for (std::int64_t i = 0; i < LDV; ++i) {
    VR2[i + (level - 1) * LDV] = 0.0;
    VC[i + (level - 1) * LDV] = 0.0;
  }
  add_to_vector(level, s, factor);
}

void MagneticHarness::add_to_vector(int level, int s, std::complex<double> factor) {
  // VR2 receives only the real part of the factor, while VC gets the full complex value.
  VR2[(s - 1) + (level - 1) * LDV] += factor.real();
  VC[(s - 1) + (level - 1) * LDV] += factor;
}

void MagneticHarness::run() {
  io::rewind_channel(io::kHandOver);
  // Only a 14-state basis has real moment matrices; any other NBAS gets empty groups.
  write_moment_records(io::kHandOver, NBAS != kStates, undefined_records);
  io::rewind_channel(io::kHandOver);
  NK = static_cast<std::int64_t>(K.size());
  NTEMP = no_temp_line ? kNoTempLine : static_cast<std::int64_t>(T.size());
  // Length of a packed triangle, for example 105 for NBAS = 14.
  const std::int64_t npack = NBAS * (NBAS + 1) / 2;
  VLSETUP(VLEC1, VLEC2, VLEC3, WKLA.data(), 2000, WKMU1.data(), 23814, W.data(), LDV, VC.data(),
          VR2.data(), K.data(), NK, T.data(), NTEMP, WKMU2.data(), WKXTL.data(), 2000,
          HPACK.data(), npack, NBAS, IROW.data(), 1000, JCOL.data(), 1000, LATT, AXMAT.data(),
          CFREAL, MOLS, GTEN);
}

std::string MagneticHarness::output() const { return io::captured_text(io::kOutput); }
std::string MagneticHarness::scratch(int unit) const { return io::captured_text(unit); }

void set_free_ion(MagneticHarness& h, double splitting) {
  for (int level = 1; level <= kStates; ++level) {
    // Levels 1..6 take the J = 5/2 states 9..14, and levels 7..14 take the J = 7/2 states 1..8.
    const int s = level <= 6 ? 8 + level : level - 6;
    h.set_vector(level, s);
    h.W[level - 1] = level <= 6 ? 0.0 : splitting;
  }
}

void place_doublet(MagneticHarness& h, int twice_mj) {
  // Maps twice_m 5, 3, 1, -1, -3, -5 to states 9..14.
  auto state_of = [](int twice_m) { return 9 + (5 - twice_m) / 2; };
  std::vector<int> order = {twice_mj, -twice_mj};
  for (int m : {1, 3, 5})
    if (m != twice_mj) {
      order.push_back(m);
      order.push_back(-m);
    }
  // For twice_mj = 1 the order is 1, -1, 3, -3, 5, -5, at energies 0, 0, 100, 100, 200, 200.
  for (int level = 1; level <= 6; ++level) {
    h.set_vector(level, state_of(order[level - 1]));
    h.W[level - 1] = level <= 2 ? 0.0 : (level <= 4 ? 100.0 : 200.0);
  }
  for (int level = 7; level <= 14; ++level) {
    h.set_vector(level, level - 6);
    h.W[level - 1] = 3000.0;
  }
}

}  // namespace quorvel::magnetic::testing
