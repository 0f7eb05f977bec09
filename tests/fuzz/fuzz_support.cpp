#include "fuzz_support.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "io/channels.hpp"
#include "io/run_stop.hpp"

namespace quorvel::fuzz {

namespace {

bool contains_nocase(std::string_view text, std::string_view word) {
  const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

}  // namespace

void begin_input() {
#if defined(__SSE__)
  // The floating-point mode of the program's main routine: flush-to-zero, denormals-are-zero.
  _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
  io::close_all_channels();
  io::open_text_capture(io::kOutput);
}

std::string output_text() { return io::captured_text(io::kOutput); }

void end_input() {
  try {
    io::close_all_channels();
  } catch (const io::FileLayerError& e) {
    finding(e.what());
  }
}

void check_no_nan_output(std::string_view input, std::string_view output) {
  // The format layer writes "NaN"; the program's own texts are upper case. An infinity can
  // be a true result (the inverse of a susceptibility that vanishes), a NaN never is.
  if (output.find("NaN") != std::string_view::npos && !contains_nocase(input, "nan"))
    finding("a NaN in the output");
}

void finding(std::string_view what) {
  std::fprintf(stderr, "quorvel fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  __builtin_trap();
}

}  // namespace quorvel::fuzz
