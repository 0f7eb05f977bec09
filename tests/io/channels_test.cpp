// The channel table: text records, sequential positioning, binary records, scratch files
// and the failures of the file layer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "io/channels.hpp"
#include "io/run_stop.hpp"

namespace quorvel::io {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh empty working directory (scratch files are made there) and
// leaves every channel closed.
class Channels : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "quorvel-channels-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  void TearDown() override {
    close_all_channels();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> directory_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path old_, dir_;
};

TEST_F(Channels, TextRecordsAreCutOrPaddedToTheirWidth) {
  write_file("in", "ABCDEFGH\r\nxy\n\nlast without line end");
  open_text_input(kSetup, "in");
  EXPECT_EQ(read_record(kSetup, 4), "ABCD");
  EXPECT_EQ(read_record(kSetup, 4), "xy  ");
  EXPECT_EQ(read_record(kSetup, 3), "   ");
  EXPECT_EQ(read_record(kSetup), "last without line end");
  EXPECT_EQ(read_record(kSetup), std::nullopt);
  EXPECT_THROW(read_record_required(kSetup, 72), FileLayerError);
  rewind_channel(kSetup);
  EXPECT_EQ(read_record_required(kSetup, 8), "ABCDEFGH");
}

TEST_F(Channels, EmptyFileHasNoRecord) {
  write_file("empty", "");
  open_text_input(kRun, "empty");
  EXPECT_EQ(read_record(kRun, 72), std::nullopt);
}

