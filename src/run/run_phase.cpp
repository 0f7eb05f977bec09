#include "run/run.hpp"

namespace quorvel::run {

// Stand-in until the run phase is built.
void MPROG(double*, double*, double*, double*, double*, double*, double*, std::complex<double>*,
           double*, double*, double*, double*, std::int64_t*, std::int64_t*, std::int64_t*,
           std::int64_t*, std::int64_t&, double*, std::int64_t*) {}

}  // namespace quorvel::run
