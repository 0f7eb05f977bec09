// The table reader on the program's own f1 and f2 texts and on small table files written
// here: counts, basis order, exact triples, letter exponents, the running index "A",
// electrostatic expressions, the print-level-2 listing, and the error lines for files
// outside the table format.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "tables/table_reader.hpp"
#include "tables/table_writers.hpp"

namespace io = quorvel::io;
namespace qt = quorvel::tables;
using quorvel::NBMAX;
using quorvel::NCFMAX;
using quorvel::NELMAX;

namespace {

// Runs the reader in a fresh directory with the output channel captured.
class TableReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("quorvel-rdtab-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    io::open_text_capture(io::kOutput);
  }
  void TearDown() override {
    io::close_all_channels();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  static void write_file(int n, std::string_view text) {
    std::ofstream("f_" + std::to_string(n) + ".out", std::ios::binary) << text;
  }

  // Reads f_n.out; false when the run stopped with an error line.
  bool read(std::int64_t nconf, std::int64_t prtl = 0) {
    try {
      qt::RDTAB(ISOL.data(), ICFL.data(), NSO, NCF, IBAS.data(), NBAS, IELL.data(), NEL, 3,
                1 - nconf % 2, nconf, J2BAS.data(), M2BAS.data(), prtl);
    } catch (const io::RunStop&) {
      return false;
    }
    return true;
  }

  // A program text, or skip when this build carries none for m.
  static std::string program_text(int m) {
    return std::string(qt::table_text(m));
  }

  std::int64_t icfl(int r, int c) const { return ICFL[(r - 1) + (c - 1) * NCFMAX]; }
  std::int64_t isol(int r, int c) const { return ISOL[(r - 1) + (c - 1) * NCFMAX]; }
  std::int64_t iell(int r, int c, int k) const {
    return IELL[(r - 1) + (c - 1) * NELMAX + (k - 1) * NELMAX * 7];
  }
  std::int64_t ibas(int i, int c) const { return IBAS[(i - 1) + (c - 1) * NBMAX]; }
  std::vector<std::int64_t> icfl_row(int r) const {
    std::vector<std::int64_t> v;
    for (int c = 1; c <= 10; ++c) v.push_back(icfl(r, c));
    return v;
  }
  std::vector<std::int64_t> isol_row(int r) const {
    std::vector<std::int64_t> v;
    for (int c = 1; c <= 9; ++c) v.push_back(isol(r, c));
    return v;
  }
  std::vector<std::int64_t> iell_row(int r, int k) const {
    std::vector<std::int64_t> v;
    for (int c = 1; c <= 7; ++c) v.push_back(iell(r, c, k));
    return v;
  }
  static std::string output() { return io::captured_text(io::kOutput); }

  std::vector<std::int64_t> ISOL = std::vector<std::int64_t>(NCFMAX * 11);
  std::vector<std::int64_t> ICFL = std::vector<std::int64_t>(NCFMAX * 11);
  std::vector<std::int64_t> IBAS = std::vector<std::int64_t>(NBMAX * 5);
  std::vector<std::int64_t> IELL = std::vector<std::int64_t>(NELMAX * 7 * 3);
  std::vector<std::int64_t> J2BAS = std::vector<std::int64_t>(NBMAX);
  std::vector<std::int64_t> M2BAS = std::vector<std::int64_t>(NBMAX);
  std::int64_t NSO = -1, NCF = -1, NBAS = -1, NEL = -1;

 private:
  std::filesystem::path old_, dir_;
};

#define REQUIRE_TEXT(m)                                                     \
  const std::string text = program_text(m);                                 \
  if (text.empty()) GTEST_SKIP() << "the f" << (m) << " text is not in this build"

TEST_F(TableReaderTest, F1CountsBasisAndTriples) {
  REQUIRE_TEXT(1);
  write_file(13, text);  // the hole twin carries the same text
  ASSERT_TRUE(read(13));
  EXPECT_EQ(NBAS, 14);
  EXPECT_EQ(NCF, 3);
  EXPECT_EQ(NSO, 1);
  EXPECT_EQ(NEL, 1);
  for (int i = 1; i <= 14; ++i) {
    const std::int64_t j2 = i <= 8 ? 7 : 5;
    const std::int64_t m2 = i <= 8 ? 9 - 2 * i : 23 - 2 * i;
    EXPECT_EQ((std::vector<std::int64_t>{ibas(i, 1), ibas(i, 2), ibas(i, 3), ibas(i, 4), ibas(i, 5)}),
              (std::vector<std::int64_t>{1, 6, 1, j2, m2})) << i;
    EXPECT_EQ(J2BAS[i - 1], j2);
    EXPECT_EQ(M2BAS[i - 1], m2);
  }
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ(icfl_row(r), (std::vector<std::int64_t>{1, 6, 1, 1, 6, 1, 2 * r, 1, 1, 1}));
  EXPECT_EQ(isol_row(1), (std::vector<std::int64_t>{1, 6, 1, 1, 6, 1, 1, 3, 2}));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(iell_row(1, k), (std::vector<std::int64_t>{1, 1, 6, 1, 0, 1, 1}));
  EXPECT_EQ(output(), "");  // print level 0 writes nothing
}

TEST_F(TableReaderTest, F2CountsBasisAndTriples) {
  REQUIRE_TEXT(2);
  write_file(2, text);
  ASSERT_TRUE(read(2, 1));
  EXPECT_EQ(NBAS, 91);
  EXPECT_EQ(NCF, 33);
  EXPECT_EQ(NSO, 13);
  EXPECT_EQ(NEL, 7);
  // Ranks in file order: 11 U(2), 12 U(4), 10 U(6) rows.
  for (int r = 1; r <= 33; ++r) EXPECT_EQ(icfl(r, 7), r <= 11 ? 2 : r <= 23 ? 4 : 6) << r;
  // 3P, 3F, 3H fill states 1-9, 10-30, 31-63.
  EXPECT_EQ(ibas(9, 2), 2);
  EXPECT_EQ(ibas(10, 2), 6);
  EXPECT_EQ(ibas(30, 2), 6);
  EXPECT_EQ(ibas(31, 2), 10);
  EXPECT_EQ(ibas(63, 2), 10);
  EXPECT_EQ(ibas(64, 3), 0);
  // Continuation record "     3F" takes the bra 3P: sqrt(6/7).
  EXPECT_EQ(icfl_row(2), (std::vector<std::int64_t>{1, 2, 2, 1, 6, 2, 2, 1, 6, 7}));
  // The only line with a third exponent group: -23 sqrt(13)/77 = -sqrt(6877/5929).
  EXPECT_EQ(icfl_row(21), (std::vector<std::int64_t>{1, 8, 0, 1, 8, 0, 4, -1, 6877, 5929}));
  // V(11) zero diagonal of a singlet: factor 0 alone.
  EXPECT_EQ(isol_row(10), (std::vector<std::int64_t>{1, 0, 0, 1, 0, 0, 0, 1, 1}));
  // Electrostatic: 3P "+E0+33E3", 1D "+E0+2E1+286E2-11E3".
  EXPECT_EQ(iell_row(1, 3), (std::vector<std::int64_t>{1, 1, 2, 2, 33, 1, 1}));
  EXPECT_EQ(iell_row(1, 1), (std::vector<std::int64_t>{1, 1, 2, 2, 0, 1, 1}));
  EXPECT_EQ(iell_row(5, 1), (std::vector<std::int64_t>{1, 1, 4, 0, 2, 1, 1}));
  EXPECT_EQ(iell_row(5, 2), (std::vector<std::int64_t>{1, 1, 4, 0, 286, 1, 1}));
  EXPECT_EQ(iell_row(5, 3), (std::vector<std::int64_t>{1, 1, 4, 0, -11, 1, 1}));
  EXPECT_EQ(output(), "");  // print level 1 writes nothing
}

// A small table in the format of the program's texts, with what only the larger
// configurations carry: letter exponents, the running index "A", repeated terms,
// radicands and divisors in the electrostatic expressions.
constexpr const char* kSynthetic =
    "ZU2 MATRIX FOR f3\n"
    " 2D1 2D1       -67   -1 -1  0 -4\n"
    "     2K1        -1    G -5  0  0   -3\n"
    " 2FA 2FA         1    B  0 -D\n"
    "     2FA         0\n"
    "ZU4 MATRIX FOR f3\n"
    " 2D1 2D2         1    0\n"
    "ZV11 MATRIX FOR f3\n"
    " 2FA 2FA        -1   -1  1  0  0    0  0  0  0    0  0  0  0    2\n"
    "ZBASIS SET\n"
    " 2D1 2D2 2FA 2K4 4S\n"
    "ZELECTROSTATIC MATRIX FOR f3\n"
    " 2D1 2D1   +6E0+4E1-40E2-E3\n"
    "     2D2   -468(33)E2/7+24(33)E3/7\n"
    " 2FA 2FA   +6E0+9E1\n"
    "     2K4   -21(163438)E3/253\n"
    " 4S  4S    -(165)E3/3\n"
    "ZZ\n"
    "this record after the end is never read\n";

TEST_F(TableReaderTest, SyntheticTriplesAndLetterExponents) {
  write_file(3, kSynthetic);
  ASSERT_TRUE(read(3));
  EXPECT_EQ(NCF, 5);
  EXPECT_EQ(NSO, 1);
  EXPECT_EQ(NEL, 5);
  // -67 sqrt(1/(2 3 7^4)).
  EXPECT_EQ(icfl_row(1), (std::vector<std::int64_t>{1, 4, 1, 1, 4, 1, 2, -67, 1, 14406}));
  // Continuation: bra 2D1 carried over; "G" is the exponent 16 of 2, not a label.
  EXPECT_EQ(icfl_row(2), (std::vector<std::int64_t>{1, 4, 1, 1, 14, 1, 2, -1, 65536, 323433}));
  // "B" = 11 (2^11), "D" = 13 (5^13); index "A" = 10.
  EXPECT_EQ(icfl_row(3), (std::vector<std::int64_t>{10, 6, 1, 10, 6, 1, 2, 1, 2048, 1220703125}));
  EXPECT_EQ(icfl_row(4), (std::vector<std::int64_t>{10, 6, 1, 10, 6, 1, 2, 0, 1, 1}));
  EXPECT_EQ(icfl_row(5), (std::vector<std::int64_t>{1, 4, 1, 2, 4, 1, 4, 1, 1, 1}));
  // A 13th exponent, of 41.
  EXPECT_EQ(isol_row(1), (std::vector<std::int64_t>{10, 6, 1, 10, 6, 1, -1, 3 * 41 * 41, 2}));
  // 2D (10 states each), 2F (14), 2K (30), 4S (4).
  EXPECT_EQ(NBAS, 68);
  EXPECT_EQ(ibas(21, 1), 10);
  EXPECT_EQ(ibas(21, 2), 6);
  EXPECT_EQ(ibas(35, 1), 4);
  EXPECT_EQ(ibas(35, 2), 14);
  EXPECT_EQ(ibas(35, 4), 15);
  EXPECT_EQ((std::vector<std::int64_t>{ibas(65, 1), ibas(65, 2), ibas(65, 3), ibas(65, 4), ibas(65, 5)}),
            (std::vector<std::int64_t>{1, 0, 3, 3, 3}));
  // "+6E0+4E1-40E2-E3": E0 skipped, coefficient 1 with its sign when left out.
  EXPECT_EQ(iell_row(1, 1), (std::vector<std::int64_t>{1, 1, 4, 1, 4, 1, 1}));
  EXPECT_EQ(iell_row(1, 2), (std::vector<std::int64_t>{1, 1, 4, 1, -40, 1, 1}));
  EXPECT_EQ(iell_row(1, 3), (std::vector<std::int64_t>{1, 1, 4, 1, -1, 1, 1}));
  // Continuation "2D2": bra 2D1 carried; radicands and divisors.
  EXPECT_EQ(iell_row(2, 1), (std::vector<std::int64_t>{1, 2, 4, 1, 0, 1, 1}));
  EXPECT_EQ(iell_row(2, 2), (std::vector<std::int64_t>{1, 2, 4, 1, -468, 7, 33}));
  EXPECT_EQ(iell_row(2, 3), (std::vector<std::int64_t>{1, 2, 4, 1, 24, 7, 33}));
  EXPECT_EQ(iell_row(3, 1), (std::vector<std::int64_t>{10, 10, 6, 1, 9, 1, 1}));
  EXPECT_EQ(iell_row(3, 3), (std::vector<std::int64_t>{10, 10, 6, 1, 0, 1, 1}));
  // Continuation of the bra 2FA with ket 2K4 (the reader keeps only the ket's index).
  EXPECT_EQ(iell_row(4, 3), (std::vector<std::int64_t>{10, 4, 6, 1, -21, 253, 163438}));
  EXPECT_EQ(iell_row(4, 2), (std::vector<std::int64_t>{10, 4, 6, 1, 0, 1, 1}));
  // No coefficient before the root.
  EXPECT_EQ(iell_row(5, 3), (std::vector<std::int64_t>{1, 1, 0, 3, -1, 3, 165}));
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The echo of a header: an empty line, columns 2-80 behind 15 blanks, an empty line,
// columns 81-90 behind 15 blanks.
std::string header_echo(const std::string& header) {
  const std::string padded = header + blanks(90 - header.size());
  return "\n" + blanks(15) + padded.substr(1, 79) + "\n\n" + blanks(15) + padded.substr(80) + "\n";
}

// Print level 2 on the f1 text: the echo of every record and the basis listing, in file
// order, as the listing layouts describe them.
TEST_F(TableReaderTest, F1ListingAtPrintLevelTwo) {
  REQUIRE_TEXT(1);
  write_file(1, text);
  ASSERT_TRUE(read(1, 2));
  std::string expected;
  const std::string unit = "\n    2F    2F          1     " + std::string("   0") + "\n";
  for (const char* h : {"ZU2 MATRIX FOR f1", "ZU4 MATRIX FOR f1", "ZU6 MATRIX FOR f1"})
    expected += header_echo(h) + unit;
  expected += header_echo("ZV11 MATRIX FOR f1");
  expected += "\n    2F    2F          1       -1   1\n";
  expected += header_echo("ZBASIS SET");
  expected += "     2F" + blanks(497) + "\n\n BASIS FUNCTIONS \n SENIORITY " + blanks(20) +
              "2L     2S     2J     2MJ\n\n";
  const auto state = [](int n, int j2, int m2) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%6d%6d%14s%7d%7d%7d%7d", n, 1, "", 6, 1, j2, m2);
    return std::string(buf);
  };
  expected += "\n\n" + state(1, 7, 7) + "    2F1(7/2)\n";
  for (int i = 2; i <= 8; ++i) expected += state(i, 7, 9 - 2 * i) + "\n";
  expected += "\n\n" + state(9, 5, 5) + "    2F1(5/2)\n";
  for (int i = 10; i <= 14; ++i) expected += state(i, 5, 23 - 2 * i) + "\n";
  expected += header_echo("ZELECTROSTATIC MATRIX FOR f1");
  expected += "\n    2F    2F    0\n";
  EXPECT_EQ(output(), expected);
}

// The listing of the synthetic table: continuation records, a letter exponent echoed as its
// value, four exponent groups, and the index 10 too wide for its one-column field.
TEST_F(TableReaderTest, SyntheticListingDetails) {
  write_file(3, kSynthetic);
  ASSERT_TRUE(read(3, 2));
  const std::string out = output();
  EXPECT_NE(out.find("\n          2K1        -1       16  -5   0   0       -3\n"), std::string::npos);
  EXPECT_NE(out.find("\n    2FA   2FA        -1       -1   1   0   0        0   0   0   0"
                     "        0   0   0   0        2\n"),
            std::string::npos);
  EXPECT_NE(out.find("    2F*(7/2)\n"), std::string::npos);
  EXPECT_NE(out.find("    2K 4(15/2)\n"), std::string::npos);
  EXPECT_NE(out.find("    4S1(3/2)\n"), std::string::npos);
  EXPECT_NE(out.find("\n    2D1   2D1   +6E0+4E1-40E2-E3\n          2D2   -468(33)E2/7+24(33)E3/7\n"),
            std::string::npos);
}

// For an even number of electrons the multiplet is named by J itself: 3P1(2).
TEST_F(TableReaderTest, F2ListingNamesMultipletsByJ) {
  REQUIRE_TEXT(2);
  write_file(2, text);
  ASSERT_TRUE(read(2, 2));
  const std::string out = output();
  EXPECT_NE(out.find("     1     1" + blanks(14) + "      2      2      4      4    3P1(2)\n"),
            std::string::npos);
  // 2J = 12: index and J in two columns.
  EXPECT_NE(out.find("    1I 1( 6)\n"), std::string::npos);
}

// The program's f4 text in the file of 3 or of 11 electrons (both carry f3) is refused at its
// first header, before anything of it is stored; the f3 text is read in both.
TEST_F(TableReaderTest, ForeignTextIsRefusedByItsHeaders) {
  const std::string f3 = program_text(3), f4 = program_text(4);
  if (f3.empty() || f4.empty()) GTEST_SKIP() << "the f3 and f4 texts are not in this build";
  for (const int n : {3, 11}) {
    io::close_channel(io::kTableIn);
    io::open_text_capture(io::kOutput);
    write_file(n, f4);
    NBAS = -1;
    EXPECT_FALSE(read(n));
    EXPECT_EQ(output(), " ERROR: TABLE FILE f_" + std::to_string(n) +
                            ".out RECORD 1: HEADER OF THE TABLES OF f4, NOT OF f3\n");
    EXPECT_EQ(NBAS, -1) << "nothing is handed on";
    io::close_channel(io::kTableIn);
    write_file(n, f3);
    ASSERT_TRUE(read(n)) << output();
    EXPECT_EQ(NBAS, 364);
  }
}

TEST_F(TableReaderTest, MissingFileIsAFileLayerFailure) {
  EXPECT_THROW(read(10), io::FileLayerError);
}

struct BadTable {
  const char* name;
  std::string text;
  std::string message;  // the error line's text after "ERROR: TABLE FILE f_3.out "
};

class BadTableTest : public TableReaderTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadTableTest, StopsWithAnErrorLineNamingTheFile) {
  write_file(3, GetParam().text);
  EXPECT_FALSE(read(3));
  EXPECT_EQ(output(), " ERROR: TABLE FILE f_3.out " + GetParam().message + "\n");
}

