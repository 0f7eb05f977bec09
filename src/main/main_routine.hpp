// The main routine: the one fixed sequence of phases of a run.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace quorvel::main {

// Channel words shared with the phases: setup file, output file, hand-over file.
extern std::int64_t IN;
extern std::int64_t IOUT;
extern std::int64_t ISCR;

// Runs the whole program in the working directory with the console on `console_in` and
// `console_out` (prompts) and `console_err` (stop words, file-layer reports). Returns the
// exit status: 0 complete, 1 stopped after an error line, 2 file-layer failure or refused
// file names.
int MAIN(std::istream& console_in, std::ostream& console_out, std::ostream& console_err);

}  // namespace quorvel::main
