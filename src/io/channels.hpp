// The channel table: small integers naming open files, as the program's phases use them.
// Text channels hold records of characters; binary channels hold records of 64-bit integers,
// doubles, complex doubles and texts. All files are sequential. Scratch files have no name:
// they are unlinked as they are created, so they vanish when closed or when the process ends.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/fortran_format.hpp"

namespace quorvel::io {

// Fixed channel numbers.
inline constexpr int kHandOver = 2;    // binary hand-over file (scratch)
inline constexpr int kMagnetic = 3;    // binary scratch of the magnetic part
inline constexpr int kSetup = 5;       // setup file
inline constexpr int kOutput = 6;      // output file
inline constexpr int kRun = 12;        // run file
inline constexpr int kTableIn = 13;    // the table file being read
inline constexpr int kTableFirst = 20; // f_N.out is channel 19 + N

// --- opening and closing ---------------------------------------------------------------

// Text input from an existing regular file, followed through links. A missing file, a
// directory, a FIFO, a device or an unreadable file is a FileLayerError (a FIFO or a device
// is refused without waiting on it).
void open_text_input(int unit, const std::string& name);
// Text input from memory (tests and fuzzing).
void open_text_memory(int unit, std::string contents);
// Text output, written from its first record, followed through links: an existing regular
// file is emptied and rewritten; a directory, a FIFO or a device is a FileLayerError.
void open_text_output(int unit, const std::string& name);
// Text output that replaces the file of this name whole: the records go to a new file
// created beside it (exclusively, never through a link), which close_channel renames over
// the name. Whatever held the name before (a file, a link, a FIFO) is replaced, never
// followed or opened, and its other names (the target of a link, a hard link) keep their
// content. A directory of this name is a FileLayerError. Closed any other way (an error
// stop's close_all_channels) or when the last write or the rename fails, the new file is
// removed and the name keeps what it held.
void open_text_replacing(int unit, const std::string& name);
// Text output kept in memory; read it back with captured_text (tests and fuzzing).
void open_text_capture(int unit);
// Anonymous scratch files (in memory; else unnamed in the working directory). A binary
// scratch file in memory is striped over kMemoryStripes memory files, so that a large record
// is written and read by several threads at once.
inline constexpr int kMemoryStripes = 8;
void open_text_scratch(int unit);
void open_binary_scratch(int unit);

// The scratch file of `unit` is to hold about `bytes` while the run keeps about `resident`
// bytes resident besides. A memory file takes RAM that nothing can evict (there may be no
// swap), where a file on disk lives in evictable page cache: the scratch file stays in memory
// only where the available memory exceeds twice `bytes` plus `resident`; the available
// memory is the machine's (MemAvailable), or the room that a memory limit of the process's
// control groups leaves where that is less (control_group_room); otherwise it moves, records and position kept, to an unnamed file in the
// working directory. Memory that cannot be read leaves it where it is. A memory file is also
// looked at again each time it doubles from 64 MB on, and moves when the available memory is
// no longer twice its size.
void expect_scratch_size(int unit, std::uint64_t bytes, std::uint64_t resident);
// Is the scratch file of `unit` a memory file?
bool scratch_in_memory(int unit);

// Closes a channel: a named file is kept, a scratch file vanishes.
void close_channel(int unit);
// Flushes and closes every open channel (end of the process, or an error stop); a replacing
// channel still open there was not completed, and its new file is removed.
void close_all_channels();
bool channel_open(int unit);

// Does a file of this name exist (trailing blanks ignored)? Only asks whether the name exists.
bool file_exists(std::string_view name);

// --- text records ----------------------------------------------------------------------

// The next record without its line end (a final carriage return is dropped), or nothing at
// the end of the file.
std::optional<std::string> read_record(int unit);
// The next record cut or blank-padded to `width` columns, or nothing at the end of the file.
std::optional<std::string> read_record(int unit, std::size_t width);
// As read_record, but the end of the file is a FileLayerError ("read past end of file").
std::string read_record_required(int unit, std::size_t width);

// Appends one record. `text` must not contain a line end.
void write_record(int unit, std::string_view text);
// Appends the records that a format produces.
void write_formatted(int unit, const Format& format, std::initializer_list<Value> items);
void write_formatted(int unit, const Format& format, std::span<const Value> items);
// Appends one list-directed record (leading blank; see list_record).
void write_list(int unit, std::initializer_list<Value> items);
void write_list(int unit, std::span<const Value> items);
// Appends raw text already made of complete records ("...\n...\n").
void write_raw(int unit, std::string_view records);

// Everything written so far to a capture channel.
const std::string& captured_text(int unit);

// Positions a channel at its first record. Writing after a rewind makes the written record
// the last of the file.
void rewind_channel(int unit);

// --- binary records --------------------------------------------------------------------

// One piece of a binary record.
struct BinaryItem {
  const void* data;
  std::size_t bytes;
};
inline BinaryItem binary_item(const std::int64_t& v) { return {&v, sizeof v}; }
inline BinaryItem binary_item(const double& v) { return {&v, sizeof v}; }
inline BinaryItem binary_item(const std::complex<double>& v) { return {&v, sizeof v}; }
template <class T>
BinaryItem binary_item(std::span<const T> v) {
  return {v.data(), v.size_bytes()};
}
// A text of fixed length (the caller pads it).
inline BinaryItem binary_text(std::string_view s) { return {s.data(), s.size()}; }

// Writes one record made of the items in order.
void write_binary_record(int unit, std::initializer_list<BinaryItem> items);

// A stretch of a binary channel's file that a reader has moved past: `bytes` bytes from
// `offset`, to be read with read_file_part.
struct FilePart {
  int unit = -1;
  int fd = -1;
  const void* striped = nullptr;  // the file in memory, when it is one
  std::uint64_t offset = 0;
  std::size_t bytes = 0;
};

// Reads `n` bytes of `part`, from byte `from` of it, into dst. Parts of one stretch may be
// read by several threads at the same time; nothing else may use the channel meanwhile. A
// failed read, or one beyond the end of the file, is a FileLayerError.
void read_file_part(const FilePart& part, std::size_t from, void* dst, std::size_t n);

// Reads the next record of a binary channel. Items are taken from its start; a read that
// asks for more than the record holds is a FileLayerError, and the part of the record that
// is not read is skipped. The end of the file is a FileLayerError.
class BinaryRecordReader {
 public:
  explicit BinaryRecordReader(int unit);
  ~BinaryRecordReader();
  BinaryRecordReader(const BinaryRecordReader&) = delete;
  BinaryRecordReader& operator=(const BinaryRecordReader&) = delete;

  std::int64_t get_int();
  double get_double();
  std::complex<double> get_complex();
  void get(std::span<std::int64_t> dst);
  void get(std::span<double> dst);
  void get(std::span<std::complex<double>> dst);
  std::string get_text(std::size_t chars);
  // Moves past the next `bytes` of the record and tells where they stand in the file, for a
  // caller that reads them in parts (read_file_part), maybe from several threads.
  FilePart skip_part(std::size_t bytes);
  std::size_t bytes_left() const { return left_; }

 private:
  void take(void* dst, std::size_t bytes);
  int unit_;
  std::size_t left_;
};

// --- fault injection (tests) -----------------------------------------------------------

// After `bytes` more bytes written to `unit`, writes fail as on a full disk.
// A negative value removes the fault. A fault set on a closed channel takes effect when the
// channel is opened (so that a test can arm it before the main routine opens its files);
// closing a channel removes its fault.
void inject_write_fault(int unit, long long bytes);

// Makes the machine's available memory read as `bytes` (a negative value reads it again from
// the system).
void inject_available_memory(long long bytes);

}  // namespace quorvel::io
