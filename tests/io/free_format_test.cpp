// The free-format reader and the fixed-width integer fields. The expected readings of the
// IntegerRecords, RealRecords and TextRecords tables are those of gfortran 12.2 reading the
// same record with a list-directed internal read (gfortran/free_format_reference.f90):
// iostat 0 is Ok, an end of record is EndOfRecord, any other failure ConversionError.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/free_format.hpp"

namespace quorvel::io {
namespace {

constexpr ReadStatus kOk = ReadStatus::Ok;
constexpr ReadStatus kEnd = ReadStatus::EndOfRecord;
constexpr ReadStatus kBad = ReadStatus::ConversionError;

// A test name made from the record: letters and digits kept, separators spelt out.
std::string record_name(std::size_t index, const std::string& record) {
  std::string s = "r" + std::to_string(index) + "_";
  for (char c : record) {
    if (std::isalnum(static_cast<unsigned char>(c))) s += c;
    else if (c == ' ') s += "_";
    else if (c == ',') s += "Comma";
    else if (c == '/') s += "Slash";
    else if (c == '*') s += "Star";
    else if (c == '\'' || c == '"') s += "Quote";
    else if (c == '.') s += "Dot";
    else if (c == '-') s += "Minus";
    else if (c == '+') s += "Plus";
    else if (c == '\t') s += "Tab";
    else s += "X";
  }
  return s;
}

template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return record_name(info.index, info.param.record);
}

struct IntegerCase {
  std::string record;
  ReadStatus status;  // of the first read that is not Ok
  std::int64_t values[3];
};
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '[' << c.record << ']'; }

class IntegerRecords : public ::testing::TestWithParam<IntegerCase> {};

// Three integers read from one record, each -1 before the read.
TEST_P(IntegerRecords, ReadAsGfortran) {
  const IntegerCase& c = GetParam();
  std::int64_t v[3] = {-1, -1, -1};
  FreeFormatReader r(c.record);
  EXPECT_EQ(r.read_all(v[0], v[1], v[2]), c.status);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.values[i]) << "value " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Gfortran, IntegerRecords, ::testing::ValuesIn(std::vector<IntegerCase>{
        {"1,,3", kOk, {1, -1, 3}},
        {"1, ,3", kOk, {1, -1, 3}},
        {",2,3", kOk, {-1, 2, 3}},
        {"1 2 /", kOk, {1, 2, -1}},
        {"2*5 7", kOk, {5, 5, 7}},
        {"2* 7", kOk, {-1, -1, 7}},
        {"1,2,", kEnd, {1, 2, -1}},
        {"   ", kEnd, {-1, -1, -1}},
        {"1 2", kEnd, {1, 2, -1}},
        {"1.5 2 3", kBad, {-1, -1, -1}},
        {"1 2 abc", kBad, {1, 2, -1}},
        {"4 5 6 7", kOk, {4, 5, 6}},
        {"1,2,,", kOk, {1, 2, -1}},
        {"1 , , 3", kOk, {1, -1, 3}},
        {"3*", kOk, {-1, -1, -1}},
        {"1 2 3/", kOk, {1, 2, 3}},
        {"1/2 3", kOk, {1, -1, -1}},
        {" 7  ,  8 ,9", kOk, {7, 8, 9}},
        {"0*5 1 2", kBad, {-1, -1, -1}},
        {"1 2*3", kOk, {1, 3, 3}},
        {"-2*3 4 5", kBad, {-1, -1, -1}},
        {"1 +2 -3", kOk, {1, 2, -3}},
        {"1 2 3E0", kBad, {1, 2, -1}},
        {"1\t2\t3", kOk, {1, 2, 3}},
        {"\"1\" 2 3", kBad, {-1, -1, -1}},
        {"1,2 ,, 3", kOk, {1, 2, -1}},
        {",,", kEnd, {-1, -1, -1}},
        {",", kEnd, {-1, -1, -1}},
        {"1 2,", kEnd, {1, 2, -1}},
        {"/", kOk, {-1, -1, -1}},
        {"1*,2", kEnd, {-1, 2, -1}},
        {"2*/", kOk, {-1, -1, -1}},
        {"99999999999999999999 1 2", kBad, {-1, -1, -1}},
        {"-9223372036854775808 0 0", kOk, {std::numeric_limits<std::int64_t>::min(), 0, 0}},
    }), case_name<IntegerCase>);

struct RealCase {
  std::string record;
  ReadStatus status;
  double values[2];
};
void PrintTo(const RealCase& c, std::ostream* os) { *os << '[' << c.record << ']'; }

