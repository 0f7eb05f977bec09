// The program as a user runs it: the real binary in a fresh working directory, with the
// console answers on standard input. Checks the file dialogue line for line, the names of
// the files it creates (and that it creates no others: no scratch file is ever left), the
// thirteen table files (replaced, never followed through a link), the banner and the exit
// statuses. A run that has not ended after two minutes is killed (a hang, status -1).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/work_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out, err;
  long max_rss_kb = 0;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

const std::string kExample = QUORVEL_EXAMPLE_DIR;
const std::string kTableData = QUORVEL_TABLE_DATA_DIR;

// The thirteen table files every run past the dialogue writes.
std::set<std::string> table_files() {
  std::set<std::string> s;
  for (int n = 1; n <= 13; ++n) s.insert("f_" + std::to_string(n) + ".out");
  return s;
}

std::set<std::string> with_tables(std::set<std::string> names) {
  for (const std::string& t : table_files()) names.insert(t);
  return names;
}

const std::vector<std::string> kBanner = {" QUORVEL VERSION 1.3 01.05.2017", " " + std::string(53, '_'),
                                          "    "};

// Each test has its own working directory `work` and, beside it, the console files.
class Program : public ::testing::Test {
 protected:
  void add_example_setup(const std::string& name) { fs::copy_file(kExample + "/setup", work_ / name); }
  // The example's setup file for another configuration ("CONF 3").
  void add_setup_for(int electrons) {
    std::string text = read_file(kExample + "/setup");
    const std::size_t at = text.find("CONF 2\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, "CONF " + std::to_string(electrons));
    write_file(work_ / "setup", text);
  }
  void add_example_run(const std::string& name) { fs::copy_file(kExample + "/run", work_ / name); }

  // Runs `binary` in the working directory with `console` on standard input.
  RunResult run(const std::string& console, const std::string& binary = QUORVEL_BINARY,
                const std::string& argument = "") {
    write_file(root_ / "stdin", console);
    const std::string in = (root_ / "stdin").string(), out = (root_ / "stdout").string(),
                      err = (root_ / "stderr").string(), dir = work_.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fi = ::open(in.c_str(), O_RDONLY);
      const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fi < 0 || fo < 0 || fe < 0 || ::dup2(fi, 0) < 0 || ::dup2(fo, 1) < 0 || ::dup2(fe, 2) < 0 ||
          ::chdir(dir.c_str()) != 0)
        ::_exit(127);
      ::alarm(120);  // kept across the exec: a run that hangs is killed by SIGALRM
      if (argument.empty())
        ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      else
        ::execl(binary.c_str(), binary.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    RunResult r;
    int wstatus = 0;
    struct rusage usage {};
    ::wait4(pid, &wstatus, 0, &usage);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    r.max_rss_kb = usage.ru_maxrss;
    return r;
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(work_)) names.insert(e.path().filename().string());
    return names;
  }
  std::string file(const std::string& name) const { return read_file(work_ / name); }
  std::vector<std::string> lines(const std::string& name) const { return lines_of(file(name)); }
  void expect_banner(const std::string& output) const {
    const std::vector<std::string> l = lines(output);
    ASSERT_GE(l.size(), 3u) << output;
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 3), kBanner) << output;
  }

  const quorvel::test::WorkDir dir_{"quorvel-e2e"};
  const fs::path root_ = dir_.root(), work_ = dir_.work();
};

// --- a complete run --------------------------------------------------------------------

TEST_F(Program, WithSetupAndRunUsesThemSilentlyAndWritesOutput) {
  add_example_setup("setup");
  add_example_run("run");
  write_file(work_ / "OUTPUT", std::string(20000, 'x') + "\nOLD RUN\n");  // longer, earlier run
  write_file(work_ / "f_13.out", "stale table\n");
  const RunResult r = run("");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(entries(), with_tables({"setup", "run", "OUTPUT"}));
  expect_banner("OUTPUT");
  EXPECT_EQ(file("OUTPUT").find("OLD RUN"), std::string::npos);
}