std::string repeated(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

const std::string kHead = "ZU2 MATRIX FOR f3\n";
const std::string kTail = "ZBASIS SET\n 2F\nZELECTROSTATIC MATRIX FOR f3\n 2F  2F   0\nZZ\n";

INSTANTIATE_TEST_SUITE_P(
    Decisions, BadTableTest,
    ::testing::Values(
        BadTable{"EndBeforeZZ", kHead + " 2F  2F         1    0\n", "ENDS BEFORE ITS END RECORD ZZ"},
        BadTable{"EndInsideElectrostatic", kHead + "ZBASIS SET\n 2F\nZELECTROSTATIC MATRIX FOR f3\n 2F  2F   0\n",
                 "ENDS BEFORE ITS END RECORD ZZ"},
        BadTable{"EndAfterBasisHeader", "ZBASIS SET\n", "ENDS BEFORE ITS END RECORD ZZ"},
        BadTable{"EmptyFile", "", "ENDS BEFORE ITS END RECORD ZZ"},
        BadTable{"CutInTheMiddleOfARecord", kHead + " 2F  2F  ", "RECORD 2: MATRIX ELEMENT WITHOUT ITS FACTOR"},
        BadTable{"BinaryGarbage", std::string("\x01\xff\x7f\x00ZZ\x80\n\x1b", 8),
                 "RECORD 1: DATA RECORD OUTSIDE A U(K) OR V11 SECTION"},
        BadTable{"FourteenExponents",
                 kHead + " 2F  2F         1    0  0  0  0    0  0  0  0    0  0  0  0    1  1\n" + kTail,
                 "RECORD 2: MORE THAN 13 EXPONENTS"},
        BadTable{"EightDigits", "ZELECTROSTATIC MATRIX FOR f3\n 2F  2F   +12345678E1\nZZ\n",
                 "RECORD 2: NUMBER OF MORE THAN 7 DIGITS IN AN ELECTROSTATIC EXPRESSION"},
        BadTable{"EightDigitDivisor", "ZELECTROSTATIC MATRIX FOR f3\n 2F  2F   +E1/12345678\nZZ\n",
                 "RECORD 2: NUMBER OF MORE THAN 7 DIGITS IN AN ELECTROSTATIC EXPRESSION"},
        BadTable{"NoLetter", kHead + " 2   2         1    0\n" + kTail, "RECORD 2: RECORD WITHOUT A TERM LABEL"},
        BadTable{"BlankElementRecord", kHead + "\n" + kTail, "RECORD 2: RECORD WITHOUT A TERM LABEL"},
        BadTable{"NoLetterElectrostatic", "ZELECTROSTATIC MATRIX FOR f3\n 2   2    +E0\nZZ\n",
                 "RECORD 2: RECORD WITHOUT A TERM LABEL"},
        BadTable{"ContinuationFirst", kHead + "     2F         1    0\n" + kTail,
                 "RECORD 2: CONTINUATION RECORD WITHOUT A BRA TERM"},
        BadTable{"MultiplicityNotADigit", kHead + " XF  2F         1    0\n" + kTail,
                 "RECORD 2: TERM LABEL WITHOUT A MULTIPLICITY DIGIT"},
        BadTable{"LetterAmongNumbers", kHead + " 2F  2F         1    H\n" + kTail,
                 "RECORD 2: CHARACTER OUTSIDE THE TABLE FORMAT IN A NUMBER"},
        BadTable{"PlusBeforeNumber", kHead + " 2F  2F        +1    0\n" + kTail,
                 "RECORD 2: CHARACTER OUTSIDE THE TABLE FORMAT IN A NUMBER"},
        BadTable{"NoFactor", kHead + " 2F  2F\n" + kTail, "RECORD 2: MATRIX ELEMENT WITHOUT ITS FACTOR"},
        BadTable{"BeyondExactRange", kHead + " 2F  2F         1   99\n" + kTail,
                 "RECORD 2: ELEMENT BEYOND THE EXACT INTEGER RANGE"},
        BadTable{"DataBeforeHeader", " 2F  2F         1    0\n" + kTail,
                 "RECORD 1: DATA RECORD OUTSIDE A U(K) OR V11 SECTION"},
        BadTable{"UnknownHeader", "ZQ MATRIX\n" + kTail, "RECORD 1: UNKNOWN SECTION HEADER"},
        // Headers name the configuration of their text; f_3.out must carry f3.
        BadTable{"FirstHeaderOfAnotherConfiguration", "ZU2 MATRIX FOR f4\n 2F  2F         1    0\n" + kTail,
                 "RECORD 1: HEADER OF THE TABLES OF f4, NOT OF f3"},
        BadTable{"LaterHeaderOfAnotherConfiguration",
                 kHead + " 2F  2F         1    0\nZV11 MATRIX FOR f11\n 2F  2F         1    0\n" + kTail,
                 "RECORD 3: HEADER OF THE TABLES OF f11, NOT OF f3"},
        BadTable{"ElectrostaticHeaderOfAnotherConfiguration",
                 kHead + " 2F  2F         1    0\nZBASIS SET\n 2F\nZELECTROSTATIC MATRIX FOR f2\n 2F  2F   0\nZZ\n",
                 "RECORD 5: HEADER OF THE TABLES OF f2, NOT OF f3"},
        BadTable{"RecordAfterBasis", "ZBASIS SET\n 2F\n 2F\nZELECTROSTATIC MATRIX FOR f3\nZZ\n",
                 "RECORD 3: RECORD BETWEEN THE BASIS RECORD AND THE NEXT HEADER"},
        BadTable{"BasisLabelWithoutLetter", "ZBASIS SET\n 22 \nZZ\n", "RECORD 2: BASIS LABEL WITHOUT ITS L LETTER"},
        BadTable{"RankFour", "ZELECTROSTATIC MATRIX FOR f3\n 2F  2F   +E4\nZZ\n",
                 "RECORD 2: ELECTROSTATIC TERM OUTSIDE E0 TO E3"},
        BadTable{"ZeroDivisor", "ZELECTROSTATIC MATRIX FOR f3\n 2F  2F   +2E1/0\nZZ\n",
                 "RECORD 2: DIVISOR 0 IN AN ELECTROSTATIC EXPRESSION"},
        // 18 terms 8Q of 200 states each pass the 3500 states of the basis capacity.
        BadTable{"BasisOverCapacity", "ZBASIS SET\n" + repeated(" 8Q ", 18) + "\nZZ\n",
                 "RECORD 2: MORE THAN 3500 BASIS STATES"},
        BadTable{"UListOverCapacity", kHead + repeated(" 2F  2F         1    0\n", 10001) + kTail,
                 "RECORD 10002: MORE THAN 10000 U(K) ROWS"},
        BadTable{"VListOverCapacity", "ZV11 MATRIX FOR f3\n" + repeated(" 2F  2F         1    0\n", 10001) + kTail,
                 "RECORD 10002: MORE THAN 10000 V11 ROWS"},
        BadTable{"ElectrostaticOverCapacity",
                 "ZELECTROSTATIC MATRIX FOR f3\n" + repeated(" 2F  2F   0\n", 501) + "ZZ\n",
                 "RECORD 502: MORE THAN 500 ELECTROSTATIC ROWS"}),
    [](const auto& info) { return std::string(info.param.name); });

// Exactly at the capacities nothing stops: 3500 states, 10000 rows, 500 rows.
TEST_F(TableReaderTest, ListsExactlyAtCapacity) {
  // 17 terms 8Q of 200 states and two 2Q of 50 states: 3500.
  const std::string basis = repeated(" 8Q ", 17) + " 2Q  2Q";
  write_file(3, kHead + repeated(" 2F  2F         1    0\n", 10000) + "ZBASIS SET\n" + basis +
                    "\nZELECTROSTATIC MATRIX FOR f3\n" + repeated(" 2F  2F   0\n", 500) + "ZZ\n");
  ASSERT_TRUE(read(3));
  EXPECT_EQ(NCF, 10000);
  EXPECT_EQ(NBAS, 3500);
  EXPECT_EQ(NEL, 500);
}

}  // namespace

