#include "io/large_array.hpp"

#include <sys/mman.h>

#include <string>

namespace quorvel::io {

namespace {
// Mappings from this size on are advised for huge pages (2 MiB on x86-64): below it a
// mapping holds only a few huge pages, and a small run would pay for whole ones.
constexpr std::size_t kHugePageThreshold = std::size_t{32} << 20;
int successes_before_fault = -1;
std::string& failing_tag() {
  static std::string tag;
  return tag;
}
}  // namespace

void* map_zeroed(std::size_t bytes) {
  if (successes_before_fault == 0) return nullptr;
  if (successes_before_fault > 0) --successes_before_fault;
  if (bytes == 0) bytes = 1;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Large mappings (the 3500 x 3500 matrices, the packed records) may be backed by
  // transparent huge pages: the first write of each 4 KiB page is a page fault, and for the
  // largest basis these faults cost more time than the assembly itself. The advice is only a
  // hint; a kernel that refuses it keeps small pages.
#ifdef MADV_HUGEPAGE
  if (bytes >= kHugePageThreshold) ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
}

void unmap(void* p, std::size_t bytes) { ::munmap(p, bytes == 0 ? 1 : bytes); }

void inject_reservation_fault(int after_successes) { successes_before_fault = after_successes; }

void inject_reservation_fault_for(std::string_view tag) { failing_tag() = std::string(tag); }

bool reservation_fault_for(std::string_view tag) { return !failing_tag().empty() && failing_tag() == tag; }

}  // namespace quorvel::io
