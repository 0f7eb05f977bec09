// The basis as the setup phase's matrix builders see it, shared by the operator matrices and
// the moment lists: quantum numbers of state i (1-based) from the basis table IBAS (columns
// running index, 2L, 2S, 2J, 2MJ; leading dimension LD), a small id per distinct term
// (running index, 2L, 2S) with its states, and the states of each 2MJ, in basis order.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::operators {

class BasisView {
 public:
  BasisView(const std::int64_t* IBAS, std::int64_t NBAS, std::int64_t LD)
      : ibas_(IBAS), n_(NBAS), ld_(LD), term_(static_cast<std::size_t>(std::max<std::int64_t>(NBAS, 0))) {
    for (std::int64_t i = 1; i <= n_; ++i) {
      const std::array<std::int64_t, 3> key{index(i), l2(i), s2(i)};
      auto it = std::find(keys_.begin(), keys_.end(), key);
      if (it == keys_.end()) {
        keys_.push_back(key);
        states_.emplace_back();
        it = keys_.end() - 1;
      }
      term_[static_cast<std::size_t>(i - 1)] = it - keys_.begin();
      states_[static_cast<std::size_t>(term(i))].push_back(i);
      m2_low_ = std::min(m2_low_, m2(i));
      m2_high_ = std::max(m2_high_, m2(i));
    }
    if (n_ > 0) by_m2_.resize(static_cast<std::size_t>(m2_high_ - m2_low_ + 1));
    for (std::int64_t i = 1; i <= n_; ++i) by_m2_[static_cast<std::size_t>(m2(i) - m2_low_)].push_back(i);
  }
  std::int64_t size() const { return n_; }
  std::int64_t index(std::int64_t i) const { return ibas_[i - 1]; }
  std::int64_t l2(std::int64_t i) const { return ibas_[(i - 1) + ld_]; }
  std::int64_t s2(std::int64_t i) const { return ibas_[(i - 1) + 2 * ld_]; }
  std::int64_t j2(std::int64_t i) const { return ibas_[(i - 1) + 3 * ld_]; }
  std::int64_t m2(std::int64_t i) const { return ibas_[(i - 1) + 4 * ld_]; }
  std::int64_t term(std::int64_t i) const { return term_[static_cast<std::size_t>(i - 1)]; }
  std::int64_t terms() const { return static_cast<std::int64_t>(keys_.size()); }
  // The id of a term, or -1 when no state of the basis belongs to it.
  std::int64_t find(std::int64_t index, std::int64_t l2, std::int64_t s2) const {
    const auto it = std::find(keys_.begin(), keys_.end(), std::array<std::int64_t, 3>{index, l2, s2});
    return it == keys_.end() ? -1 : it - keys_.begin();
  }
  // The states of a term, in basis order.
  const std::vector<std::int64_t>& states(std::int64_t term) const {
    return states_[static_cast<std::size_t>(term)];
  }
  // The states with this 2MJ, in basis order (none for a 2MJ that no state has).
  std::span<const std::int64_t> states_with_m2(std::int64_t m2) const {
    if (m2 < m2_low_ || m2 > m2_high_) return {};
    return by_m2_[static_cast<std::size_t>(m2 - m2_low_)];
  }

 private:
  const std::int64_t* ibas_;
  std::int64_t n_, ld_;
  std::vector<std::int64_t> term_;
  std::vector<std::array<std::int64_t, 3>> keys_;
  std::vector<std::vector<std::int64_t>> states_;
  std::int64_t m2_low_ = INT64_MAX, m2_high_ = INT64_MIN;
  std::vector<std::vector<std::int64_t>> by_m2_;
};

}  // namespace quorvel::operators
