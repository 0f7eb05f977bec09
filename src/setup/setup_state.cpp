/*
 * Holds one setup state per process, built on first use and reset by assignment.
 */
#include "setup/setup.hpp"

namespace quorvel::setup {

SetupState::SetupState() { ATNAM.fill(std::string(kAtomNameLength, ' ')); }

SetupState& setup_state() {
  static SetupState state;
  return state;
}

void reset_setup_state() { setup_state() = SetupState(); }

}  // namespace quorvel::setup
