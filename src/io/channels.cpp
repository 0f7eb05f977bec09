#include "io/channels.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/memory_limits.hpp"
#include "io/work_team.hpp"
#include "io/run_stop.hpp"

namespace quorvel::io {

namespace {

constexpr int kMaxUnit = 100;
constexpr std::size_t kFlushAt = std::size_t{1} << 20;

enum class Kind { Closed, TextIn, TextOut, TextCapture, Binary };

// A binary scratch file held in memory across kStripes memory files: byte x of the file is in
// stripe (x / kStripeUnit) mod kStripes. A memory file takes in new pages one at a time
// under a lock of its own, which made the 1.4 GB hand-over file of f7 cost 1.2 to 1.7 s on a
// machine whose fresh pages come slowly; the stripes of a large record are written and read
// by the work team at once, each by one thread. Small pieces go to their stripes directly.
constexpr int kStripes = kMemoryStripes;
constexpr std::uint64_t kStripeUnit = std::uint64_t{1} << 20;

class StripedFile {
 public:
  // The memory files; false when they cannot all be made.
  bool open() {
    for (int k = 0; k < kStripes; ++k) {
#ifdef MFD_CLOEXEC
      const int fd = ::memfd_create("quorvel-scratch", MFD_CLOEXEC);
#else
      const int fd = -1;
#endif
      if (fd < 0) {
        close_all();
        return false;
      }
      fds_.push_back(fd);
    }
    return true;
  }
  // The stripes are closed on the work team: closing a memory file gives its pages back,
  // which for a hand-over file of a large basis takes as long as writing it.
  void close_all() {
    parallel_ranges(static_cast<std::int64_t>(fds_.size()), 1, [this](std::int64_t k0, std::int64_t k1) {
      for (std::int64_t k = k0; k < k1; ++k) ::close(fds_[static_cast<std::size_t>(k)]);
    });
    fds_.clear();
  }
  std::uint64_t size() const { return size_; }

  // Writes or reads n bytes at byte `at` of the file; a read stops at the end of the file.
  // Returns the bytes moved, or -1 with errno set.
  ssize_t write_at(const char* p, std::size_t n, std::uint64_t at) {
    if (!move(const_cast<char*>(p), n, at, true)) return -1;
    size_ = std::max<std::uint64_t>(size_, at + n);
    return static_cast<ssize_t>(n);
  }
  ssize_t read_at(char* p, std::size_t n, std::uint64_t at) const {
    if (at >= size_) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - at));
    if (!const_cast<StripedFile*>(this)->move(p, n, at, false)) return -1;
    return static_cast<ssize_t>(n);
  }
  // The file ends at byte `length`.
  bool truncate(std::uint64_t length) {
    const std::uint64_t units = length / kStripeUnit, rest = length % kStripeUnit;
    for (int k = 0; k < kStripes; ++k) {
      const auto s = static_cast<std::uint64_t>(k);
      const std::uint64_t whole = units > s ? (units - s - 1) / kStripes + 1 : 0;
      std::uint64_t bytes = whole * kStripeUnit;
      if (units % kStripes == s) bytes += rest;
      if (::ftruncate(fds_[static_cast<std::size_t>(k)], static_cast<off_t>(bytes)) != 0) return false;
    }
    size_ = length;
    return true;
  }

  // stdio's view of the file (fopencookie): position, read, write, seek, close.
  std::uint64_t position = 0;

