// Formatted output against the renderings of gfortran 12.2. The expected texts of the
// Descriptor and ListDirected tables are the output of gfortran/format_reference.f90 (one
// write statement per case, in the same order and under the same names), compiled and run
// with gfortran 12.2.0 on Debian 12.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "io/fortran_format.hpp"

namespace quorvel::io {
namespace {

// One formatted-output case: the format text, the items written through it, and the full expected
// text, with a newline ending each record, including the empty records that slashes make.
struct Case {
  const char* format;
  std::vector<Value> items;
  const char* expected;
};

// Google Test calls this overload to show a parameter in failure messages. Without it, the struct
// would be dumped as raw bytes; with it, only the format text appears, which is enough to find the
// case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.format; }

class FormatCase : public ::testing::TestWithParam<Case> {};

TEST_P(FormatCase, RendersAsGfortran) {
  const Case& c = GetParam();
  std::string out;
  // Building a Format parses the text, and an invalid text throws std::invalid_argument here (see
  // FormatParse). render then writes every record for the items into out. Format reversion means
  // one format can give several lines, as with (2(I3,1X)) and five integers.
  Format(c.format).render(c.items, out);
  EXPECT_EQ(out, c.expected) << c.format;
}

// These cases have no name field, so the generator names them by position: case0, case1 and so on.
// Adding a case in the middle therefore renames every case after it. The first case shows tie
// rounding: 0.125 is exact in binary, so F5.2 rounds to the even digit and writes 0.12, while
// 0.375 rounds up to the even 8 and writes 0.38.
INSTANTIATE_TEST_SUITE_P(
    Gfortran, FormatCase,
    ::testing::Values(
        // Ties round to even on the exact binary value; a negative value that rounds to
        // zero keeps its sign; the leading zero goes when the field is too narrow.
        Case{"(F5.2,1X,F5.2,1X,F5.2,1X,F5.2,1X,F3.2,1X,F4.0)",
             {0.125, -0.001, 0.375, -0.0, 0.5, 2.5}, " 0.12 -0.00  0.38 -0.00 .50   2.\n"},
        Case{"(E12.4,1X,1PE12.4,1X,1PD16.4,1X,E12.4)", {1234.5, 1234.5, -143.9, 0.0},
             "  0.1234E+04   1.2345E+03      -1.4390D+02   0.0000E+00\n"},
        // A scale factor stays in force for the F descriptors that follow.
        Case{"(1PE12.4,F8.3)", {1234.5, 1.5}, "  1.2345E+03  15.000\n"},
        Case{"(1PE9.2,1X,0PF6.2)", {5.0, 5.0}, " 5.00E+00   5.00\n"},
        // Three-digit exponents drop the letter; Ee fixes the exponent digits.
        Case{"(E12.4,1X,E10.3)", {1.2345e100, -1e-100}, "  0.1235+101 -0.100E-99\n"},
        Case{"(E10.3E3,D10.3)", {1e5, 1e5}, "0.100E+006 0.100D+06\n"},
        Case{"(E10.3)", {1.7976931348623157e308}, " 0.180+309\n"},
        Case{"(I3,I3,L3,A2,A5)", {1000, -12, true, "ABCD", "AB"}, "***-12  TAB   AB\n"},
        Case{"(F8.3)", {-0.0004}, "  -0.000\n"},
        Case{"(F6.1)", {1e300}, "******\n"},
        Case{"(F6.3,F6.3,F5.3,E9.3)", {0.9996, -0.9996, -0.5, -0.5}, " 1.000-1.000-.500-.500E+00\n"},
        // Format reversion: a new record, again from the last group; trailing X writes nothing.
        Case{"(2(I3,1X))", {1, 2, 3, 4, 5}, "  1   2\n  3   4\n  5\n"},
        Case{"(\" X\",2(I3,1X),\"Y\")", {1, 2, 3, 4, 5}, " X  1   2 Y\n  3   4 Y\n  5\n"},
        Case{"(I3,5X)", {1}, "  1\n"},
        Case{"(I3,5X,'|')", {1}, "  1     |\n"},
        Case{"(/,' A',I2,/)", {7}, "\n A 7\n\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Special values for the F and E cases. The text chosen depends on the width: F10.4 writes
// Infinity, F3.1 writes Inf, and F9.2 of minus infinity writes -Infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A quiet NaN needs three columns. F4.1 writes a blank then NaN, but F2.1 is too narrow and gives
// two asterisks.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Like Case, but the name becomes the Google Test name of the case. Each name must therefore be
// unique and made only of letters, digits and underscores.
struct NamedCase {
  const char* name;
  const char* format;
  std::vector<Value> items;
  const char* expected;
};

// Shows only the format text of a named case in failure messages, since the name already appears
// in the test's own title.
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.format; }

class Descriptor : public ::testing::TestWithParam<NamedCase> {};

TEST_P(Descriptor, RendersAsGfortran) {
  const NamedCase& c = GetParam();
  std::string out;
  // Same check as FormatCase, repeated over the named table so that each failure names the
  // descriptor rule it tests.
  Format(c.format).render(c.items, out);
  EXPECT_EQ(out, c.expected) << c.format;
}

// ValuesIn takes the cases from a vector, and the lambda uses each case's own name. Reordering or
// inserting cases therefore keeps every name stable.
INSTANTIATE_TEST_SUITE_P(
    Gfortran, Descriptor,
    ::testing::ValuesIn(std::vector<NamedCase>{
        {"F_TieRoundsToEven", "(F5.2)", {0.125}, " 0.12\n"},
        {"F_TieAboveRoundsUp", "(F5.2)", {0.375}, " 0.38\n"},
        {"F_TiesOfExactHalves", "(4F5.1)", {0.25, 0.35, -0.25, 2.25}, "  0.2  0.3 -0.2  2.2\n"},
        {"F_NegativeRoundingToZeroKeepsSign", "(F5.2)", {-0.001}, "-0.00\n"},
        {"F_NegativeZero", "(F5.2)", {-0.0}, "-0.00\n"},
        {"F_LeadingZeroDroppedWhenNarrow", "(F3.2)", {0.5}, ".50\n"},
        {"F_NegativeLeadingZeroDropped", "(F4.2)", {-0.5}, "-.50\n"},
        {"F_NegativeHalfWithoutZero", "(F5.3)", {-0.5}, "-.500\n"},
        {"F_NoDecimalsWritesPoint", "(F4.0)", {2.5}, "  2.\n"},
        {"F_NoDecimalsHalfUp", "(F4.0)", {3.5}, "  4.\n"},
        {"F_ZeroInOneColumnOverflows", "(F1.0)", {0.0}, "*\n"},
        {"F_ZeroPointKeepsItsZero", "(F2.0)", {0.4}, "0.\n"},
        {"F_NegativeZeroPointOverflows", "(F2.0)", {-0.4}, "**\n"},
        {"F_NegativeZeroPointFits", "(F3.0)", {-0.4}, "-0.\n"},
        {"F_FillsFieldExactly", "(F10.4)", {12345.6789}, "12345.6789\n"},
        {"F_OverflowGivesAsterisks", "(F10.4)", {123456.789}, "**********\n"},
        {"F_CarryIntoNewDigit", "(F7.2)", {999.995}, "1000.00\n"},
        {"F_CarryOverflows", "(F7.2)", {9999.995}, "*******\n"},
        {"F_LargeWholeNumber", "(F13.0)", {1e10}, " 10000000000.\n"},
        {"F_HugeValueOverflows", "(F6.1)", {1e300}, "******\n"},
        {"F_SmallNegative", "(F8.3)", {-0.0004}, "  -0.000\n"},
        {"F_RoundsUpToOne", "(2F6.3)", {0.9996, -0.9996}, " 1.000-1.000\n"},
        {"F_Subnormal", "(F6.2)", {5e-324}, "  0.00\n"},
        {"F_LevelRow", "(F15.2,F13.0,4F7.2)", {-12345.678, 5.5, 0.995, 0.005, 0.015, 0.025}, "      -12345.68           6.   0.99   0.01   0.01   0.03\n"},
        {"F_Infinity", "(F10.4,F3.1,F8.2,F9.2)", {kInf, kInf, -kInf, -kInf}, "  InfinityInf    -Inf-Infinity\n"},
        {"F_NaN", "(F4.1,F2.1)", {kNaN, kNaN}, " NaN**\n"},
        {"F_ScaleOneMultiplies", "(1PF10.3)", {1.2345}, "    12.345\n"},
        {"F_ScaleTwoMultiplies", "(2PF10.3)", {1.2345}, "   123.450\n"},
        {"F_NegativeScaleDivides", "(-1PF10.3)", {1.2345}, "     0.123\n"},
        {"F_NegativeScaleRounds", "(-2PF10.3)", {1234.5678}, "    12.346\n"},
        {"F_NegativeScaleBeyondDecimals", "(-3PF10.1,-1PF6.0)", {14600.0, 146.0}, "      14.6   15.\n"},
        {"E_PlainTieToEven", "(E12.4)", {1234.5}, "  0.1234E+04\n"},
        {"E_ScaleOne", "(1PE12.4)", {1234.5}, "  1.2345E+03\n"},
        {"D_ScaleOneNegative", "(1PD16.4)", {-143.9}, "     -1.4390D+02\n"},
        {"E_Zero", "(E12.4)", {0.0}, "  0.0000E+00\n"},
        {"E_NegativeZero", "(E10.3)", {-0.0}, "-0.000E+00\n"},
        {"E_LeadingZeroDropped", "(E9.3,E8.3)", {-0.5, 0.5}, "-.500E+00.500E+00\n"},
        {"E_RoundingCarriesExponent", "(E10.3)", {9.9996}, " 0.100E+02\n"},
        {"E_ThreeDigitExponentDropsLetter", "(E12.4,E12.4)", {1.2345e100, 1e-99}, "  0.1235+101  0.1000E-98\n"},
        {"E_NegativeTwoDigitExponent", "(E10.3)", {-1e-100}, "-0.100E-99\n"},
        {"E_ExponentDigitsGiven", "(E10.3E3,E11.3E1)", {1e5, 1e5}, "0.100E+006   0.100E+6\n"},
        {"E_ExponentDigitsOverflow", "(E8.1E1,E12.4E2)", {1e10, 1e100}, "********************\n"},
        {"D_Plain", "(D10.3)", {1e5}, " 0.100D+06\n"},
        {"E_NegativeScale", "(-1PE12.4)", {1234.5}, "  0.0123E+05\n"},
        {"E_NegativeScaleThree", "(-3PE12.4)", {1234.5}, "  0.0001E+07\n"},
        {"E_ScaleTwo", "(2PE12.4)", {1234.5}, "  12.345E+02\n"},
        {"E_ScaleFiveNoDecimals", "(5PE12.4)", {1234.5}, "  12345.E-01\n"},
        {"E_ScaleTwoZero", "(2PE12.4)", {0.0}, "  00.000E+00\n"},
        {"E_ScaleOneCarry", "(1PE10.3)", {-9.9996}, "-1.000E+01\n"},
        {"D_ThreeDigitNegativeExponent", "(1PD11.4)", {1e-300}, " 1.0000-300\n"},
        {"E_ScaleThreeDigitExponentGiven", "(1PE12.4E3)", {-5e-200}, "-5.0000E-200\n"},
        {"E_Wide", "(E22.10)", {3.14159}, "      0.3141590000E+01\n"},
        {"D_Subnormal", "(D12.4)", {5e-324}, "  0.4941-323\n"},
        {"E_OneDigit", "(E7.1)", {0.95}, "0.9E+00\n"},
        {"E_Specials", "(E10.3,E5.1,E12.4)", {kInf, -kInf, kNaN}, "  Infinity -Inf         NaN\n"},
        {"E_ScaleStaysForLaterDescriptors", "(1PE12.4,F8.3,E12.4)", {1234.5, 1.5, 1.5}, "  1.2345E+03  15.000  1.5000E+00\n"},
        {"E_ScaleResetByZeroP", "(1PE9.2,1X,0PF6.2,E10.3)", {5.0, 5.0, 5.0}, " 5.00E+00   5.00 0.500E+01\n"},
        {"I_Overflow", "(I3)", {std::int64_t{1000}}, "***\n"},
        {"I_NegativeFills", "(2I3)", {std::int64_t{-12}, std::int64_t{-99}}, "-12-99\n"},
        {"I_NegativeOverflow", "(I3)", {std::int64_t{-100}}, "***\n"},
        {"I_ZeroOneColumn", "(I1)", {std::int64_t{0}}, "0\n"},
        {"I_MinimumDigits", "(2I5.3)", {std::int64_t{7}, std::int64_t{-7}}, "  007 -007\n"},
        {"I_MinimumDigitsOverflow", "(I4.4)", {std::int64_t{-12}}, "****\n"},
        {"I_ZeroDigitsZeroIsBlank", "(I3.0,I3.0)", {std::int64_t{0}, std::int64_t{5}}, "     5\n"},
        {"I_Int64Extremes", "(2I20)", {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}, "-9223372036854775808 9223372036854775807\n"},
        {"I_MinimalWidth", "(I0,1X,I0)", {std::int64_t{42}, std::int64_t{-7}}, "42 -7\n"},
        {"A_CutToWidth", "(A2)", {"ABCD"}, "AB\n"},
        {"A_RightJustified", "(A5)", {"AB"}, "   AB\n"},
        {"A_WithoutWidthKeepsBlanks", "(A,A)", {"xyz ", "|"}, "xyz |\n"},
        {"L_Values", "(L3,L1)", {true, false}, "  TF\n"},
        {"X_TrailingWritesNothing", "(I3,5X)", {std::int64_t{1}}, "  1\n"},
        {"X_BeforeLiteral", "(I3,5X,\"|\")", {std::int64_t{1}}, "  1     |\n"},
        {"X_InGroup", "(2(F5.1,1X))", {1.0, 2.0}, "  1.0   2.0\n"},
        {"Complex_TwoFields", "(3I6,2(2F10.4,1X))", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::complex<double>(1.0, 2.0), std::complex<double>(3.0, -4.0)}, "     1     2     3    1.0000    2.0000     3.0000   -4.0000\n"},
        {"Literal_DoubledQuote", "('A''B',\" \"\"C\"\"\")", {}, "A'B \"C\"\n"},
        {"Literal_AfterLastItemWritten", "(I3,\" A\",I3,\" B\")", {std::int64_t{1}}, "  1 A\n"},
        {"Slash_RecordsAroundItem", "(/,\" A\",I2,/)", {std::int64_t{7}}, "\n A 7\n\n"},
        {"Slash_Repeated", "(\" A\",3/,\" B\")", {}, " A\n\n\n B\n"},
        {"Reversion_WholeFormat", "(I2,1X,I2)", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}}, " 1  2\n 3  4\n 5\n"},
        {"Reversion_LastGroup", "(2(I3,1X))", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}}, "  1   2\n  3   4\n  5\n"},
        {"Reversion_LiteralsOutsideGroup", "(\" X\",2(I3,1X),\"Y\")", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}}, " X  1   2 Y\n  3   4 Y\n  5\n"},
        {"Reversion_LastOfSeveralGroups", "(I2,3(I2,\"a\"),I2,2(I2,\"b\"))", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}, std::int64_t{6}, std::int64_t{7}, std::int64_t{8}, std::int64_t{9}, std::int64_t{10}, std::int64_t{11}, std::int64_t{12}}, " 1 2a 3a 4a 5 6b 7b\n 8b 9b\n10b11b\n12b\n"},
        {"Reversion_KeepsScale", "(1PE10.2,2(F6.2))", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, "  1.00E+00 20.00 30.00\n 40.00 50.00\n 60.00\n"},
        {"Reversion_NestedGroup", "(A2,2(I2,2(F4.1)))", {"R", std::int64_t{1}, 1.0, 2.0, std::int64_t{2}, 3.0, 4.0, std::int64_t{3}, 5.0}, " R 1 1.0 2.0 2 3.0 4.0\n 3 5.0\n"},
    }),
    [](const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

// Scale factors outside -d < k < d+2 stop a gfortran program; the layer writes asterisks.
TEST(Descriptor, ScaleFactorOutOfRangeGivesAsterisks) {
  // With d = 4, the allowed range is -4 < k < 6, so 6P is the first factor too large. It turns the
  // whole 12-column field into asterisks rather than stopping.
  EXPECT_EQ(format_records(Format("(6PE12.4)"), {1234.5}), "************\n");
  // -4P is the first factor too small for d = 4, because the bound -d < k is strict. It also fills
  // all 12 columns with asterisks.
  EXPECT_EQ(format_records(Format("(-4PE12.4)"), {1234.5}), "************\n");
}

// The single-field writers used by hot loops give the same text as the formats.
TEST(Descriptor, FieldWritersMatchFormats) {
  // The put_ writers append to s without ending the record. The comparison below therefore adds
  // the newline that format_records writes.
  std::string s;
  put_I(s, -42, 6);
  put_F(s, -0.125, 8, 2);
  // The last argument is the scale factor, here 1, matching 1P in the format. It gives 1.2345E+03
  // where a factor of 0 would give 0.1235E+04.
  put_E(s, 1234.5, 12, 4, 1);
  // Scale 0 and exponent letter D match 0PD12.4. The format needs its explicit 0P, because the 1P
  // before it would otherwise stay in force for the D field.
  put_E(s, 1234.5, 12, 4, 0, 'D');
  put_A(s, "ABC", 2);
  put_L(s, true, 2);
  EXPECT_EQ(s + "\n", format_records(Format("(I6,F8.2,1PE12.4,0PD12.4,A2,L2)"),
                                     {std::int64_t{-42}, -0.125, 1234.5, 1234.5, "ABC", true}));
}

// Fw.d rounds the exact binary value to nearest, ties to even, as glibc's printf does (and
// gfortran with it). Compared with printf on values where the two layouts agree (the field
// wide enough for sign and integer digits; F w.0 with the point printf leaves out): random values of every scale up to the largest
// that fits, exact ties (multiples of 2^-m, which round to even), their neighbours one unit
// in the last place away, and signed zeros.
TEST(Descriptor, FixedPointRoundsAsPrintf) {
  // A xorshift64 generator with a fixed nonzero seed, so every run tests the same values. A zero
  // state would stay zero and repeat a single value forever.
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  // Hand-picked values: signed zeros, exact halves that are true ties, and 0.00005, which has no
  // exact binary form and so rounds according to its binary value rather than as a tie.
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.03125, -0.03125, 0.00005};
  for (int m = 1; m <= 30; ++m)
    for (int k = 0; k < 200; ++k) {
      // Each tie is n·2^-m with n below 4,000,000. That needs at most 22 significant bits and at
      // most 30 fraction bits, so the value is exact in a double, and it is at most 2,000,000, far
      // inside the field.
      const double tie = std::ldexp(static_cast<double>(next() % 4000000), -m);
      // Besides the tie, the values one unit in the last place toward zero and away from it are
      // tested. These must round down and up where the tie itself goes to even. Each of the three
      // gets a random sign.
      for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)})
        values.push_back((next() & 1) != 0 ? -v : v);
    }
  for (int k = 0; k < 200000; ++k) {
    // The scale is 2^(j−40) with j from 0 to 59, so magnitudes run from about 1e-12 up to 2^19.
    // This exercises both long fractional parts and several integer digits.
    const double scale = std::ldexp(1.0, static_cast<int>(next() % 60) - 40);
    // The top 53 bits of the generator, times 2^-53, give a uniform value in [0, 1) with a
    // full-precision mantissa. Scaling by a power of two keeps it exact.
    const double v = scale * (static_cast<double>(next() >> 11) * 0x1p-53);
    values.push_back((next() & 1) != 0 ? -v : v);
  }
  char expected[64];
  for (const int d : {0, 1, 2, 4, 7, 10, 12}) {
    // A width of d + 12 leaves room for a sign, the point and ten integer digits. Every value kept
    // below 1e9 therefore fits even after a rounding carry, such as 999999999.6 with d = 0
    // becoming 1000000000. So neither printf nor put_F overflows the field.
    const int w = d + 12;
    for (const double v : values) {
      // Values of 1e9 or more could need an eleventh integer digit. There put_F would write
      // asterisks where printf widens the field, so the layouts would no longer agree.
      if (std::fabs(v) >= 1e9) continue;
      // F w.0 keeps the point that printf leaves out.
      std::snprintf(expected, sizeof expected, d == 0 ? "%*.*f." : "%*.*f", d == 0 ? w - 1 : w, d, v);
      std::string got;
      put_F(got, v, w, d);
      // The first mismatch ends the test, so one wrong rule does not flood the log with many
      // thousands of failures. The hexfloat output shows the exact binary value involved.
      if (got != expected) {
        ADD_FAILURE() << "F" << w << "." << d << " of " << std::hexfloat << v << ": " << got
                      << " instead of " << expected;
        return;
      }
    }
  }
}

