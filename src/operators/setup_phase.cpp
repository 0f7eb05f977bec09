#include "operators/operators.hpp"

namespace quorvel::operators {

// Stand-in until the setup phase is built: reads nothing, writes nothing.
void RDSET(double*, std::int64_t*, std::int64_t*, std::int64_t*, std::int64_t*, std::int64_t*,
           std::int64_t*, std::int64_t*, std::int64_t*, std::int64_t& PRTL, double*, std::int64_t*) {
  PRTL = 0;
}

}  // namespace quorvel::operators
