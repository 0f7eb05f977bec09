#include "labelling_fixture.hpp"

#include <gtest/gtest.h>

#include "driver/channels.hpp"
#include "driver/run_stop.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::symmetry::testing {

std::int64_t state_index(const std::vector<int>& basis, const Component& c) {
  std::int64_t offset = 0;
  for (int m = 0; m < c.multiplet; ++m) offset += basis[m] + 1;
  const int two_j = basis[c.multiplet];
  EXPECT_TRUE(c.two_mj <= two_j && c.two_mj >= -two_j && (two_j - c.two_mj) % 2 == 0)
      << "2MJ " << c.two_mj << " not in the multiplet 2J = " << two_j;
  return offset + (two_j - c.two_mj) / 2 + 1;
}

namespace {

std::vector<LevelSpec> fillers(const Fixture& f, std::int64_t count) {
  const int last = static_cast<int>(f.basis.size()) - 1;
  const int two_j = f.basis[last];
  std::vector<LevelSpec> out;
  for (std::int64_t i = 0; i < count; ++i) {
    const double base = f.designed_last ? -100000.0 : 1000.0;
    if (two_j % 2 == 0) {
      std::vector<Component> c = {{0, 0.9, last}};
      if (two_j >= 4) c.push_back({4, 0.3, last});
      out.push_back({base + 10.0 * static_cast<double>(i), c});
    } else {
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
  const std::int64_t extra = n - static_cast<std::int64_t>(f.levels.size());
  EXPECT_GE(extra, 0) << "more levels than basis states";
  if (f.basis.back() % 2 != 0) {
    EXPECT_EQ(extra % 2, 0) << "fillers come in Kramers pairs";
  }
  std::vector<LevelSpec> levels;
  const std::vector<LevelSpec> fill = fillers(f, extra);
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
    std::string s(labels.data() + 4 * j, 4);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    r.labels.push_back(s);
  }
  return r;
}

}  // namespace quorvel::symmetry::testing