class RealRecords : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealRecords, ReadAsGfortran) {
  const RealCase& c = GetParam();
  double v[2] = {-1, -1};
  FreeFormatReader r(c.record);
  EXPECT_EQ(r.read_all(v[0], v[1]), c.status);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(v[i], c.values[i]) << "value " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Gfortran, RealRecords, ::testing::ValuesIn(std::vector<RealCase>{
        {"1.5 2", kOk, {1.5000000000000000E+000, 2.0000000000000000E+000}},
        {"1e-400 1", kOk, {0.0000000000000000E+000, 1.0000000000000000E+000}},
        {"1.5+3 1", kOk, {1.5000000000000000E+003, 1.0000000000000000E+000}},
        {"1.5d0 1", kOk, {1.5000000000000000E+000, 1.0000000000000000E+000}},
        {".5 5.", kOk, {5.0000000000000000E-001, 5.0000000000000000E+000}},
        {"1.5E 1", kBad, {-1.0000000000000000E+000, -1.0000000000000000E+000}},
        {"- 5 1", kBad, {-1.0000000000000000E+000, -1.0000000000000000E+000}},
        {"1.5Q2 1", kOk, {1.5000000000000000E+002, 1.0000000000000000E+000}},
        {"0x10 1", kBad, {-1.0000000000000000E+000, -1.0000000000000000E+000}},
        {"1,5 2", kOk, {1.0000000000000000E+000, 5.0000000000000000E+000}},
        {"+.5e+1 -.5", kOk, {5.0000000000000000E+000, -5.0000000000000000E-001}},
        {"2*0.25", kOk, {2.5000000000000000E-001, 2.5000000000000000E-001}},
        {"1 2.5e-3", kOk, {1.0000000000000000E+000, 2.5000000000000001E-003}},
        {"1e308 -1e308", kOk, {1.0000000000000000E+308, -1.0000000000000000E+308}},
        {"3 ,", kEnd, {3.0000000000000000E+000, -1.0000000000000000E+000}},
    }), case_name<RealCase>);

struct TextCase {
  std::string record;
  ReadStatus status;
  std::string value;  // as a CHARACTER(8) variable keeps it, trailing blanks removed
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << '[' << c.record << ']'; }

class TextRecords : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRecords, ReadAsGfortran) {
  const TextCase& c = GetParam();
  std::string v = "-";
  FreeFormatReader r(c.record);
  EXPECT_EQ(r.read(v), c.status);
  v = v.substr(0, 8);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  EXPECT_EQ(v, c.value);
}

INSTANTIATE_TEST_SUITE_P(Gfortran, TextRecords, ::testing::ValuesIn(std::vector<TextCase>{
        {"'a b' x", kOk, "a b"},
        {"abc/def x", kOk, "abc"},
        {"ab,cd x", kOk, "ab"},
        {"'it''s' x", kOk, "it's"},
        {"\"q\" x", kOk, "q"},
        {"abcdefghijk x", kOk, "abcdefgh"},
        {"2*'z' y", kOk, "z"},
        {"'unterm", kOk, "unterm"},
        {"  , x", kOk, "-"},
        {"'' x", kOk, ""},
        {"a'b x", kOk, "a'b"},
    }), case_name<TextCase>);

// gfortran reads "NaN", "Inf" and decimal overflows as IEEE specials; here they are values
// that cannot be converted, so no parameter of a run is ever infinite or NaN.
TEST(FreeFormatReader, RefusesNaNAndInfinity) {
  for (const char* record : {"NaN", "nan", "Inf", "-Infinity", "1e400", "-1d999"}) {
    double v = 7;
    EXPECT_EQ(FreeFormatReader(record).read(v), kBad) << record;
    EXPECT_EQ(v, 7) << record;
  }
}

// The two failures stay apart through a mixed sequence, and a failed read does not move the
// reader past the end: the next read reports the end again.
TEST(FreeFormatReader, ConversionErrorAndEndOfRecordAreDistinct) {
  FreeFormatReader r("12 x");
  std::int64_t n = 0;
  double x = 0;
  EXPECT_EQ(r.read(n), kOk);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(r.read(x), kBad);
  EXPECT_EQ(r.read(x), kEnd);
  EXPECT_EQ(r.read(n), kEnd);
  EXPECT_EQ(x, 0);
}

// After a slash every further variable keeps its value, also across many reads.
TEST(FreeFormatReader, SlashLeavesAllLaterVariablesUnchanged) {
  FreeFormatReader r("1 / 2 3");
  std::int64_t v[4] = {-1, -1, -1, -1};
  EXPECT_EQ(r.read_all(v[0], v[1], v[2], v[3]), kOk);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], -1);
  EXPECT_EQ(v[3], -1);
}

// A repeat count runs over reads of different kinds.
TEST(FreeFormatReader, RepeatCountFeedsLaterReads) {
  FreeFormatReader r("3*2 5");
  std::int64_t a = 0, c = 0, d = 0;
  double b = 0;
  EXPECT_EQ(r.read_all(a, b, c, d), kOk);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2.0);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(d, 5);
}

struct FieldCase {
  const char* field;
  std::optional<std::int64_t> value;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << '[' << c.field << ']'; }

class FixedIntegerField : public ::testing::TestWithParam<FieldCase> {};

// Iw fields with blanks counting for nothing, as gfortran reads them under (BN,I3).
TEST_P(FixedIntegerField, ReadsAsGfortranWithBlanksIgnored) {
  EXPECT_EQ(read_fixed_integer(GetParam().field), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Gfortran, FixedIntegerField,
    ::testing::ValuesIn(std::vector<FieldCase>{
        {" 1 ", 1}, {"1  ", 1}, {"   ", 0}, {"-1 ", -1}, {" - ", std::nullopt}, {"+ 3", 3},
        {"1-2", std::nullopt}, {"1 2", 12}, {"a1 ", std::nullopt}, {"- 1", -1}, {" 1.", std::nullopt},
        {"999", 999}, {"", 0}, {" ", 0}, {"7", 7}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) {
      return record_name(info.index, info.param.field);
    });

}  // namespace
}  // namespace quorvel::io
