#include "setup/setup.hpp"

namespace quorvel::setup {

void read_setup_head(std::int64_t& PRTL) { PRTL = 0; }

void write_geometry_announcement() {}

}  // namespace quorvel::setup