TEST_F(Program, WritesTheThirteenTableFiles) {
  add_example_setup("setup");
  add_example_run("run");
  ASSERT_EQ(run("").status, 0);
  const std::string f1 = file("f_1.out"), f2 = file("f_2.out");
  EXPECT_EQ(f1.size(), 227u);
  EXPECT_EQ(lines_of(f1).size(), 13u);
  EXPECT_EQ(f2.size(), 1879u);
  EXPECT_EQ(lines_of(f2).size(), 61u);
  EXPECT_EQ(std::count(f2.begin(), f2.end(), '\n'), 61) << "one-character line ends";
  EXPECT_EQ(file("f_13.out"), f1);
  EXPECT_EQ(file("f_12.out"), f2);
  EXPECT_EQ(f1, read_file(kTableData + "/f1.txt"));
  EXPECT_EQ(f2, read_file(kTableData + "/f2.txt"));
  EXPECT_EQ(lines_of(f1).front(), "ZU2 MATRIX FOR f1");
}

// The work arrays are mapped but untouched by a small run: its resident memory stays far
// below the 1.4 GB that the fixed capacities span.
TEST_F(Program, SmallRunKeepsResidentMemorySmall) {
  add_example_setup("setup");
  add_example_run("run");
  const RunResult r = run("");
  ASSERT_EQ(r.status, 0);
  EXPECT_LT(r.max_rss_kb, 300 * 1024);
}

// --- the file dialogue -----------------------------------------------------------------

struct DialogueCase {
  const char* name;
  std::vector<std::string> setup_files;  // copies of the example setup file
  std::vector<std::string> run_files;    // copies of the example run file
  std::string console;                   // standard input
  std::string prompts;                   // standard output, exactly
  std::string output;                    // the output file
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class Dialogue : public Program, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(Dialogue, ShowsThePromptsAndNamesTheOutputFile) {
  const DialogueCase& c = GetParam();
  std::set<std::string> expected = {c.output};
  for (const std::string& s : c.setup_files) {
    add_example_setup(s);
    expected.insert(s);
  }
  for (const std::string& s : c.run_files) {
    add_example_run(s);
    expected.insert(s);
  }
  const RunResult r = run(c.console);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.prompts);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(entries(), with_tables(expected));
  expect_banner(c.output);
}

const std::string kSetupPrompt = " NAME OF SETUP FILE?\n";
const std::string kRunPrompt = " NAME OF RUN FILE?\n";
std::string output_line(const std::string& name) { return " NAME OF THE OUTPUT FILE IS: " + name + "\n"; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Dialogue,
    ::testing::ValuesIn(std::vector<DialogueCase>{
        {"OnlySetupAsksForTheRunFileUntilItExists", {"setup"}, {"r1"}, "abc\nr1\n",
         kRunPrompt + output_line("abc.out") + kRunPrompt + output_line("r1.out"), "r1.out"},
        {"OnlyRunAsksForTheSetupFileUntilItExists", {"s1"}, {"run"}, "nosuch\ns1\n",
         kSetupPrompt + kSetupPrompt, "OUTPUT"},
        {"NeitherAsksAllSetupPromptsFirst", {"s1"}, {"r1"}, "x\ns1\ny\nr1\n",
         kSetupPrompt + kSetupPrompt + kRunPrompt + output_line("y.out") + kRunPrompt + output_line("r1.out"),
         "r1.out"},
        {"BlankLinesArePassedOverWithoutAPrompt", {"s1"}, {"run"}, "\n   \n\t\n  s1  \n", kSetupPrompt,
         "OUTPUT"},
        {"RunNameWithExtensionKeepsIt", {"setup"}, {"r1.txt"}, "r1.txt\n", kRunPrompt + output_line("r1.txt.out"),
         "r1.txt.out"},
        {"TypingRunWhenNoRunExistsRepeatsThePrompt", {"setup"}, {"r1"}, "run\nr1\n",
         kRunPrompt + output_line("run.out") + kRunPrompt + output_line("r1.out"), "r1.out"},
        {"NameLongerThanTwentyCharactersIsCut", {"setup"}, {"abcdefghijklmnopqrst"},
         "abcdefghijklmnopqrstuvwxy\n", kRunPrompt + output_line("abcdefghijklmnopqrst.out"),
         "abcdefghijklmnopqrst.out"},
        {"NameEndsAtBlankCommaOrSlash", {"setup"}, {"r1"}, "r1 extra\n", kRunPrompt + output_line("r1.out"),
         "r1.out"},
        {"NameEndsAtComma", {"s2"}, {"run"}, "s2,more\n", kSetupPrompt, "OUTPUT"},
        {"QuotedNameMayHoldBlanks", {"setup"}, {"my run"}, "'my run'\n", kRunPrompt + output_line("my run.out"),
         "my run.out"},
        {"NameIsUsedAsTypedCaseIncluded", {"setup"}, {"R1"}, "r1\nR1\n",
         kRunPrompt + output_line("r1.out") + kRunPrompt + output_line("R1.out"), "R1.out"},
    }),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return std::string(info.param.name); });

