#include "io/run_stop.hpp"

#include "io/channels.hpp"

namespace quorvel::io {

void error_stop(std::string_view text) {
  write_list(kOutput, {text});
  throw RunStop();
}

void error_stop_with_word(std::string_view text, std::string_view word) {
  write_list(kOutput, {text});
  throw RunStop(std::string(word));
}

void word_stop(std::string_view word) { throw RunStop(std::string(word)); }

void stop_run() { throw RunStop(); }

void allocation_error_stop(std::string_view routine, std::string_view name, std::int64_t status) {
  std::string text = "ERROR: ALLOCATION ERROR IN ";
  text.append(routine).append(" FOR ").append(name);
  write_list(kOutput, {text, status});
  throw RunStop();
}

}  // namespace quorvel::io
