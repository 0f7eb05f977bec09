#include "main/main_routine.hpp"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <csignal>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <exception>

#include "algebra/lapack.hpp"
#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/free_format.hpp"
#include "io/large_array.hpp"
#include "io/run_stop.hpp"
#include "operators/operators.hpp"
#include "run/run.hpp"
#include "run/run_timing.hpp"
#include "tables/table_writers.hpp"

namespace quorvel::main {

std::int64_t IN = 5;
std::int64_t IOUT = 6;
std::int64_t ISCR = 2;

namespace {

constexpr std::size_t kNameLength = 20;

// Console input ended during the file dialogue.
struct ConsoleEnded {};

// A typed name that the program refuses to use (it would overwrite an input or a table).
struct RefusedName {
  std::string message;
};

// Results that would be subnormal become zero, and subnormal operands count as zero.
void set_floating_point_mode() {
#if defined(__SSE__)
  _mm_setcsr(_mm_getcsr() | 0x8040);  // MXCSR: FTZ (bit 15) and DAZ (bit 6)
#elif defined(__aarch64__)
  std::uint64_t fpcr;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= std::uint64_t{1} << 24;  // FZ: flushes subnormal results and operands alike
  asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

// A write beyond the file-size limit (RLIMIT_FSIZE, "ulimit -f") fails with EFBIG instead of
// ending the process by SIGXFSZ without a word: the file layer reports it, naming the
// channel, as it reports a full disk.
void refuse_writes_beyond_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

std::string trim_trailing(const std::string& s) {
  const std::size_t n = s.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

// One free-format name item from the console: lines holding only blanks are passed over, a
// name not in quotes ends at a blank, comma or slash, and only its first 20 characters are
// kept, blank-padded. A null item (a leading comma or slash) keeps `current`.
std::string read_name(std::istream& in, const std::string& current) {
  std::string line;
  for (;;) {
    if (!std::getline(in, line)) throw ConsoleEnded{};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) break;
  }
  io::FreeFormatReader reader(line);
  std::string name = current;
  reader.read(name);
  name.resize(kNameLength, ' ');
  return name;
}

void prompt(std::ostream& out, std::initializer_list<io::Value> items) {
  out << io::list_record(items) << '\n' << std::flush;
}

struct FileNames {
  std::string setup, run, output;
};

// The file dialogue: defaults "setup", "run", "OUTPUT"; a typed run-file name also names the
// output file, its trimmed name followed by ".out".
FileNames dialogue(bool have_setup, bool have_run, std::istream& in, std::ostream& out) {
  static std::string SETNAM(kNameLength, ' ');
  static std::string RUNNAM(kNameLength, ' ');
  SETNAM.assign(kNameLength, ' ');
  RUNNAM.assign(kNameLength, ' ');
  FileNames names{"setup", "run", "OUTPUT"};
  if (!have_setup) {
    do {
      prompt(out, {"NAME OF SETUP FILE?"});
      SETNAM = read_name(in, SETNAM);
    } while (!io::file_exists(SETNAM));
    names.setup = trim_trailing(SETNAM);
  }
  if (!have_run) {
    do {
      prompt(out, {"NAME OF RUN FILE?"});
      RUNNAM = read_name(in, RUNNAM);
      prompt(out, {"NAME OF THE OUTPUT FILE IS: ", trim_trailing(RUNNAM) + ".out"});
    } while (!io::file_exists(RUNNAM));
    names.run = trim_trailing(RUNNAM);
    names.output = trim_trailing(RUNNAM) + ".out";
  }
  return names;
}

// The path a name leads to: absolute, with every symbolic link along it followed, also a
// link whose target does not exist yet (it names the file that writing through it would
// create). Components that do not exist are taken as they stand; a chain of more than 40
// links is left where it stops.
std::filesystem::path resolved_path(const std::string& name) {
  namespace fs = std::filesystem;
  std::vector<fs::path> pending;  // components still to walk, the next one last
  const auto push = [&pending](const fs::path& p) {
    const std::vector<fs::path> parts(p.begin(), p.end());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  std::error_code ec;
  push(fs::absolute(name, ec));
  fs::path done = "/";
  int links = 0;
  while (!pending.empty()) {
    const fs::path part = pending.back();
    pending.pop_back();
    if (part.empty() || part == "/" || part == ".") continue;
    if (part == "..") {
      done = done.parent_path();
      continue;
    }
    const fs::path next = done / part;
    if (links < 40 && fs::is_symlink(next, ec)) {
      const fs::path target = fs::read_symlink(next, ec);
      if (!ec) {
        ++links;
        if (target.is_absolute()) done = "/";
        push(target);
        continue;
      }
    }
    done = next;
  }
  return done;
}

// Do two names denote one file? They do when they lead to one path, links followed (also
// to a file that does not exist yet), or when both exist as one file (device and inode: a
// hard link).
bool same_file(const std::string& a, const std::string& b) {
  if (resolved_path(a) == resolved_path(b)) return true;
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string table_file_name(int n) { return "f_" + std::to_string(n) + ".out"; }

// The output file must not be an input file or a table file, and an input file must not be
// a table file: the table files are rewritten before the inputs are read.
void check_names(const FileNames& f) {
  for (int n = 1; n <= 13; ++n) {
    const std::string t = table_file_name(n);
    if (same_file(f.output, t))
      throw RefusedName{"quorvel: the output file " + f.output + " would overwrite the table file " + t};
    if (same_file(f.setup, t))
      throw RefusedName{"quorvel: the setup file " + f.setup + " is the table file " + t +
                        ", which every run rewrites"};
    if (same_file(f.run, t))
      throw RefusedName{"quorvel: the run file " + f.run + " is the table file " + t +
                        ", which every run rewrites"};
  }
  if (same_file(f.output, f.setup))
    throw RefusedName{"quorvel: the output file " + f.output + " is the setup file"};
  if (same_file(f.output, f.run))
    throw RefusedName{"quorvel: the output file " + f.output + " is the run file"};
}

// Each table file is written as a new file and put in the place of its name when it is
// closed: a link, a FIFO or a hard link of that name is replaced, never followed, so the file
// read back is the table just written and no file elsewhere is touched.
void write_table_files() {
  for (int n = 1; n <= 13; ++n) io::open_text_replacing(io::kTableFirst - 1 + n, table_file_name(n));
  tables::WRTF1();
  tables::WRTF2();
  tables::WRTF3();
  tables::WRTF4();
  tables::WRTF5();
  tables::WRTF6();
  tables::WRTF7();
  tables::WRTF8();
  tables::WRTF9();
  tables::WRTF10();
  tables::WRTF11();
  tables::WRTF12();
  tables::WRTF13();
  for (int n = 1; n <= 13; ++n) io::close_channel(io::kTableFirst - 1 + n);
}

// Arrays that live for the whole run, filled by the setup phase. Extents: IBAS 3500 x 5;
// ISOL, ICFL 10000 x 11; IELL 500 x 7 x 3; IROW, JCOL 45,562,500; J2BAS, M2BAS 3500;
// AOMF 7 x 3 x 20; LTYP 20 (first index fastest). Mapped zeroed memory: a small run touches
// only the pages it uses.
struct StaticArrays {
  io::LargeArray<std::int64_t> IBAS, ISOL, ICFL, IELL, IROW, JCOL, J2BAS, M2BAS, LTYP;
  io::LargeArray<double> AOMF;
  std::int64_t PRTL = 0;
};

// Work storage reserved at run time: HPACK 6,126,750; W 3500; WKLA, WKXTL 2000 (NLA,
// NXTL); WKMU1, WKMU2 23814 (NLCMU); HR, HI, VR, VI, VR2 and the complex VC 3500 x 3500.
struct WorkStorage {
  io::LargeArray<double> HPACK, W, WKLA, WKXTL, WKMU2, WKMU1, HR, HI, VR, VI, VR2;
  io::LargeArray<std::complex<double>> VC;
};

// A failed reservation ends the run with an error line in the form of the run phase's own
// reservation errors: the text, then the status number on the same line.
template <class T>
void reserve_or_stop(io::LargeArray<T>& a, std::size_t n, const char* name) {
  if (!a.reserve(n, name)) io::allocation_error_stop("MAIN", name);
}

bool reserve_static(StaticArrays& s) {
  return s.IBAS.reserve(NBMAX * 5) && s.ISOL.reserve(NCFMAX * 11) && s.ICFL.reserve(NCFMAX * 11) &&
         s.IELL.reserve(NELMAX * 7 * 3) && s.IROW.reserve(NII) && s.JCOL.reserve(NII) &&
         s.J2BAS.reserve(NBMAX) && s.M2BAS.reserve(NBMAX) && s.LTYP.reserve(NLIGMAX) &&
         s.AOMF.reserve(7 * 3 * NLIGMAX);
}

// Step 12: the eleven arrays of the run phase, in this order.
void reserve_run_storage(WorkStorage& w) {
  const std::size_t nn = static_cast<std::size_t>(NBMAX * NBMAX);
  reserve_or_stop(w.W, NBMAX, "W");
  reserve_or_stop(w.WKLA, NLA, "WKLA");
  reserve_or_stop(w.WKXTL, NXTL, "WKXTL");
  reserve_or_stop(w.WKMU2, NLCMU, "WKMU2");
  reserve_or_stop(w.WKMU1, NLCMU, "WKMU1");
  reserve_or_stop(w.HR, nn, "HR");
  reserve_or_stop(w.HI, nn, "HI");
  reserve_or_stop(w.VC, nn, "VC");
  reserve_or_stop(w.VR, nn, "VR");
  reserve_or_stop(w.VI, nn, "VI");
  reserve_or_stop(w.VR2, nn, "VR2");
}

void release_run_storage(WorkStorage& w) {
  w.W.release();
  w.WKLA.release();
  w.WKXTL.release();
  w.WKMU2.release();
  w.WKMU1.release();
  w.HR.release();
  w.HI.release();
  w.VC.release();
  w.HPACK.release();
  w.VR.release();
  w.VI.release();
  w.VR2.release();
}

void open_channels(const FileNames& f) {
  io::open_text_input(static_cast<int>(IN), f.setup);
  io::open_text_input(io::kRun, f.run);
  io::open_text_output(static_cast<int>(IOUT), f.output);
  io::open_binary_scratch(io::kHandOver);
  io::open_binary_scratch(io::kMagnetic);
  for (int u = 7; u <= 10; ++u) io::open_text_scratch(u);
}

void write_banner() {
  const int out = static_cast<int>(IOUT);
  io::write_list(out, {"QUORVEL VERSION 1.3 01.05.2017"});
  io::write_list(out, {std::string(53, '_')});
  io::write_list(out, {"   "});
}

// Wall-clock seconds of the phases of a run, kept only in the benchmark build
// (QUORVEL_TIMING); the program never reports them otherwise.
struct PhaseTimes {
  double tables = 0.0, setup = 0.0, run = 0.0;
};

class PhaseClock {
 public:
  PhaseClock() : start_(std::chrono::steady_clock::now()) {}
  // Seconds since construction or the last lap.
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double t = std::chrono::duration<double>(now - start_).count();
    start_ = now;
    return t;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The benchmark build's timing lines on standard error, one phase a line: "TIMING <name>
// <seconds>". The run phase's steps come from its own step timers; "run-other" is the rest
// of the run phase (run file, parameter listing, level list, labels, the magnetic part).
void report_phase_times(const PhaseTimes& t) {
  static const char* const names[] = {"run-read-hand-over", "run-assembly", "run-solver",
                                      "run-j-projections", "run-intensities", "run-output"};
  std::fprintf(stderr, "TIMING table-files %.3f\n", t.tables);
  std::fprintf(stderr, "TIMING setup-phase %.3f\n", t.setup);
  double steps = 0.0;
  for (int k = 0; k < static_cast<int>(run::Step::Count); ++k) {
    const double x = run::step_seconds(static_cast<run::Step>(k));
    steps += x;
    std::fprintf(stderr, "TIMING %s %.3f\n", names[k], x);
  }
  std::fprintf(stderr, "TIMING run-other %.3f\n", t.run - steps);
  std::fprintf(stderr, "TIMING run-phase %.3f\n", t.run);
  std::fprintf(stderr, "TIMING solver-threads %d\n", algebra::solver_threads());
}

// Steps 5 to 15 of a run, from the opening of the named files to the removal of the
// scratch files.
void run_phases(const FileNames& names, StaticArrays& s) {
  PhaseTimes times;
  PhaseClock clock;
  if constexpr (run::kTiming) run::reset_step_times();
  open_channels(names);                     // steps 5 and 6
  write_table_files();                      // step 7
  if constexpr (run::kTiming) times.tables = clock.lap();
  ISCR = 2;                                 // step 8
  WorkStorage w;
  reserve_or_stop(w.HPACK, NPMAX, "HPACK");  // step 9: before the banner
  write_banner();                           // step 10
  operators::RDSET(w.HPACK.data(), s.IBAS.data(), s.ISOL.data(), s.ICFL.data(), s.IROW.data(),
                   s.JCOL.data(), s.IELL.data(), s.J2BAS.data(), s.M2BAS.data(), s.PRTL,
                   s.AOMF.data(), s.LTYP.data());  // step 11
  if constexpr (run::kTiming) times.setup = clock.lap();
  reserve_run_storage(w);                   // step 12: after the setup listings
  run::MPROG(w.HR.data(), w.HI.data(), w.VR.data(), w.VI.data(), w.HPACK.data(), w.VR2.data(),
             w.W.data(), w.VC.data(), w.WKLA.data(), w.WKMU1.data(), w.WKMU2.data(),
             w.WKXTL.data(), s.IROW.data(), s.JCOL.data(), s.J2BAS.data(), s.M2BAS.data(),
             s.PRTL, s.AOMF.data(), s.LTYP.data());  // step 13
  if constexpr (run::kTiming) {
    times.run = clock.lap();
    report_phase_times(times);
  }
  release_run_storage(w);                   // step 14
  io::close_channel(io::kHandOver);         // step 15: the scratch files vanish
  io::close_channel(io::kMagnetic);
  for (int u = 7; u <= 10; ++u) io::close_channel(u);
}

// Closes every channel after a stop; a failure while closing is reported, not hidden.
int close_after_stop(std::ostream& err, int status) {
  try {
    io::close_all_channels();
  } catch (const io::FileLayerError& e) {
    err << e.what() << '\n';
    return io::kExitFileLayer;
  }
  return status;
}

}  // namespace

int MAIN(std::istream& console_in, std::ostream& console_out, std::ostream& console_err) {
  set_floating_point_mode();  // step 1
  refuse_writes_beyond_file_size_limit();
  // The static arrays exist for the whole run; without them nothing is started.
  StaticArrays s;
  if (!reserve_static(s)) {
    console_err << "quorvel: not enough memory for the program's static arrays\n";
    return io::kExitFileLayer;
  }
  IN = 5;  // step 2
  IOUT = 6;
  const bool have_setup = io::file_exists("setup");  // step 3
  const bool have_run = io::file_exists("run");
  FileNames names;
  try {
    names = dialogue(have_setup, have_run, console_in, console_out);  // step 4
    check_names(names);
  } catch (const ConsoleEnded&) {
    console_err << "quorvel: console input ended during the file dialogue\n";
    return io::kExitFileLayer;
  } catch (const RefusedName& r) {
    console_err << r.message << '\n';
    return io::kExitFileLayer;
  }
  try {
    run_phases(names, s);
    io::close_all_channels();  // step 16: the setup, run, output and table input files
  } catch (const io::RunStop& stop) {
    if (!stop.word().empty()) console_err << stop.word() << '\n';
    return close_after_stop(console_err, io::kExitErrorLine);
  } catch (const io::FileLayerError& e) {
    console_err << e.what() << '\n';
    return close_after_stop(console_err, io::kExitFileLayer);
  } catch (const std::bad_alloc&) {
    console_err << "quorvel: not enough memory\n";
    return close_after_stop(console_err, io::kExitFileLayer);
  } catch (const std::exception& e) {
    console_err << "quorvel: internal error: " << e.what() << '\n';
    return close_after_stop(console_err, io::kExitFileLayer);
  }
  return io::kExitComplete;
}

}  // namespace quorvel::main