// A name of more than 20 characters whose first 20 name no file is asked for again, even
// when the whole name exists.
TEST_F(Program, LongNameIsTestedByItsFirstTwentyCharacters) {
  add_example_setup("setup");
  add_example_run("abcdefghijklmnopqrstuvwxy");
  const RunResult r = run("abcdefghijklmnopqrstuvwxy\n");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, kRunPrompt + output_line("abcdefghijklmnopqrst.out") + kRunPrompt);
}

// --- the dialogue ends without a usable answer: nothing is created or changed ------------

struct UnchangedCase {
  const char* name;
  std::vector<std::string> setup_files, run_files;
  std::string console;
};

void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }

class ConsoleEnds : public Program, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(ConsoleEnds, EndsWithNonZeroStatusAndTouchesNoFile) {
  const UnchangedCase& c = GetParam();
  for (const std::string& s : c.setup_files) add_example_setup(s);
  for (const std::string& s : c.run_files) add_example_run(s);
  write_file(work_ / "f_1.out", "earlier table\n");
  write_file(work_ / "abc.out", "earlier output\n");
  write_file(work_ / "OUTPUT", "earlier output\n");
  const auto before = entries();
  const RunResult r = run(c.console);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err, "");
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(file("f_1.out"), "earlier table\n");
  EXPECT_EQ(file("abc.out"), "earlier output\n");
  EXPECT_EQ(file("OUTPUT"), "earlier output\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleEnds,
    ::testing::ValuesIn(std::vector<UnchangedCase>{
        {"NoAnswerForTheRunFile", {"setup"}, {}, ""},
        {"AfterAMissingRunFile", {"setup"}, {}, "abc\n"},
        {"AfterBlankLines", {}, {"run"}, "\n  \n"},
        {"BeforeTheRunFileWhenBothAreMissing", {"s1"}, {}, "s1\n"},
    }),
    [](const ::testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

// --- refused names: status 2 before anything is created or changed ----------------------

struct RefusedCase {
  const char* name;
  std::vector<std::string> setup_files, run_files;
  std::vector<std::pair<std::string, std::string>> links;  // symbolic link -> target
  std::string console;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedName : public Program, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedName, IsReportedBeforeAnyFileIsTouched) {
  const RefusedCase& c = GetParam();
  for (const std::string& s : c.setup_files) add_example_setup(s);
  for (const std::string& s : c.run_files) add_example_run(s);
  for (const auto& [link, target] : c.links) fs::create_symlink(target, work_ / link);
  std::map<std::string, std::string> before;
  for (const std::string& e : entries()) before[e] = file(e);
  const RunResult r = run(c.console);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("quorvel: "), std::string::npos) << r.err;
  std::map<std::string, std::string> after;
  for (const std::string& e : entries()) after[e] = file(e);
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        // The output file f_1.out would be a table file.
        {"OutputWouldBeATableFile", {"setup"}, {"f_1"}, {}, "f_1\n"},
        // A typed run file that the table step would overwrite before it is read.
        {"TypedRunFileIsATableFile", {"setup"}, {"f_3.out"}, {}, "f_3.out\n"},
        {"TypedSetupFileIsATableFile", {"f_2.out"}, {"run"}, {}, "f_2.out\n"},
        // The output x.out is the typed setup file.
        {"OutputWouldBeTheSetupFile", {"x.out"}, {"x"}, {}, "x.out\nx\n"},
        // y.out names the run file itself, through a link: files are compared, not names.
        {"OutputWouldBeTheRunFile", {"setup"}, {"y"}, {{"y.out", "y"}}, "y\n"},
        {"DefaultSetupIsALinkToATableFile", {"f_4.out"}, {"run"}, {{"setup", "f_4.out"}}, ""},
        {"DefaultOutputIsALinkToTheSetupFile", {"setup"}, {"run"}, {{"OUTPUT", "setup"}}, ""},
        // Links whose targets do not exist yet name the file that writing through them makes.
        {"DanglingOutputLinkToATableFile", {"setup"}, {"run"}, {{"OUTPUT", "f_2.out"}}, ""},
        {"DanglingTableFileLinkToTheOutput", {"setup"}, {"run"}, {{"f_12.out", "OUTPUT"}}, ""},
        {"DanglingChainFromTheOutputToATableFile", {"setup"}, {"run"}, {{"OUTPUT", "a"}, {"a", "./b"}, {"b", "f_7.out"}}, ""},
        {"TypedRunFileWhoseOutputIsADanglingLinkToATableFile", {"setup"}, {"r"}, {{"r.out", "f_9.out"}}, "r\n"},
    }),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// --- file-layer failures ---------------------------------------------------------------

