/*
 * Builds small eigenvector problems for the labelling routine and checks its labels against the
 * character tables. run_labelling turns a Fixture into the column-major arrays that SYMLAB reads
 * and adds filler levels until there is one level per basis state. It then runs SYMLAB with the
 * output channel captured. state_index maps a component to its basis row. dimension, conjugates
 * and expect_set_labels read the proper double group's characters; when the group has inversion,
 * representation numbers past that group's count map back onto it.
 */
#include "labelling_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "symmetry/point_groups.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry::testing {

// Rows run multiplet by multiplet and, inside one, 2MJ from +2J down. With basis {4, 8}, the
// component {2MJ -2, multiplet 1} gives offset 5 and (8 + 2) / 2 + 1 = 6, so it is state 11.
std::int64_t state_index(const std::vector<int>& basis, const Component& c) {
  std::int64_t offset = 0;
  for (int m = 0; m < c.multiplet; ++m) offset += basis[m] + 1;
  const int two_j = basis[c.multiplet];
  // A failed range or parity check is only reported, and the index is still returned.
  EXPECT_TRUE(c.two_mj <= two_j && c.two_mj >= -two_j && (two_j - c.two_mj) % 2 == 0)
      << "2MJ " << c.two_mj << " not in the multiplet 2J = " << two_j;
  return offset + (two_j - c.two_mj) / 2 + 1;
}

namespace {

const detail::DoubleGroup& proper(std::int64_t g) { return detail::proper_double_group(g); }
// For a group with inversion, numbers above the proper group's count map back onto it: with count
// 8, number 11 reads the characters of number 3.
int proper_number(std::int64_t g, std::int64_t m) {
  const int h = proper(g).count();
  return static_cast<int>(has_inversion(g) && m > h ? m - h : m);
}

// The class of the rotation by 2 pi.
std::size_t bar_class(const detail::DoubleGroup& d) {
  // A class matches when it is within 1e-9 of 2 pi; if no class matches, class 0 is returned.
  for (std::size_t c = 0; c < d.class_omega.size(); ++c)
    if (std::abs(d.class_omega[c] - 2 * std::acos(-1.0)) < 1e-9) return c;
  return 0;
}

}  // namespace

int dimension(std::int64_t g, std::int64_t m) {
  // Takes the character in class 0 and rounds it to the nearest integer.
  return static_cast<int>(std::lround(proper(g).chars[proper_number(g, m) - 1][0].real()));
}

bool conjugates(std::int64_t g, std::int64_t a, std::int64_t b) {
  const auto& ca = proper(g).chars[proper_number(g, a) - 1];
  const auto& cb = proper(g).chars[proper_number(g, b) - 1];
  // Returns true only when every class's character of a equals the complex conjugate of b's within
  // 1e-9.
  for (std::size_t c = 0; c < ca.size(); ++c)
    if (std::abs(ca[c] - std::conj(cb[c])) > 1e-9) return false;
  return true;
}

void expect_set_labels(std::int64_t g, const std::vector<std::string>& labels,
                       const std::string& where) {
  std::map<std::int64_t, int> count;
  for (const std::string& l : labels) {
    const std::int64_t m = representation_index(g, l);
    // ASSERT returns from this function at once, so no counts are checked after an unlabelled
    // level.
    ASSERT_GT(m, 0) << where << ": unlabelled level '" << l << "'";
    ++count[m];
  }
  // A set may name one representation or two, and when it names two they must be complex
  // conjugates.
  ASSERT_LE(count.size(), 2u) << where;
  if (count.size() == 2) {
    EXPECT_TRUE(conjugates(g, count.begin()->first, count.rbegin()->first)) << where;
  }
  for (const auto& [m, n] : count) {
    // Double-valued: the rotation by 2 pi has the character -dimension.
    const auto& chars = proper(g).chars[proper_number(g, m) - 1];
    // The representation counts as double-valued when its class-0 character and its 2 pi character
    // sum to zero within 1e-9.
    const bool double_valued = std::abs(chars[0] + chars[bar_class(proper(g))]) < 1e-9;
    // Only one label carried by exactly two members, one-dimensional and double-valued, is exempt
    // from the member-count check.
    const bool kramers_pair = count.size() == 1 && n == 2 && dimension(g, m) == 1 && double_valued;
    if (!kramers_pair) {
      EXPECT_EQ(n, dimension(g, m)) << where << ": label " << m;
    }
  }
}