 private:
  // Moves bytes [at, at + n) of the file between p and the stripes, one unit at a time; a
  // transfer of several units runs its stripes on the work team, piece k taking the units
  // first + k, first + k + kStripes, ... (all of one stripe).
  bool move(char* p, std::size_t n, std::uint64_t at, bool writing) {
    if (n == 0) return true;
    const std::uint64_t first = at / kStripeUnit, last = (at + n - 1) / kStripeUnit;
    std::atomic<int> error{0};
    const auto stripe_part = [&](std::int64_t k0, std::int64_t k1) {
      for (std::int64_t k = k0; k < k1; ++k)
        for (std::uint64_t u = first + static_cast<std::uint64_t>(k); u <= last; u += kStripes) {
          const std::uint64_t from = std::max(at, u * kStripeUnit);
          const std::uint64_t to = std::min<std::uint64_t>(at + n, (u + 1) * kStripeUnit);
          auto off = static_cast<off_t>((u / kStripes) * kStripeUnit + (from - u * kStripeUnit));
          char* q = p + (from - at);
          std::size_t left = static_cast<std::size_t>(to - from);
          const int fd = fds_[static_cast<std::size_t>(u % kStripes)];
          while (left > 0) {
            const ssize_t r = writing ? ::pwrite(fd, q, left, off) : ::pread(fd, q, left, off);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
              error.store(r < 0 ? errno : EIO);
              return;
            }
            q += r;
            off += r;
            left -= static_cast<std::size_t>(r);
          }
        }
    };
    const std::uint64_t units = last - first + 1;
    if (units == 1)
      stripe_part(0, 1);
    else
      parallel_ranges(static_cast<std::int64_t>(std::min<std::uint64_t>(units, kStripes)), 1, stripe_part);
    if (error.load() != 0) {
      errno = error.load();
      return false;
    }
    return true;
  }

  std::vector<int> fds_;
  std::uint64_t size_ = 0;
};

ssize_t striped_read(void* cookie, char* buf, std::size_t n) {
  auto* f = static_cast<StripedFile*>(cookie);
  const ssize_t k = f->read_at(buf, n, f->position);
  if (k > 0) f->position += static_cast<std::uint64_t>(k);
  return k;
}

ssize_t striped_write(void* cookie, const char* buf, std::size_t n) {
  auto* f = static_cast<StripedFile*>(cookie);
  const ssize_t k = f->write_at(buf, n, f->position);
  if (k > 0) f->position += static_cast<std::uint64_t>(k);
  return k;
}

int striped_seek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<StripedFile*>(cookie);
  const auto base = static_cast<off64_t>(whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->size());
  const off64_t to = base + *offset;
  if (to < 0) {
    errno = EINVAL;
    return -1;
  }
  f->position = static_cast<std::uint64_t>(to);
  *offset = to;
  return 0;
}

int striped_close(void* cookie) {
  auto* f = static_cast<StripedFile*>(cookie);
  f->close_all();
  delete f;
  return 0;
}

// A stdio stream over a new striped file in memory, or nullptr.
std::FILE* open_striped(StripedFile*& striped) {
  auto* f = new StripedFile;
  if (!f->open()) {
    delete f;
    return nullptr;
  }
  const cookie_io_functions_t io{striped_read, striped_write, striped_seek, striped_close};
  std::FILE* stream = ::fopencookie(f, "w+b", io);
  if (stream == nullptr) {
    f->close_all();
    delete f;
    return nullptr;
  }
  striped = f;
  return stream;
}

struct Channel {
  Kind kind = Kind::Closed;
  int fd = -1;
  bool scratch = false;
  bool in_memory = false;  // a scratch file held in an anonymous memory file
  std::uint64_t memory_bytes = 0;         // bytes written to it so far
  std::uint64_t next_memory_check = 0;    // the size at which memory is looked at again
  std::string name;
  // Text output that replaces `name`: the new file the records go to, renamed over `name`
  // when the channel is closed.
  std::string replacement;
  // Text input: the whole file, and the position of the next record.
  std::string data;
  std::size_t pos = 0;
  // Text output: records not yet written to the file (or all of them, for a capture).
  std::string buf;
  // Text output after a rewind: the old records stay until the first new record is written,
  // which then becomes the first record of the file.
  bool cut_before_write = false;
  // Binary: stdio stream over fd, or over `striped` (a binary scratch file in memory).
  std::FILE* stream = nullptr;
  StripedFile* striped = nullptr;
  bool maybe_behind_end = false;  // after a rewind or a read: a write must cut the rest
  bool last_was_write = false;    // stdio needs a positioning call between write and read
  long long fault_after = -1;     // injected full-disk fault: bytes still allowed
};