TEST_F(Program, DirectoryAsRunFileIsAFileLayerFailure) {
  add_example_setup("setup");
  fs::create_directory(work_ / "run");
  const RunResult r = run("");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'run'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("directory"), std::string::npos) << r.err;
  EXPECT_EQ(entries(), (std::set<std::string>{"setup", "run"})) << "nothing created";
}

TEST_F(Program, TypedDirectoryAsSetupFileIsAFileLayerFailure) {
  add_example_run("run");
  fs::create_directory(work_ / "adir");
  const RunResult r = run("adir\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'adir'"), std::string::npos) << r.err;
  EXPECT_EQ(entries(), (std::set<std::string>{"adir", "run"}));
}

TEST_F(Program, OutputThatCannotBeWrittenIsAFileLayerFailure) {
  add_example_setup("setup");
  add_example_run("run");
  fs::create_directory(work_ / "OUTPUT");
  const RunResult r = run("");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'OUTPUT'"), std::string::npos) << r.err;
  EXPECT_EQ(entries(), (std::set<std::string>{"setup", "run", "OUTPUT"})) << "no scratch or table file";
}

// --- table files: each replaced by a new file, never followed through what held its name ---

// The number of levels in the level list: the number of the first level listed (the list
// runs from the highest level down).
int listed_levels(const std::string& output) {
  const std::size_t head = output.find(" LEVEL   INTEN.");
  if (head == std::string::npos) return -1;
  std::stringstream ss(output.substr(head));
  for (std::string l; std::getline(ss, l);) {
    std::stringstream fields(l);
    int level = 0;
    std::string intensity;
    if (fields >> level >> intensity && intensity.find('.') != std::string::npos) return level;
  }
  return -1;
}

bool is_regular_file_not_link(const fs::path& p) {
  return fs::is_regular_file(fs::symlink_status(p));
}

// f_3.out a link to f_4.out: the f3 run reads the f3 table back (364 states, so 364 levels,
// not the 1001 of f4), and both names hold their own tables.
TEST_F(Program, TableFileLinkToAnotherTableFileIsReplaced) {
  add_setup_for(3);
  add_example_run("run");
  fs::create_symlink("f_4.out", work_ / "f_3.out");
  const RunResult r = run("");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(listed_levels(file("OUTPUT")), 364);
  EXPECT_TRUE(is_regular_file_not_link(work_ / "f_3.out"));
  EXPECT_EQ(file("f_3.out"), read_file(kTableData + "/f3.txt"));
  EXPECT_EQ(file("f_4.out"), read_file(kTableData + "/f4.txt"));
  EXPECT_EQ(entries(), with_tables({"setup", "run", "OUTPUT"}));
}

