// Formatted output against the renderings of gfortran 12 (values taken from small Fortran
// programs compiled and run on this machine).
#include <gtest/gtest.h>

#include "driver/fortran_format.hpp"

namespace quorvel::io {
namespace {

struct Case {
  const char* format;
  std::vector<Value> items;
  const char* expected;
};

class FormatCase : public ::testing::TestWithParam<Case> {};

TEST_P(FormatCase, RendersAsGfortran) {
  const Case& c = GetParam();
  std::string out;
  Format(c.format).render(c.items, out);
  EXPECT_EQ(out, c.expected) << c.format;
}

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
        Case{"(/,' A',I2,/)", {7}, "\n A 7\n\n"}));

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
  EXPECT_EQ(list_record({"   "}), "    ");
}

TEST(FormatParse, RejectsUnknownDescriptors) {
  EXPECT_THROW(Format("(Q5)"), std::invalid_argument);
  EXPECT_THROW(Format("(I5"), std::invalid_argument);
}

}  // namespace
}  // namespace quorvel::io