namespace {

std::vector<DesignedLevel> fillers(const Fixture& f, std::int64_t count) {
  const int last = static_cast<int>(f.basis.size()) - 1;
  const int two_j = f.basis[last];
  std::vector<DesignedLevel> out;
  for (std::int64_t i = 0; i < count; ++i) {
    // Fillers sit far below or far above the designed levels and 10 apart, much wider than the
    // 1e-4 gaps the cases use to join levels into one set.
    const double base = f.designed_last ? -100000.0 : 1000.0;
    if (two_j % 2 == 0) {
      std::vector<Component> c = {{0, 0.9, last}};
      // 2MJ = 4 exists in the multiplet only when 2J is at least 4.
      if (two_j >= 4) c.push_back({4, 0.3, last});
      out.push_back({base + 10.0 * static_cast<double>(i), c});
    } else {
      // Because of i / 2, consecutive fillers share an energy, so half-integer fillers come as
      // degenerate pairs, both members on 2MJ = 1.
      out.push_back({base + 10.0 * static_cast<double>(i / 2), {{1, 0.9, last}}});
    }
  }
  return out;
}

}  // namespace

Labelling run_labelling(const Fixture& f, std::int64_t group) {
  Labelling r;
  for (int two_j : f.basis) r.nbas += two_j + 1;
  const std::int64_t n = r.nbas;
  // extra is the number of fillers, one for each basis state without a designed level.
  const std::int64_t extra = n - static_cast<std::int64_t>(f.levels.size());
  EXPECT_GE(extra, 0) << "more levels than basis states";
  if (f.basis.back() % 2 != 0) {
    EXPECT_EQ(extra % 2, 0) << "fillers come in Kramers pairs";
  }
  std::vector<DesignedLevel> levels;
  const std::vector<DesignedLevel> fill = fillers(f, extra);
  // Fillers go first only when they are the low ones, so the energies stay in order, and
  // first_designed records where the designed levels start.
  if (f.designed_last) levels.insert(levels.end(), fill.begin(), fill.end());
  r.first_designed = f.designed_last ? extra : 0;
  levels.insert(levels.end(), f.levels.begin(), f.levels.end());
  if (!f.designed_last) levels.insert(levels.end(), fill.begin(), fill.end());

  std::vector<std::int64_t> j2, m2;
  for (int two_j : f.basis)
    for (int m = two_j; m >= -two_j; m -= 2) {
      j2.push_back(two_j);
      m2.push_back(m);
    }
  // Column j holds level j and row k holds basis state k, at index k + j * n; vr2 keeps only the
  // real parts.
  r.vr2.assign(n * n, 0.0);
  r.vc.assign(n * n, 0.0);
  std::vector<double> w(n);
  for (std::int64_t j = 0; j < n; ++j) {
    w[j] = levels[j].energy;
    for (const Component& c : levels[j].components) {
      const std::int64_t k = state_index(f.basis, c) - 1;
      r.vc[k + j * n] = {c.re, c.im};
      r.vr2[k + j * n] = c.re;
    }
  }
  std::vector<char> labels(4 * n, '?');
  std::vector<std::int64_t> product(kProductTableSize), flags(kFlagTableSize);
  // Capture is opened before the call and read after the try, so a stopped run still yields the
  // line it printed.
  io::open_text_capture(io::kOutput);
  try {
    SYMLAB(r.vr2.data(), r.vc.data(), n, j2.data(), m2.data(), n, group, labels.data(),
           product.data(), flags.data(), w.data(), f.cfreal);
  } catch (const io::RunStop&) {
    r.stopped = true;
  }
  r.output = io::captured_text(io::kOutput);
  io::close_channel(io::kOutput);
  for (std::int64_t j = 0; j < n; ++j) {
    // Trailing blanks are cut, so an all-blank slot becomes "", the blank label that the cases
    // expect.
    std::string s(labels.data() + 4 * j, 4);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    r.labels.push_back(s);
  }
  return r;
}

}  // namespace quorvel::symmetry::testing
