#include "tables/table_reader.hpp"

namespace quorvel::tables {

// Stand-in: reads nothing.
void RDTAB(std::int64_t*, std::int64_t*, std::int64_t& NSO, std::int64_t& NCF, std::int64_t*,
           std::int64_t& NBAS, std::int64_t*, std::int64_t& NEL, std::int64_t, std::int64_t,
           std::int64_t, std::int64_t*, std::int64_t*, std::int64_t) {
  NSO = NCF = NBAS = NEL = 0;
}

}  // namespace quorvel::tables
