#include "magnetic/magnetic.hpp"

namespace quorvel::magnetic {

// Stand-ins until the magnetic part is built.
void VLSETUP(double, double, double, double*, std::int64_t, double*, std::int64_t, const double*,
             std::int64_t, const std::complex<double>*, const double*, const double*,
             std::int64_t, const double*, std::int64_t, double*, double*, std::int64_t, double*,
             std::int64_t, std::int64_t, std::int64_t*, std::int64_t, std::int64_t*,
             std::int64_t, std::int64_t, const double*, std::int64_t, std::int64_t,
             std::int64_t) {}

void VLECK(std::int64_t, std::int64_t, std::int64_t, std::int64_t, double*, double*, double*,
           std::int64_t, const double*, std::int64_t, const double*, const std::complex<double>*,
           const double*, std::int64_t, const double*, std::int64_t, double*, double*,
           std::int64_t*, std::int64_t, std::int64_t*, std::int64_t, std::int64_t,
           const double*, std::int64_t, double, std::int64_t) {}

}  // namespace quorvel::magnetic
