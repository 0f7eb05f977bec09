/*
 * Returns a Convention left exactly as its default construction makes it.
 */
#include "generate.hpp"

namespace quorvel::tablegen {

Convention table_convention() {
  Convention c;
  return c;
}

}  // namespace quorvel::tablegen