std::array<Channel, kMaxUnit>& table() {
  static std::array<Channel, kMaxUnit> t;
  return t;
}

std::string describe(int unit, const Channel& c) {
  std::string s = "channel " + std::to_string(unit);
  if (!c.name.empty()) s += " ('" + c.name + "')";
  return s;
}

[[noreturn]] void fail(int unit, const Channel& c, const std::string& what) {
  throw FileLayerError("quorvel: " + describe(unit, c) + ": " + what);
}

[[noreturn]] void fail_errno(int unit, const Channel& c, const std::string& what) {
  const int e = errno;
  fail(unit, c, what + ": " + std::strerror(e));
}

Channel& slot(int unit) {
  if (unit < 0 || unit >= kMaxUnit) throw FileLayerError("quorvel: channel " + std::to_string(unit) + " out of range");
  return table()[static_cast<std::size_t>(unit)];
}

Channel& open_slot(int unit, Kind kind) {
  Channel& c = slot(unit);
  if (c.kind != kind) {
    if (c.kind == Kind::Closed) fail(unit, c, "not open");
    fail(unit, c, "wrong kind of access for this channel");
  }
  return c;
}

Channel& fresh_slot(int unit) {
  Channel& c = slot(unit);
  if (c.kind != Kind::Closed) close_channel(unit);
  const long long fault = c.fault_after;  // a fault injected before the opening stays armed
  c = Channel{};
  c.fault_after = fault;
  return c;
}

std::string trimmed(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name.substr(0, n));
}

// Allowance left under an injected fault; throws once it is used up.
void charge(int unit, Channel& c, std::size_t bytes) {
  if (c.fault_after < 0) return;
  if (static_cast<long long>(bytes) > c.fault_after) {
    c.fault_after = 0;
    errno = ENOSPC;
    fail_errno(unit, c, "write failed");
  }
  c.fault_after -= static_cast<long long>(bytes);
}