// A list-directed case: the items of one record and its expected text. The expected text has no
// newline, because list_record returns the bare record.
struct ListCase {
  const char* name;
  std::vector<Value> items;
  const char* expected;
};

// Prints the case name alone, because the items may have no printer of their own.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListDirected : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListDirected, WritesAsGfortran) {
  const ListCase& c = GetParam();
  // Every non-empty record starts with a blank. Adjacent texts join with no separator, as "A" and
  // "B" give AB, while numbers carry their own leading blanks.
  EXPECT_EQ(list_record(c.items), c.expected);
}

// Complex items follow gfortran where their parts are in F form; gfortran writes E-form
// parts of complex items with one digit more, which no record of the program uses.
INSTANTIATE_TEST_SUITE_P(
    Gfortran, ListDirected,
    ::testing::ValuesIn(std::vector<ListCase>{
        {"TextThenInteger", {"A=", std::int64_t{5}}, " A=                    5"},
        {"IntegerThenText", {std::int64_t{5}, "B"}, "                    5 B"},
        {"TextsJoinNumbersSeparate", {"A", "B", std::int64_t{5}, 2.5, "C"}, " AB                    5   2.5000000000000000      C"},
        {"LogicalsAndInteger", {false, std::int64_t{5}, true}, " F                    5 T"},
        {"RealsInEForm", {1e-300, 1e-5, 0.1, 0.09999999999999999}, "   1.0000000000000000E-300   1.0000000000000001E-005  0.10000000000000001        9.9999999999999992E-002"},
        {"RealsAtTheFFormLimits", {1e16, 1e17, 99999999999999984.0, 123456789.123, 1e10}, "   10000000000000000.        1.0000000000000000E+017   99999999999999984.        123456789.12300000        10000000000.000000     "},
        {"ZerosAndNegatives", {0.0, -0.0, -2.5, 1e300, -0.1}, "   0.0000000000000000       -0.0000000000000000       -2.5000000000000000        1.0000000000000001E+300 -0.10000000000000001     "},
        {"RealSpecials", {kInf, -kInf, kNaN}, "                  Infinity                 -Infinity                       NaN"},
        {"ThreeBlanks", {"   "}, "    "},
        {"TextThenReal", {"X", 3.0}, " X   3.0000000000000000     "},
        {"ErrorLineWithStatus", {"ERROR: ALLOCATION ERROR IN MPROG FOR P", std::int64_t{41}}, " ERROR: ALLOCATION ERROR IN MPROG FOR P                   41"},
        {"Complex", {std::complex<double>(2.5, -1.0)}, "              (2.5000000000000000,-1.0000000000000000)"},
        {"Empty", {}, ""},
    }),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Spot checks of single records outside the table. The new one, a lone 2.5, shows that an F-form
// real keeps its trailing blanks even at the end of the record, where an E-form real such as 1e-5
// ends with its last digit.
TEST(ListRecord, MatchesGfortranListDirectedOutput) {
  EXPECT_EQ(list_record({"A=", std::int64_t{5}}), " A=                    5");
  EXPECT_EQ(list_record({std::int64_t{5}, "B"}), "                    5 B");
  EXPECT_EQ(list_record({"A", "B", std::int64_t{5}, 2.5, "C"}),
            " AB                    5   2.5000000000000000      C");
  EXPECT_EQ(list_record({2.5}), "   2.5000000000000000     ");
  EXPECT_EQ(list_record({false, std::int64_t{5}}), " F                    5");
  EXPECT_EQ(list_record({1e-300, 1e-5}),
            "   1.0000000000000000E-300   1.0000000000000001E-005");
  EXPECT_EQ(list_record({123456789.123, 1e10}),
            "   123456789.12300000        10000000000.000000     ");
  // A text of three blanks is kept as written. After the record's leading blank it gives four
  // blanks, not an empty record.
  EXPECT_EQ(list_record({"   "}), "    ");
}

TEST(FormatParse, RejectsUnknownDescriptors) {
  // Q is no descriptor, so the constructor throws before anything is rendered.
  EXPECT_THROW(Format("(Q5)"), std::invalid_argument);
  // A format whose parenthesis is never closed is refused the same way, by the constructor
  // throwing std::invalid_argument.
  EXPECT_THROW(Format("(I5"), std::invalid_argument);
}

}  // namespace
}  // namespace quorvel::io
