#include "setup/setup.hpp"

namespace quorvel::setup {

void EIGSYM(double*, std::int64_t, std::int64_t, std::int64_t, double*, double*,
            std::int64_t& NROT) {
  NROT = 0;
}

double SAFHYP(double, double) { return 0.0; }

void CROSS(double, double, double, double, double, double, double&, double&, double&) {}

}  // namespace quorvel::setup