void write_all(int unit, Channel& c, const char* p, std::size_t n) {
  charge(unit, c, n);
  while (n > 0) {
    const ssize_t k = ::write(c.fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      fail_errno(unit, c, "write failed");
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

// An unnamed file in the working directory, or -1.
int disk_scratch_fd() {
#ifdef O_TMPFILE
  int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  char tmpl[] = "./.quorvel-scratch-XXXXXX";
  int fd2 = ::mkstemp(tmpl);
  if (fd2 >= 0) ::unlink(tmpl);
  return fd2;
}

// A scratch file lives in memory (an anonymous memory file, as on a memory-backed /tmp): the
// f7 hand-over file is 31 records of 47 MB, which a disk-backed file of this machine took
// 2.8 s to take in and a memory file 0.4 s. It has no name and vanishes when closed. Where
// memory files are not available it is an unnamed file in the working directory.
int scratch_fd(bool& in_memory) {
  in_memory = false;
#ifdef MFD_CLOEXEC
  const int mfd = ::memfd_create("quorvel-scratch", MFD_CLOEXEC);
  if (mfd >= 0) {
    in_memory = true;
    return mfd;
  }
#endif
  return disk_scratch_fd();
}

long long injected_available_memory = -1;

// MemAvailable of /proc/meminfo in bytes (what the kernel can give without swapping,
// evictable page cache included), or nothing when it cannot be read.
std::optional<std::uint64_t> machine_available_memory() {
  if (injected_available_memory >= 0) return static_cast<std::uint64_t>(injected_available_memory);
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (f == nullptr) return std::nullopt;
  std::optional<std::uint64_t> bytes;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
      bytes = static_cast<std::uint64_t>(kb) * 1024;
      break;
    }
  std::fclose(f);
  return bytes;
}

// The memory the run may still take: the machine's available memory, or less where a memory
// limit of the process's control groups leaves less (a batch job's or a container's limit,
// which MemAvailable does not show; memory-file pages count against it and cannot be
// reclaimed without swap, so a memory file beyond it ends the run by the out-of-memory
// killer). Nothing when neither can be read.
std::optional<std::uint64_t> available_memory() {
  const std::optional<std::uint64_t> machine = machine_available_memory();
  const std::optional<std::uint64_t> group = control_group_room();
  if (machine && group) return std::min(*machine, *group);
  return machine ? machine : group;
}

// Can the machine's memory hold a memory file of `bytes` beside `resident` bytes of the run:
// is the available memory more than twice the file plus the resident storage? Memory that
// cannot be read counts as enough.
bool memory_holds(std::uint64_t bytes, std::uint64_t resident) {
  const std::optional<std::uint64_t> available = available_memory();
  return !available || *available > 2 * bytes + resident;
}

// Copies the whole of file `from` into the empty file `to`.
void copy_file(int unit, const Channel& c, int from, int to) {
  char buf[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t k = ::pread(from, buf, sizeof buf, at);
    if (k < 0) {
      if (errno == EINTR) continue;
      fail_errno(unit, c, "read failed");
    }
    if (k == 0) return;
    for (ssize_t done = 0; done < k;) {
      const ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(k - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail_errno(unit, c, "write failed");
      }
      done += w;
    }
    at += k;
  }
}

// Copies the whole of the striped file `from` into the empty file `to`.
void copy_striped_file(int unit, const Channel& c, const StripedFile& from, int to) {
  std::vector<char> buf(kStripeUnit);
  for (std::uint64_t at = 0; at < from.size();) {
    const ssize_t k = from.read_at(buf.data(), buf.size(), at);
    if (k <= 0) fail_errno(unit, c, "read failed");
    for (ssize_t done = 0; done < k;) {
      const ssize_t w = ::write(to, buf.data() + done, static_cast<std::size_t>(k - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail_errno(unit, c, "write failed");
      }
      done += w;
    }
    at += static_cast<std::uint64_t>(k);
  }
}

// Moves an in-memory scratch file to an unnamed file in the working directory, its records
// and position kept. Where no such file can be made it stays in memory.
void move_to_disk(int unit, Channel& c) {
  if (c.kind == Kind::Binary && std::fflush(c.stream) != 0) fail_errno(unit, c, "write failed");
  const int fd = disk_scratch_fd();
  if (fd < 0) return;
  try {
    if (c.striped != nullptr)
      copy_striped_file(unit, c, *c.striped, fd);
    else
      copy_file(unit, c, c.fd, fd);
  } catch (const FileLayerError&) {
    ::close(fd);
    throw;
  }
  const off_t at = c.kind == Kind::Binary ? static_cast<off_t>(std::ftell(c.stream)) : ::lseek(c.fd, 0, SEEK_CUR);
  if (at < 0 || ::lseek(fd, at, SEEK_SET) != at) {
    ::close(fd);
    fail_errno(unit, c, "write failed");
  }
  if (c.kind == Kind::Binary) {
    std::FILE* stream = ::fdopen(fd, "w+b");
    if (stream == nullptr) {
      ::close(fd);
      fail_errno(unit, c, "cannot create a scratch file");
    }
    std::setvbuf(stream, nullptr, _IOFBF, kFlushAt);
    std::fclose(c.stream);  // a striped file's memory files go with it
    c.stream = stream;
    c.striped = nullptr;
  } else {
    ::close(c.fd);
  }
  c.fd = fd;
  c.in_memory = false;
}

// A memory file that grows beyond what was expected of it (the text scratch files of the
// magnetic part grow with the number of temperatures) is looked at again each time it
// doubles, from 64 MB on, and moves to disk when memory no longer holds it twice.
constexpr std::uint64_t kFirstMemoryCheck = std::uint64_t{64} << 20;

void note_growth(int unit, Channel& c, std::size_t bytes) {
  if (!c.in_memory) return;
  c.memory_bytes += bytes;
  if (c.memory_bytes < std::max(c.next_memory_check, kFirstMemoryCheck)) return;
  c.next_memory_check = 2 * c.memory_bytes;
  if (!memory_holds(c.memory_bytes, 0)) move_to_disk(unit, c);
}

// Writes the buffered records; the buffer keeps its capacity for the next records.
void flush_text(int unit, Channel& c) {
  if (c.kind != Kind::TextOut || c.buf.empty()) return;
  if (c.cut_before_write) {
    if (::ftruncate(c.fd, 0) != 0) fail_errno(unit, c, "write failed");
    c.cut_before_write = false;
  }
  write_all(unit, c, c.buf.data(), c.buf.size());
  const std::size_t written = c.buf.size();
  c.buf.clear();
  note_growth(unit, c, written);
}

[[noreturn]] void refuse_kind(int unit, const Channel& c, const char* access, mode_t mode) {
  fail(unit, c, std::string("cannot open for ") + access +
                    (S_ISDIR(mode) ? ": it is a directory" : ": not a regular file"));
}

// A name that exists as something other than a regular file (a directory, a FIFO, a device)
// is refused before it is opened: opening a FIFO waits for its other end, maybe for ever.
void refuse_unless_regular(int unit, const Channel& c, const char* access) {
  struct stat st {};
  if (::stat(c.name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) refuse_kind(unit, c, access, st.st_mode);
}

// The file opened without waiting (O_NONBLOCK) must still be a regular file; it is then read
// and written as one that blocks.
void keep_if_regular(int unit, const Channel& c, int fd, const char* access) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refuse_kind(unit, c, access, st.st_mode);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Creates the new file that will replace c.name: beside it (same directory, so that the
// rename stays within one file system), hidden, named for the process, created exclusively
// and never through a link. Returns its descriptor and sets c.replacement, or -1 (errno set).
int create_replacement(Channel& c) {
  static unsigned serial = 0;
  const std::size_t slash = c.name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = c.name.substr(0, base) + "." + c.name.substr(base) + ".new-" +
                             std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      c.replacement = temp;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Closes a text output channel. Its buffered records are written out (those of a scratch
// file are dropped: it vanishes here). A replacing channel's new file takes the place of its
// name when `complete`; otherwise, or when a write or the rename fails, the new file is
// removed and the name keeps what it held. A failure is reported after the descriptor is
// closed.
void close_text_output(int unit, Channel& c, bool complete) {
  std::string report;
  try {
    if (!c.scratch && (complete || c.replacement.empty())) flush_text(unit, c);
  } catch (const FileLayerError& e) {
    report = e.what();
  }
  if (::close(c.fd) != 0 && report.empty() && !c.replacement.empty()) {
    const int e = errno;
    report = "quorvel: " + describe(unit, c) + ": write failed: " + std::strerror(e);
  }
  if (!c.replacement.empty()) {
    if (complete && report.empty() && ::rename(c.replacement.c_str(), c.name.c_str()) != 0) {
      const int e = errno;
      report = "quorvel: " + describe(unit, c) + ": cannot put the new file in its place: " + std::strerror(e);
    }
    if (!complete || !report.empty()) ::unlink(c.replacement.c_str());
  }
  if (!report.empty()) throw FileLayerError(report);
}

}  // namespace

void open_text_input(int unit, const std::string& name) {
  Channel& c = fresh_slot(unit);
  c.name = trimmed(name);
  refuse_unless_regular(unit, c, "reading");
  const int fd = ::open(c.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail_errno(unit, c, "cannot open");
  keep_if_regular(unit, c, fd, "reading");
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      fail_errno(unit, c, "read failed");
    }
    if (k == 0) break;
    data.append(buf, static_cast<std::size_t>(k));
  }
  ::close(fd);
  c.kind = Kind::TextIn;
  c.data = std::move(data);
}

void open_text_memory(int unit, std::string contents) {
  Channel& c = fresh_slot(unit);
  c.kind = Kind::TextIn;
  c.name = "memory";
  c.data = std::move(contents);
}

void open_text_output(int unit, const std::string& name) {
  Channel& c = fresh_slot(unit);
  c.name = trimmed(name);
  refuse_unless_regular(unit, c, "writing");
  const int fd = ::open(c.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) fail_errno(unit, c, "cannot open for writing");
  keep_if_regular(unit, c, fd, "writing");
  c.kind = Kind::TextOut;
  c.fd = fd;
}

void open_text_replacing(int unit, const std::string& name) {
  Channel& c = fresh_slot(unit);
  c.name = trimmed(name);
  struct stat st {};
  if (::lstat(c.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) refuse_kind(unit, c, "writing", st.st_mode);
  const int fd = create_replacement(c);
  if (fd < 0) fail_errno(unit, c, "cannot create its new file beside it");
  c.kind = Kind::TextOut;
  c.fd = fd;
}

void open_text_capture(int unit) {
  Channel& c = fresh_slot(unit);
  c.kind = Kind::TextCapture;
  c.name = "memory";
}

void open_text_scratch(int unit) {
  Channel& c = fresh_slot(unit);
  c.name = "scratch";
  const int fd = scratch_fd(c.in_memory);
  if (fd < 0) fail_errno(unit, c, "cannot create a scratch file");
  c.kind = Kind::TextOut;
  c.fd = fd;
  c.scratch = true;
}

void open_binary_scratch(int unit) {
  Channel& c = fresh_slot(unit);
  c.name = "scratch";
  c.stream = open_striped(c.striped);
  if (c.stream != nullptr) {
    std::setvbuf(c.stream, nullptr, _IOFBF, kFlushAt);
    c.in_memory = true;
    c.kind = Kind::Binary;
    c.scratch = true;
    return;
  }
  const int fd = disk_scratch_fd();
  if (fd < 0) fail_errno(unit, c, "cannot create a scratch file");
  c.stream = ::fdopen(fd, "w+b");
  if (c.stream == nullptr) {
    ::close(fd);
    fail_errno(unit, c, "cannot create a scratch file");
  }
  std::setvbuf(c.stream, nullptr, _IOFBF, kFlushAt);
  c.kind = Kind::Binary;
  c.fd = fd;
  c.scratch = true;
}

namespace {

void close_slot(int unit, bool complete) {
  Channel& c = slot(unit);
  Channel old = std::move(c);
  c = Channel{};
  switch (old.kind) {
    case Kind::TextOut:
      close_text_output(unit, old, complete);
      break;
    case Kind::Binary:
      std::fclose(old.stream);
      break;
    default:
      break;
  }
}

}  // namespace

void close_channel(int unit) { close_slot(unit, true); }

void close_all_channels() {
  std::string first_failure;
  for (int u = 0; u < kMaxUnit; ++u) {
    try {
      close_slot(u, false);
    } catch (const FileLayerError& e) {
      if (first_failure.empty()) first_failure = e.what();
    }
  }
  if (!first_failure.empty()) throw FileLayerError(first_failure);
}

bool channel_open(int unit) { return slot(unit).kind != Kind::Closed; }

bool file_exists(std::string_view name) {
  const std::string n = trimmed(name);
  if (n.empty()) return false;
  struct stat st {};
  return ::stat(n.c_str(), &st) == 0;
}

std::optional<std::string> read_record(int unit) {
  Channel& c = open_slot(unit, Kind::TextIn);
  if (c.pos >= c.data.size()) return std::nullopt;
  const std::size_t end = c.data.find('\n', c.pos);
  const std::size_t stop = end == std::string::npos ? c.data.size() : end;
  std::string line = c.data.substr(c.pos, stop - c.pos);
  c.pos = end == std::string::npos ? c.data.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> read_record(int unit, std::size_t width) {
  std::optional<std::string> line = read_record(unit);
  if (line) line->resize(width, ' ');
  return line;
}

std::string read_record_required(int unit, std::size_t width) {
  std::optional<std::string> line = read_record(unit, width);
  if (!line) fail(unit, slot(unit), "read past end of file");
  return *line;
}

void write_record(int unit, std::string_view text) {
  Channel& c = slot(unit);
  if (c.kind != Kind::TextOut && c.kind != Kind::TextCapture) open_slot(unit, Kind::TextOut);
  c.buf.append(text);
  c.buf.push_back('\n');
  if (c.kind == Kind::TextOut && c.buf.size() >= kFlushAt) flush_text(unit, c);
}

void write_raw(int unit, std::string_view records) {
  Channel& c = slot(unit);
  if (c.kind != Kind::TextOut && c.kind != Kind::TextCapture) open_slot(unit, Kind::TextOut);
  c.buf.append(records);
  if (c.kind == Kind::TextOut && c.buf.size() >= kFlushAt) flush_text(unit, c);
}

void write_formatted(int unit, const Format& format, std::span<const Value> items) {
  Channel& c = slot(unit);
  if (c.kind != Kind::TextOut && c.kind != Kind::TextCapture) open_slot(unit, Kind::TextOut);
  format.render(items, c.buf);
  if (c.kind == Kind::TextOut && c.buf.size() >= kFlushAt) flush_text(unit, c);
}

void write_formatted(int unit, const Format& format, std::initializer_list<Value> items) {
  write_formatted(unit, format, std::span<const Value>(items.begin(), items.size()));
}

void write_list(int unit, std::span<const Value> items) { write_record(unit, list_record(items)); }

void write_list(int unit, std::initializer_list<Value> items) {
  write_record(unit, list_record(items));
}

const std::string& captured_text(int unit) { return open_slot(unit, Kind::TextCapture).buf; }

void rewind_channel(int unit) {
  Channel& c = slot(unit);
  switch (c.kind) {
    case Kind::TextIn:
      c.pos = 0;
      break;
    case Kind::TextOut:
      flush_text(unit, c);
      if (::lseek(c.fd, 0, SEEK_SET) != 0) fail_errno(unit, c, "rewind failed");
      c.cut_before_write = true;
      break;
    case Kind::TextCapture:
      c.buf.clear();
      break;
    case Kind::Binary:
      if (std::fseek(c.stream, 0, SEEK_SET) != 0) fail_errno(unit, c, "rewind failed");
      c.maybe_behind_end = true;
      c.last_was_write = false;
      break;
    case Kind::Closed:
      fail(unit, c, "not open");
  }
}

void write_binary_record(int unit, std::initializer_list<BinaryItem> items) {
  Channel& c = open_slot(unit, Kind::Binary);
  if (c.maybe_behind_end) {
    // A sequential file ends after the last record written: the records behind the
    // position go. (The fseek also makes the switch from reading to writing legal.)
    const long at = std::ftell(c.stream);
    if (at < 0 || std::fseek(c.stream, at, SEEK_SET) != 0 ||
        (c.striped != nullptr ? !c.striped->truncate(static_cast<std::uint64_t>(at))
                              : ::ftruncate(c.fd, at) != 0))
      fail_errno(unit, c, "write failed");
    c.maybe_behind_end = false;
  }
  c.last_was_write = true;
  std::uint64_t bytes = 0;
  for (const BinaryItem& it : items) bytes += it.bytes;
  charge(unit, c, bytes + sizeof bytes);
  if (std::fwrite(&bytes, sizeof bytes, 1, c.stream) != 1) fail_errno(unit, c, "write failed");
  for (const BinaryItem& it : items)
    if (it.bytes > 0 && std::fwrite(it.data, 1, it.bytes, c.stream) != it.bytes)
      fail_errno(unit, c, "write failed");
  note_growth(unit, c, bytes + sizeof bytes);
}

BinaryRecordReader::BinaryRecordReader(int unit) : unit_(unit), left_(0) {
  Channel& c = open_slot(unit, Kind::Binary);
  if (c.last_was_write && std::fseek(c.stream, 0, SEEK_CUR) != 0) fail_errno(unit, c, "read failed");
  c.last_was_write = false;
  c.maybe_behind_end = true;
  std::uint64_t bytes = 0;
  if (std::fread(&bytes, sizeof bytes, 1, c.stream) != 1) {
    if (std::ferror(c.stream)) fail_errno(unit, c, "read failed");
    fail(unit, c, "read past end of file");
  }
  left_ = static_cast<std::size_t>(bytes);
}

BinaryRecordReader::~BinaryRecordReader() {
  Channel& c = slot(unit_);
  if (c.kind == Kind::Binary && left_ > 0) std::fseek(c.stream, static_cast<long>(left_), SEEK_CUR);
}

void BinaryRecordReader::take(void* dst, std::size_t bytes) {
  Channel& c = open_slot(unit_, Kind::Binary);
  if (bytes > left_) fail(unit_, c, "read past end of record");
  if (bytes > 0 && std::fread(dst, 1, bytes, c.stream) != bytes) {
    if (std::ferror(c.stream)) fail_errno(unit_, c, "read failed");
    fail(unit_, c, "read past end of file");
  }
  left_ -= bytes;
}

std::int64_t BinaryRecordReader::get_int() {
  std::int64_t v;
  take(&v, sizeof v);
  return v;
}
double BinaryRecordReader::get_double() {
  double v;
  take(&v, sizeof v);
  return v;
}
std::complex<double> BinaryRecordReader::get_complex() {
  std::complex<double> v;
  take(&v, sizeof v);
  return v;
}
void BinaryRecordReader::get(std::span<std::int64_t> dst) { take(dst.data(), dst.size_bytes()); }
void BinaryRecordReader::get(std::span<double> dst) { take(dst.data(), dst.size_bytes()); }
void BinaryRecordReader::get(std::span<std::complex<double>> dst) {
  take(dst.data(), dst.size_bytes());
}
FilePart BinaryRecordReader::skip_part(std::size_t bytes) {
  Channel& c = open_slot(unit_, Kind::Binary);
  if (bytes > left_) fail(unit_, c, "read past end of record");
  const long at = std::ftell(c.stream);
  if (at < 0) fail_errno(unit_, c, "read failed");
  // The seek drops what the stream had read ahead; the stretch is read from the descriptor.
  if (std::fseek(c.stream, at + static_cast<long>(bytes), SEEK_SET) != 0) fail_errno(unit_, c, "read failed");
  left_ -= bytes;
  return FilePart{unit_, c.fd, c.striped, static_cast<std::uint64_t>(at), bytes};
}

void read_file_part(const FilePart& part, std::size_t from, void* dst, std::size_t n) {
  const Channel& c = slot(part.unit);
  if (from > part.bytes || n > part.bytes - from) fail(part.unit, c, "read past end of record");
  char* p = static_cast<char*>(dst);
  auto at = static_cast<off_t>(part.offset + from);
  const auto* striped = static_cast<const StripedFile*>(part.striped);
  while (n > 0) {
    const ssize_t k = striped != nullptr ? striped->read_at(p, n, static_cast<std::uint64_t>(at))
                                         : ::pread(part.fd, p, n, at);
    if (k < 0) {
      if (errno == EINTR) continue;
      fail_errno(part.unit, c, "read failed");
    }
    if (k == 0) fail(part.unit, c, "read past end of file");
    p += k;
    at += k;
    n -= static_cast<std::size_t>(k);
  }
}

std::string BinaryRecordReader::get_text(std::size_t chars) {
  std::string s(chars, ' ');
  take(s.data(), chars);
  return s;
}

void expect_scratch_size(int unit, std::uint64_t bytes, std::uint64_t resident) {
  Channel& c = slot(unit);
  if (!c.scratch || !c.in_memory || memory_holds(bytes, resident)) return;
  move_to_disk(unit, c);
}

bool scratch_in_memory(int unit) {
  const Channel& c = slot(unit);
  return c.scratch && c.in_memory;
}

void inject_write_fault(int unit, long long bytes) { slot(unit).fault_after = bytes; }

void inject_available_memory(long long bytes) { injected_available_memory = bytes; }

}  // namespace quorvel::io
