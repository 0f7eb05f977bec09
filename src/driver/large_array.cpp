/*
 * Maps zero-filled private anonymous memory without reserving swap, and unmaps it. Test hooks can
 * make the mapping fail: successes_before_fault at -1 never fails, and n > 0 lets n more calls
 * succeed before nullptr is returned.
 */
#include "driver/large_array.hpp"

#include <sys/mman.h>

#include <string>

namespace quorvel::io {

namespace {
int successes_before_fault = -1;
std::string& failing_tag() {
  static std::string tag;
  return tag;
}
}  // namespace

void* map_zeroed(std::size_t bytes) {
  if (successes_before_fault == 0) return nullptr;
  if (successes_before_fault > 0) --successes_before_fault;
  // mmap refuses length 0, so an empty request maps one byte, and unmap uses the same size.
  if (bytes == 0) bytes = 1;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void unmap(void* p, std::size_t bytes) { ::munmap(p, bytes == 0 ? 1 : bytes); }

void inject_reservation_fault(int after_successes) { successes_before_fault = after_successes; }

void inject_reservation_fault_for(std::string_view tag) { failing_tag() = std::string(tag); }

bool reservation_fault_for(std::string_view tag) { return !failing_tag().empty() && failing_tag() == tag; }

}  // namespace quorvel::io
