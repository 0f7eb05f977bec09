#include "signs.hpp"

namespace quorvel::tablegen {

void apply_sign_convention(std::vector<Tables>&) {}

}  // namespace quorvel::tablegen