TEST_F(Channels, OpeningFailuresAreFileLayerErrors) {
  fs::create_directory("adir");
  try {
    open_text_input(kSetup, "adir");
    FAIL() << "a directory opened as a text file";
  } catch (const FileLayerError& e) {
    EXPECT_NE(std::string(e.what()).find("directory"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("adir"), std::string::npos) << e.what();
  }
  EXPECT_THROW(open_text_input(kSetup, "missing"), FileLayerError);
  EXPECT_THROW(open_text_output(kOutput, "adir"), FileLayerError);
  EXPECT_THROW(read_record(kSetup), FileLayerError) << "a failed opening leaves the channel closed";
}

TEST_F(Channels, ExistenceTestOnlyAsksForTheName) {
  write_file("run", "");
  fs::create_directory("adir");
  EXPECT_TRUE(file_exists("run"));
  EXPECT_TRUE(file_exists("run      "));
  EXPECT_TRUE(file_exists("adir"));
  EXPECT_FALSE(file_exists("missing"));
  EXPECT_FALSE(file_exists("    "));
}

// An output file left by an earlier, longer run holds only the new records.
TEST_F(Channels, OutputReplacesAnExistingFile) {
  write_file("OUTPUT", std::string(5000, 'x') + "\n");
  open_text_output(kOutput, "OUTPUT");
  write_record(kOutput, " NEW");
  close_channel(kOutput);
  EXPECT_EQ(read_file("OUTPUT"), " NEW\n");
}

// A replacing channel puts its new file in the place of the name only when it is closed
// complete: an error stop (close_all_channels) or a failed write leaves the name as it was and
// no new file behind; a link of that name is replaced, its target kept.
TEST_F(Channels, ReplacingChannelTakesThePlaceOfTheNameWhenClosed) {
  write_file("t", "old\n");
  open_text_replacing(kTableFirst, "t");
  write_record(kTableFirst, "new");
  close_all_channels();
  EXPECT_EQ(read_file("t"), "old\n");
  EXPECT_EQ(directory_entries(), std::vector<std::string>{"t"});

  open_text_replacing(kTableFirst, "t");
  inject_write_fault(kTableFirst, 2);
  write_record(kTableFirst, "new");
  EXPECT_THROW(close_channel(kTableFirst), FileLayerError);
  EXPECT_EQ(read_file("t"), "old\n");
  EXPECT_EQ(directory_entries(), std::vector<std::string>{"t"});

  fs::create_symlink("t", "link");
  open_text_replacing(kTableFirst, "link");
  write_record(kTableFirst, "new");
  close_channel(kTableFirst);
  EXPECT_EQ(read_file("t"), "old\n");
  EXPECT_EQ(read_file("link"), "new\n");
  EXPECT_FALSE(fs::is_symlink("link"));
}

// Writing after a rewind makes the record written the last of the file; a rewind alone
// changes nothing.
TEST_F(Channels, TextRewindThenWriteTruncates) {
  open_text_output(kOutput, "out");
  write_record(kOutput, "one");
  write_record(kOutput, "two");
  write_record(kOutput, "three");
  rewind_channel(kOutput);
  close_channel(kOutput);
  EXPECT_EQ(read_file("out"), "one\ntwo\nthree\n");
  open_text_output(kOutput, "out");
  write_record(kOutput, "one");
  write_record(kOutput, "two");
  rewind_channel(kOutput);
  write_record(kOutput, "2");
  close_channel(kOutput);
  EXPECT_EQ(read_file("out"), "2\n");
}

TEST_F(Channels, FormattedAndListRecordsGoToTheirChannel) {
  open_text_capture(kOutput);
  static const Format f("(1X,I3,F6.2)");
  write_formatted(kOutput, f, {std::int64_t{7}, 2.5});
  write_list(kOutput, {"ERROR: X"});
  write_list(kOutput, {});
  write_raw(kOutput, "A\nB\n");
  EXPECT_EQ(captured_text(kOutput), "   7  2.50\n ERROR: X\n\nA\nB\n");
}

struct Head {
  std::int64_t n = 0;
  double x = 0;
  std::complex<double> z;
  std::array<double, 3> v{};
  std::string title;
};

TEST_F(Channels, BinaryRecordRoundTripWithPartialReads) {
  open_binary_scratch(kHandOver);
  const std::int64_t n = 3;
  const double x = -1.25;
  const std::complex<double> z(0.5, -2.0);
  const std::array<double, 3> v = {1.0, 2.0, 3.0};
  const std::vector<std::int64_t> big(10000, 42);
  write_binary_record(kHandOver, {binary_item(n), binary_item(x), binary_item(z),
                                  binary_item(std::span<const double>(v)), binary_text("TITLE   ")});
  write_binary_record(kHandOver, {binary_item(std::span<const std::int64_t>(big))});
  write_binary_record(kHandOver, {binary_item(x)});
  rewind_channel(kHandOver);
  {
    BinaryRecordReader r(kHandOver);
    Head h;
    h.n = r.get_int();
    h.x = r.get_double();
    h.z = r.get_complex();
    r.get(std::span<double>(h.v));
    h.title = r.get_text(8);
    EXPECT_EQ(r.bytes_left(), 0u);
    EXPECT_EQ(h.n, n);
    EXPECT_EQ(h.x, x);
    EXPECT_EQ(h.z, z);
    EXPECT_EQ(h.v, v);
    EXPECT_EQ(h.title, "TITLE   ");
  }
  {
    // Only the leading items: the rest of the record is passed over.
    BinaryRecordReader r(kHandOver);
    std::array<std::int64_t, 2> first{};
    r.get(std::span<std::int64_t>(first));
    EXPECT_EQ(first[1], 42);
  }
  {
    BinaryRecordReader r(kHandOver);
    EXPECT_EQ(r.get_double(), x);
    EXPECT_THROW(r.get_int(), FileLayerError) << "a read past the end of the record";
  }
  EXPECT_THROW(BinaryRecordReader{kHandOver}, FileLayerError) << "a read past the end of the file";
}

// A record written after a rewind and a read ends the file: the records behind it go.
TEST_F(Channels, BinaryWriteAfterRewindTruncates) {
  open_binary_scratch(kMagnetic);
  for (std::int64_t k = 1; k <= 3; ++k) write_binary_record(kMagnetic, {binary_item(k)});
  rewind_channel(kMagnetic);
  EXPECT_EQ(BinaryRecordReader(kMagnetic).get_int(), 1);
  const std::int64_t replaced = 20;
  write_binary_record(kMagnetic, {binary_item(replaced)});
  rewind_channel(kMagnetic);
  EXPECT_EQ(BinaryRecordReader(kMagnetic).get_int(), 1);
  EXPECT_EQ(BinaryRecordReader(kMagnetic).get_int(), 20);
  EXPECT_THROW(BinaryRecordReader{kMagnetic}, FileLayerError);
  // Reading at the end after writing, without a rewind, meets the end of the file.
  write_binary_record(kMagnetic, {binary_item(replaced)});
  EXPECT_THROW(BinaryRecordReader{kMagnetic}, FileLayerError);
}

TEST_F(Channels, ScratchFilesHaveNoName) {
  open_binary_scratch(kHandOver);
  open_binary_scratch(kMagnetic);
  for (int u = 7; u <= 10; ++u) open_text_scratch(u);
  const std::int64_t k = 1;
  write_binary_record(kHandOver, {binary_item(k)});
  write_record(8, "text");
  EXPECT_TRUE(directory_entries().empty());
  close_all_channels();
  EXPECT_TRUE(directory_entries().empty());
}

// Where each open scratch file lives: memory files and unnamed files in the working directory.
struct ScratchPlaces {
  int in_memory = 0, in_directory = 0;
};

ScratchPlaces scratch_places(const fs::path& dir) {
  ScratchPlaces p;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    if (target.find("memfd:quorvel-scratch") != std::string::npos) ++p.in_memory;
    if (target.rfind(dir.string() + "/", 0) == 0 && target.find("(deleted)") != std::string::npos)
      ++p.in_directory;
  }
  return p;
}

