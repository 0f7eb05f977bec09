// Storage for the program's large fixed-capacity arrays. The memory is an anonymous mapping:
// it reads as zero and costs nothing until a page is touched, so a small run that uses only
// the leading part of a 3500-state matrix stays small in resident memory.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>

namespace quorvel::io {

// Maps `bytes` of zeroed memory; nullptr when the reservation fails.
void* map_zeroed(std::size_t bytes);
void unmap(void* p, std::size_t bytes);
// Lets `after_successes` more reservations succeed and makes the ones after them fail
// (tests of the reservation-failure paths); a negative count removes the fault.
void inject_reservation_fault(int after_successes);
// Makes every reservation tagged `tag` fail (tests); an empty tag removes the fault.
void inject_reservation_fault_for(std::string_view tag);
// Is a reservation of this tag to fail?
bool reservation_fault_for(std::string_view tag);

template <class T>
class LargeArray {
 public:
  LargeArray() = default;
  ~LargeArray() { release(); }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  // Reserves `n` zeroed elements; false when the reservation fails. `tag` names the
  // array for fault injection in tests (the program's name of the array, e.g. "HPACK").
  bool reserve(std::size_t n, std::string_view tag = {}) {
    release();
    if (!tag.empty() && reservation_fault_for(tag)) return false;
    void* p = map_zeroed(n * sizeof(T));
    if (p == nullptr) return false;
    data_ = static_cast<T*>(p);
    size_ = n;
    return true;
  }
  void release() {
    if (data_ != nullptr) unmap(data_, size_ * sizeof(T));
    data_ = nullptr;
    size_ = 0;
  }
  T* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quorvel::io