// Counts of the generated texts of f3 to f7 and of their hole twins: U(k) rows, V11 rows,
// electrostatic rows and basis states, as the table reader must find them.
struct GeneratedCounts {
  int m;
  std::int64_t ncf, nso, nel, nbas;
};

class GeneratedTableCounts : public TableReaderTest,
                             public ::testing::WithParamInterface<GeneratedCounts> {};

TEST_P(GeneratedTableCounts, ReaderFindsTheStatedRowsAndStates) {
  const GeneratedCounts& c = GetParam();
  REQUIRE_TEXT(c.m);
  for (int n : {c.m, 14 - c.m}) {
    io::close_channel(io::kTableIn);  // the reader opens the table channel itself, once per run
    write_file(n, text);
    ASSERT_TRUE(read(n)) << output();
    EXPECT_EQ(NCF, c.ncf) << "f" << n;
    EXPECT_EQ(NSO, c.nso) << "f" << n;
    EXPECT_EQ(NEL, c.nel) << "f" << n;
    EXPECT_EQ(NBAS, c.nbas) << "f" << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, GeneratedTableCounts,
                         ::testing::Values(GeneratedCounts{3, 206, 55, 21, 364},
                                           GeneratedCounts{4, 953, 242, 83, 1001},
                                           GeneratedCounts{5, 2635, 734, 181, 2002},
                                           GeneratedCounts{6, 4978, 1318, 348, 3003},
                                           GeneratedCounts{7, 3020, 919, 249, 3432}),
                         [](const auto& info) { return "f" + std::to_string(info.param.m); });
