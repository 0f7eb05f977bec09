// How a run ends early. Routines that meet bad input write their error line to the output
// channel and throw RunStop; failures of the file layer throw FileLayerError. Only the main
// routine catches them: it writes the stop word or report, closes the channels (scratch files
// vanish) and chooses the exit status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel::io {

// Exit statuses of the process.
inline constexpr int kExitComplete = 0;    // the run completed (warnings allowed)
inline constexpr int kExitErrorLine = 1;   // the run stopped after an error line
inline constexpr int kExitFileLayer = 2;   // the file layer failed (report on standard error)

// The run stops after an error line that is already on the output channel. `word` is the
// stop word written to standard error on a line of its own ("NDD2", "GOTO-FEHLER"), or empty.
//
// On a thread where error lines are deferred (defer_error_lines: the threads of the work
// team) the line is not written but carried in the RunStop, and the thread that started the
// work writes it (write_deferred_line_and_stop).
class RunStop : public std::runtime_error {
 public:
  explicit RunStop(std::string word = {})
      : std::runtime_error("run stopped after an error line"), word_(std::move(word)) {}
  const std::string& word() const { return word_; }

  // The error line not yet written (with its status number, when it has one).
  bool deferred() const { return deferred_; }
  const std::string& deferred_text() const { return text_; }
  bool deferred_has_status() const { return has_status_; }
  std::int64_t deferred_status() const { return status_; }
  static RunStop with_deferred_line(std::string text, std::string word, bool has_status,
                                    std::int64_t status) {
    RunStop r(std::move(word));
    r.deferred_ = true;
    r.text_ = std::move(text);
    r.has_status_ = has_status;
    r.status_ = status;
    return r;
  }

 private:
  std::string word_;
  bool deferred_ = false;
  std::string text_;
  bool has_status_ = false;
  std::int64_t status_ = 0;
};

// Error lines of this thread are carried in the RunStop instead of being written (true), or
// written at once (false, the default).
void defer_error_lines(bool on);

// Writes the deferred line of `stop` on the output channel and stops as it would have.
[[noreturn]] void write_deferred_line_and_stop(const RunStop& stop);

// A failure of the file layer: open, read past end, conversion, write. `what()` is the report.
class FileLayerError : public std::runtime_error {
 public:
  explicit FileLayerError(const std::string& report) : std::runtime_error(report) {}
};

// Writes `text` as one free-format line on the output channel (one leading blank) and stops.
[[noreturn]] void error_stop(std::string_view text);

// Writes `text` as one free-format line on the output channel, then stops with `word` on
// standard error.
[[noreturn]] void error_stop_with_word(std::string_view text, std::string_view word);

// Stops with only `word` on standard error (the caller wrote its lines, if any).
[[noreturn]] void word_stop(std::string_view word);

// Stops after the caller has written its own error lines.
[[noreturn]] void stop_run();

// Status numbers of the reservation lines: the memory is exhausted; the list is reserved
// already.
inline constexpr std::int64_t kNoMemoryStatus = 41;
inline constexpr std::int64_t kAlreadyReservedStatus = 151;

// A reservation that failed: writes "ERROR: ALLOCATION ERROR IN <routine> FOR <name>" with
// the status number behind it, one free-format line on the output channel, and stops.
[[noreturn]] void allocation_error_stop(std::string_view routine, std::string_view name,
                                        std::int64_t status = kNoMemoryStatus);

}  // namespace quorvel::io
