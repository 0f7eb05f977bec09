#include "setup/setup.hpp"

namespace quorvel::setup {

void GEOM(std::complex<double>*, std::int64_t& CFREAL, bool*, std::int64_t, double*,
          std::int64_t*) {
  CFREAL = 1;
}

void UNCROS(const double*, const double*, double*) {}

}  // namespace quorvel::setup