// A table file's name that leads out of the working directory (a link to another file, a
// dangling link, a hard link, a FIFO): the name gets its table, nothing else is written.
struct ReplacedCase {
  const char* name;
  int n;  // the table file f_n.out
  enum { LinkToFile, DanglingLink, HardLink, Fifo } kind;
};

void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

class ReplacedTableFile : public Program, public ::testing::WithParamInterface<ReplacedCase> {};

TEST_P(ReplacedTableFile, GetsItsTableAndLeavesTheOtherFileAlone) {
  const ReplacedCase& c = GetParam();
  add_example_setup("setup");
  add_example_run("run");
  const fs::path outside = root_ / "outside";
  fs::create_directory(outside);
  const std::string table = "f_" + std::to_string(c.n) + ".out";
  std::set<std::string> expected = with_tables({"setup", "run", "OUTPUT"});
  std::set<std::string> outside_after;
  switch (c.kind) {
    case ReplacedCase::LinkToFile:
      write_file(outside / "mine", "my own file\n");
      fs::create_symlink(outside / "mine", work_ / table);
      outside_after = {"mine"};
      break;
    case ReplacedCase::DanglingLink:
      fs::create_symlink("../outside/new", work_ / table);
      break;
    case ReplacedCase::HardLink:
      write_file(work_ / "mine", "my own file\n");
      fs::create_hard_link(work_ / "mine", work_ / table);
      expected.insert("mine");
      break;
    case ReplacedCase::Fifo:
      ASSERT_EQ(::mkfifo((work_ / table).c_str(), 0644), 0);
      break;
  }
  const RunResult r = run("");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(is_regular_file_not_link(work_ / table));  // (reading a FIFO here would wait)
  EXPECT_EQ(file(table), read_file(kTableData + "/f" + std::to_string(std::min(c.n, 14 - c.n)) + ".txt"));
  EXPECT_EQ(entries(), expected) << "no new file is left beside the tables";
  std::set<std::string> outside_entries;
  for (const auto& e : fs::directory_iterator(outside)) outside_entries.insert(e.path().filename().string());
  EXPECT_EQ(outside_entries, outside_after) << "no file created outside the working directory";
  if (c.kind == ReplacedCase::LinkToFile) {
    EXPECT_EQ(read_file(outside / "mine"), "my own file\n");
  }
  if (c.kind == ReplacedCase::HardLink) {
    EXPECT_EQ(file("mine"), "my own file\n");
  }
  expect_banner("OUTPUT");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedTableFile,
    ::testing::ValuesIn(std::vector<ReplacedCase>{
        {"LinkToAFileOutside", 5, ReplacedCase::LinkToFile},
        {"DanglingLinkToOutside", 5, ReplacedCase::DanglingLink},
        {"HardLinkKeepsItsOtherName", 3, ReplacedCase::HardLink},
        {"FifoIsReplacedNotOpened", 4, ReplacedCase::Fifo},
    }),
    [](const ::testing::TestParamInfo<ReplacedCase>& info) { return std::string(info.param.name); });

// A directory named like a table file cannot be replaced: a file-layer failure before any
// table is written, which leaves the earlier tables as they were and no new file behind.
TEST_F(Program, DirectoryAsTableFileIsAFileLayerFailure) {
  add_example_setup("setup");
  add_example_run("run");
  write_file(work_ / "f_1.out", "earlier table\n");
  fs::create_directory(work_ / "f_3.out");
  const RunResult r = run("");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'f_3.out'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("directory"), std::string::npos) << r.err;
  EXPECT_EQ(entries(), (std::set<std::string>{"setup", "run", "OUTPUT", "f_1.out", "f_3.out"}));
  EXPECT_EQ(file("f_1.out"), "earlier table\n");
  EXPECT_TRUE(fs::is_directory(work_ / "f_3.out"));
}