// A scratch file stays in memory only where the available memory exceeds twice its expected
// size plus the resident storage of the run; otherwise it moves to an unnamed file in the
// working directory, records and position kept.
TEST_F(Channels, ScratchFileMovesToDiskWhereMemoryIsShort) {
  constexpr std::uint64_t MB = std::uint64_t{1} << 20;
  struct Case {
    long long available;  // injected MemAvailable in bytes; -1: the machine's own
    std::uint64_t bytes, resident;
    bool stays_in_memory;
  } const cases[] = {
      {static_cast<long long>(1024 * MB), 100 * MB, 100 * MB, true},
      {static_cast<long long>(301 * MB), 100 * MB, 100 * MB, true},
      {static_cast<long long>(300 * MB), 100 * MB, 100 * MB, false},
      {static_cast<long long>(250 * MB), 100 * MB, 100 * MB, false},
      {-1, std::uint64_t{1} << 60, 0, false},  // more than any machine holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.available) + " bytes available");
    inject_available_memory(c.available);
    open_binary_scratch(kHandOver);
    open_text_scratch(8);
    ASSERT_TRUE(scratch_in_memory(kHandOver));
    for (std::int64_t k = 1; k <= 3; ++k) write_binary_record(kHandOver, {binary_item(k)});
    rewind_channel(kHandOver);
    EXPECT_EQ(BinaryRecordReader(kHandOver).get_int(), 1);
    write_record(8, "text");
    expect_scratch_size(kHandOver, c.bytes, c.resident);
    expect_scratch_size(8, c.bytes, c.resident);
    EXPECT_EQ(scratch_in_memory(kHandOver), c.stays_in_memory);
    EXPECT_EQ(scratch_in_memory(8), c.stays_in_memory);
    const ScratchPlaces p = scratch_places(dir_);
    // In memory: the binary file's stripes and the text file.
    EXPECT_EQ(p.in_memory, c.stays_in_memory ? kMemoryStripes + 1 : 0);
    EXPECT_EQ(p.in_directory, c.stays_in_memory ? 0 : 2);
    // The position is kept: the next record follows the first and ends the file.
    const std::int64_t replaced = 20;
    write_binary_record(kHandOver, {binary_item(replaced)});
    rewind_channel(kHandOver);
    EXPECT_EQ(BinaryRecordReader(kHandOver).get_int(), 1);
    EXPECT_EQ(BinaryRecordReader(kHandOver).get_int(), 20);
    EXPECT_THROW(BinaryRecordReader{kHandOver}, FileLayerError);
    write_record(8, "more text");
    close_all_channels();
    EXPECT_TRUE(directory_entries().empty());
  }
  inject_available_memory(-1);
}

// A memory file that grows without an expectation (a text scratch file of the magnetic
// part) moves to disk once it reaches 64 MB on a machine without twice that available.
TEST_F(Channels, GrowingScratchFileMovesToDiskWhereMemoryIsShort) {
  constexpr long long MB = 1 << 20;
  for (const long long available : {1000 * MB, 100 * MB}) {
    SCOPED_TRACE(std::to_string(available / MB) + " MB available");
    inject_available_memory(available);
    open_text_scratch(7);
    const std::string line(999, 'x');
    for (int k = 0; k < 70 * 1024 && scratch_in_memory(7); ++k) write_record(7, line);
    EXPECT_EQ(scratch_in_memory(7), available > 200 * MB);
    write_record(7, line);
    close_all_channels();
    EXPECT_TRUE(directory_entries().empty());
  }
  inject_available_memory(-1);
}

TEST_F(Channels, FullDiskIsAFileLayerError) {
  open_text_output(kOutput, "out");
  inject_write_fault(kOutput, 10);
  write_record(kOutput, "a record longer than ten bytes");
  EXPECT_THROW(close_channel(kOutput), FileLayerError);
  EXPECT_FALSE(channel_open(kOutput)) << "the channel is closed even when its last write failed";

  open_binary_scratch(kHandOver);
  inject_write_fault(kHandOver, 8);
  const double x = 1;
  EXPECT_THROW(write_binary_record(kHandOver, {binary_item(x)}), FileLayerError);
}

TEST_F(Channels, WrongKindOfAccessIsRefused) {
  open_text_capture(kOutput);
  EXPECT_THROW(read_record(kOutput), FileLayerError);
  EXPECT_THROW(BinaryRecordReader{kOutput}, FileLayerError);
  EXPECT_THROW(write_record(kRun, "x"), FileLayerError) << "channel not open";
}

}  // namespace
}  // namespace quorvel::io

namespace quorvel::io {
namespace {

// An error stop leaves its line, in free format, as the last record of the output file and
// carries the stop word, if any, to the main routine.
TEST(RunStops, ErrorLineThenStop) {
  open_text_capture(kOutput);
  EXPECT_THROW(error_stop("ERROR READING CELL PARAMETERS"), RunStop);
  try {
    error_stop_with_word("ERROR: DIMENSION NDD2 TOO SMALL", "NDD2");
  } catch (const RunStop& s) {
    EXPECT_EQ(s.word(), "NDD2");
  }
  try {
    word_stop("GOTO-FEHLER");
  } catch (const RunStop& s) {
    EXPECT_EQ(s.word(), "GOTO-FEHLER");
  }
  EXPECT_EQ(captured_text(kOutput), " ERROR READING CELL PARAMETERS\n ERROR: DIMENSION NDD2 TOO SMALL\n");
  close_all_channels();
}

}  // namespace
}  // namespace quorvel::io
