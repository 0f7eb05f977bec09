/*
 * Ends a run by throwing RunStop. The error line is first written on the output channel, unless
 * this thread defers it; then the text, word and optional status travel inside the exception.
 * write_deferred_line_and_stop writes that line on the catching thread and throws again. The
 * deferral flag is thread_local, so each thread turns it on for itself.
 */
#include "io/run_stop.hpp"

#include "io/channels.hpp"

namespace quorvel::io {

namespace {
thread_local bool deferring = false;
}  // namespace

void defer_error_lines(bool on) { deferring = on; }

void write_deferred_line_and_stop(const RunStop& stop) {
  if (stop.deferred_has_status())
    write_list(kOutput, {stop.deferred_text(), stop.deferred_status()});
  else
    write_list(kOutput, {stop.deferred_text()});
  // The new RunStop carries only the word and is not deferred, so whoever catches it does not
  // write the line again.
  throw RunStop(stop.word());
}

void error_stop(std::string_view text) {
  if (deferring) throw RunStop::with_deferred_line(std::string(text), {}, false, 0);
  write_list(kOutput, {text});
  throw RunStop();
}

void error_stop_with_word(std::string_view text, std::string_view word) {
  if (deferring) throw RunStop::with_deferred_line(std::string(text), std::string(word), false, 0);
  write_list(kOutput, {text});
  throw RunStop(std::string(word));
}

void word_stop(std::string_view word) { throw RunStop(std::string(word)); }

void stop_run() { throw RunStop(); }

void allocation_error_stop(std::string_view routine, std::string_view name, std::int64_t status) {
  std::string text = "ERROR: ALLOCATION ERROR IN ";
  text.append(routine).append(" FOR ").append(name);
  // has_status is true so that the deferred line keeps the status number as its second item, as in
  // the direct write below.
  if (deferring) throw RunStop::with_deferred_line(std::move(text), {}, true, status);
  write_list(kOutput, {text, status});
  throw RunStop();
}

}  // namespace quorvel::io