// A FIFO as the setup, run or output file is refused at once with status 2 (opening it
// would wait for its other end for ever); no file is created.
class FifoAsNamedFile : public Program, public ::testing::WithParamInterface<const char*> {};

TEST_P(FifoAsNamedFile, IsRefusedWithoutWaiting) {
  const std::string fifo = GetParam();
  if (fifo != "setup") add_example_setup("setup");
  if (fifo != "run") add_example_run("run");
  ASSERT_EQ(::mkfifo((work_ / fifo).c_str(), 0644), 0);
  const auto before = entries();
  const RunResult r = run("");
  EXPECT_EQ(r.status, 2) << "status -1: the run hung and was killed";
  EXPECT_NE(r.err.find("'" + fifo + "'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, FifoAsNamedFile, ::testing::Values("setup", "run", "OUTPUT"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// --- failed reservations: an error line, status 1, no scratch file -----------------------

class FailedReservation : public Program, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedReservation, EndsTheRunWithAnErrorLine) {
  const std::string array = GetParam();
  add_example_setup("setup");
  add_example_run("run");
  const RunResult r = run("", QUORVEL_FAULT_BINARY, array);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(entries(), with_tables({"setup", "run", "OUTPUT"}));
  EXPECT_EQ(file("f_2.out").size(), 1879u) << "the table files are complete";
  const std::vector<std::string> l = lines("OUTPUT");
  ASSERT_FALSE(l.empty());
  // A free-format line: one blank, the text, one blank and the status number in 20 columns.
  EXPECT_EQ(l.back(), " ERROR: ALLOCATION ERROR IN MAIN FOR " + array + std::string(19, ' ') + "41");
  if (array == "HPACK") {
    EXPECT_EQ(l.size(), 1u) << "the packed buffer fails before the banner";
  } else {
    expect_banner("OUTPUT");  // the others fail after the setup listings
  }
}

INSTANTIATE_TEST_SUITE_P(WorkStorage, FailedReservation,
                         ::testing::Values("HPACK", "W", "WKLA", "WKXTL", "WKMU2", "WKMU1", "HR", "HI",
                                           "VC", "VR", "VI", "VR2"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The reservations of the setup and run phases themselves (the crystal-field sums of the
// setup phase; the intensity matrices and the solver's work lists of the run phase) end the
// run the same way, with the routine's name in the line, after the setup listings.
struct PhaseReservation {
  const char* routine;
  const char* array;
};

void PrintTo(const PhaseReservation& c, std::ostream* os) { *os << c.routine << " " << c.array; }

class FailedPhaseReservation : public Program, public ::testing::WithParamInterface<PhaseReservation> {};

TEST_P(FailedPhaseReservation, EndsTheRunWithAnErrorLine) {
  const PhaseReservation& c = GetParam();
  add_example_setup("setup");
  add_example_run("run");
  const RunResult r = run("", QUORVEL_FAULT_BINARY, c.array);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(entries(), with_tables({"setup", "run", "OUTPUT"}));
  const std::vector<std::string> l = lines("OUTPUT");
  ASSERT_FALSE(l.empty());
  const std::string text = std::string("ERROR: ALLOCATION ERROR IN ") + c.routine + " FOR " + c.array;
  EXPECT_EQ(l.back(), " " + text + std::string(19, ' ') + "41");
  expect_banner("OUTPUT");
}

INSTANTIATE_TEST_SUITE_P(PhaseStorage, FailedPhaseReservation,
                         ::testing::Values(PhaseReservation{"RDSET", "UP2"}, PhaseReservation{"RDSET", "UP6"},
                                           PhaseReservation{"MPROG", "UK2"}, PhaseReservation{"MPROG", "UK6"},
                                           PhaseReservation{"MPROG", "WORK"}, PhaseReservation{"MPROG", "IWORK"}),
                         [](const ::testing::TestParamInfo<PhaseReservation>& info) {
                           return std::string(info.param.routine) + "_" + info.param.array;
                         });

}  // namespace
