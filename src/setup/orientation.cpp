#include "setup/setup.hpp"

namespace quorvel::setup {

void ORIENT() {}

std::int64_t ELEMNO(std::string&) { return 0; }

void UPCASE(std::string&) {}

}  // namespace quorvel::setup
