// Shared checks of the fuzz targets.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::fuzz {

// Closes every channel and captures the output channel, so that one input cannot see the
// files of the one before.
void begin_input();

// The text written to the output channel so far.
std::string output_text();

// Closes every channel after an input; a failure of the close is a finding.
void end_input();

// A run must not present a NaN as a result. The output may only hold the text "NaN" when the
// input holds it too, in any case of letters (a title or an atom name is echoed as it
// stands).
void check_no_nan_output(std::string_view input, std::string_view output);

// Reports a finding on standard error and stops the process, so that libFuzzer (or the
// replay test) records the input.
[[noreturn]] void finding(std::string_view what);

}  // namespace quorvel::fuzz
