/*
 * Checks how a field of the station file becomes a number: readFieldNumber for the value,
 * fieldNumberExtent for the characters it takes, and fieldCharacters for cutting the field out of
 * its line. Most value tests are tables of texts run through expectReadsAs, which wants success
 * and an exact result. Overflow has its own test, since it is the error asked for here. The time
 * zone test joins cutting and reading.
 */
#include "base/field_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace estuvane {
namespace {

struct NumberCase {
    std::string text;
    double expected;
};

// Compares without a tolerance, because the conversion must be correctly rounded. A failed ASSERT
// leaves this helper only: the remaining rows of that table are skipped, but the calling test goes
// on.
void expectReadsAs(const std::vector<NumberCase>& cases) {
    for (const NumberCase& row : cases) {
        SCOPED_TRACE("text \"" + row.text + "\"");
        const auto number = readFieldNumber(row.text);
        ASSERT_TRUE(number.has_value()) << "error " << number.error();
        EXPECT_EQ(*number, row.expected);
        // Bit for bit: no negative zero where the number is 0.
        EXPECT_EQ(std::signbit(*number), std::signbit(row.expected));
    }
}

TEST(ReadFieldNumber, BlanksTabsAndLineEndsAreIgnoredAnywhere) {
    // Blanks vanish even between digits, so "1 2.5" is 12.5 and not 1. A text of nothing but
    // ignored characters holds no number and reads as 0.
    expectReadsAs({
        {"1 2.5", 12.5},
        {"  -1", -1.0},
        {"\t1\r\n5", 15.0},
        {"- 3", -3.0},
        {"2.5e 2", 250.0},
        {"1 E 2", 100.0},
        {"   ", 0.0},
        {"", 0.0},
    });
}

TEST(ReadFieldNumber, SignDigitsPointAndExponent) {
    expectReadsAs({
        {"+.5", 0.5},
        {"5.", 5.0},
        {"-0.25", -0.25},
        {"1D3", 1000.0},
        {"1d-2", 0.01},
        {"1e+2", 100.0},
        {"3E0", 3.0},
        {"120", 120.0},
        {"0.1", 0.1},
    });
}

TEST(ReadFieldNumber, StopsAtTheFirstCharacterThatCannotContinue) {
    // A second point, a sign after a digit or a second exponent letter ends the number. The
    // exponent takes digits only, so "1E2.5" stops at the point and gives 1E2 = 100.
    expectReadsAs({
        {"1.2.3", 1.2},
        {"12AB", 12.0},
        {"7-3", 7.0},
        {"1E2E3", 100.0},
        {"1E2.5", 100.0},
        {"4W", 4.0},
    });
}

TEST(ReadFieldNumber, AnExponentLetterWithoutDigitsIsExponentZero) {
    // The reader drops the letter and any sign after it again, so "1e-" is converted as "1".
    expectReadsAs({
        {"1E", 1.0},
        {"1E+", 1.0},
        {"1e-", 1.0},
        {"2.5D", 2.5},
        {"1EX", 1.0},
    });
}

TEST(ReadFieldNumber, NoDigitsWhereTheNumberStandsGivesZero) {
    // Only one sign is taken, so "--1" has no digit where one is due. In ".E5" the mantissa has no
    // digits, and the exponent is not looked at. "-0" does hold a number, but its sign is dropped.
    expectReadsAs({
        {"ABC", 0.0},
        {"--1", 0.0},
        {"+-1", 0.0},
        {".", 0.0},
        {"-.", 0.0},
        {"E5", 0.0},
        {".E5", 0.0},
        {"-", 0.0},
        {"-0", 0.0},
        {"-0.0E5", 0.0},
    });
}

TEST(ReadFieldNumber, TooSmallForADoubleReadsAsZero) {
    // Out of range is told from too small by the power of ten of the first significant digit. 400
    // zeros after the point put the 1 at the 401st place, and E-10 makes that -411, so the result
    // is 0. Leading zeros before the 1 must not count, or they would raise the power. A mantissa
    // of zeros stays 0 whatever its exponent.
    expectReadsAs({
        {"1e-400", 0.0},
        {"-1e-400", 0.0},
        {"1E-99999999999999999999", 0.0},
        {"0E99999999999999999999", 0.0},
        {"0." + std::string(400, '0') + "1E-10", 0.0},
        {"00000000000000000000000000000000001e-400", 0.0},
    });
}

TEST(ReadFieldNumber, ConversionIsCorrectlyRounded) {
    const double smallestSubnormal = std::numeric_limits<double>::denorm_min();
    // The last two rows rule out converting mantissa and exponent apart: 1 followed by 400 zeros
    // is beyond a double by itself, yet with E-100 the number is 1e300.
    expectReadsAs({
        // Just above half the smallest subnormal rounds up to it, just below rounds to 0.
        {"2.4703282292062328e-324", smallestSubnormal},
        {"2.4703282292062327e-324", 0.0},
        {"1e-310", 1e-310},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},
        // Halfway between 1 and the next double: ties to even, i.e. 1.
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", std::nextafter(1.0, 2.0)},
        {"0.2529340245155585", 0.2529340245155585},
        // Many digits on both sides of the exponent still give the exact value.
        {"0." + std::string(400, '0') + "1E401", 1.0},
        {"1" + std::string(400, '0') + "E-100", 1e300},
    });
}

TEST(ReadFieldNumber, BeyondTheDoubleRangeFailsWithSix) {
    // The second-smallest margin matters here: 1.7976931348623158e308 still rounds to the largest
    // double, while a last digit of 9 goes beyond it. In "0.0001E99999" the leading digit stands
    // at -4 + 99999 = 99995, which is above 0 and so an overflow.
    const std::vector<std::string> texts = {
        "1E400",
        "-1E400",
        "1.7976931348623159e308",
        "1D99999999999999999999",
        "1" + std::string(400, '0'),
        "0.0001E99999",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text + "\"");
        const auto number = readFieldNumber(text);
        // The message is evaluated only when the assertion fails, so *number is read only when
        // there is a value.
        ASSERT_FALSE(number.has_value()) << "read " << *number;
        EXPECT_EQ(number.error(), ErrorNumber::overflow);
    }
}

TEST(ReadFieldNumber, AVeryLongTextIsReadInOnePass) {
    // A hundred thousand digits and blanks: the work grows with the text, no more.
    std::string text = "1";
    // Each turn adds one zero, with a blank before every seventh, so the text is 1 followed by
    // 100,000 zeros; E-100000 brings it back to 1.
    for (int digit = 0; digit < 100000; ++digit) text += (digit % 7 == 0) ? " 0" : "0";
    text += "E-100000";
    const auto number = readFieldNumber(text);
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(*number, 1.0);
}

TEST(FieldCharacters, TakesThePartOfTheLineThatExists) {
    struct Case {
        std::string line;
        std::size_t first;
        std::size_t last;
        std::string expected;
    };
    // Columns count from 1 and include the last. For 6..9 of seven characters the cut starts at
    // index 5 and takes min(9, 7) - 5 = 2 characters, "FG".
    const std::vector<Case> cases = {
        {"ABCDEFG", 3, 5, "CDE"}, {"ABCDEFG", 1, 7, "ABCDEFG"},
        {"ABCDEFG", 7, 7, "G"},   {"ABCDEFG", 6, 9, "FG"},  // shorter than last: up to the end
        {"ABCDEFG", 8, 9, ""},                              // shorter than first: nothing
        {"ABCDEFG", 20, 25, ""},  {"", 1, 3, ""},
        {"ABCDEFG", 5, 4, ""},  // an empty range
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("\"" + row.line + "\" " + std::to_string(row.first) + ".." +
                     std::to_string(row.last));
        EXPECT_EQ(fieldCharacters(row.line, row.first, row.last), row.expected);
    }
}

TEST(FieldCharacters, ReadsTheTimeZoneOfAUnitsLine) {
    // Characters 20 to 25 of the units line hold the time zone.
    struct Case {
        std::string line;
        double timeZoneHours;
    };
    // "FEET   short" ends before column 20, so its field is empty and the zone reads as 0. In the
    // last row the 99 starts at column 26; without the cut the number would be 5.099.
    const std::vector<Case> cases = {
        {"FEET               5.0", 5.0},
        {"METRIC                -1", -1.0},
        {"FEET   short", 0.0},
        {"FEET               "
         "   5.0"
         "99",
         5.0},  // only characters 20 to 25 count
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("\"" + row.line + "\"");
        const auto timeZone = readFieldNumber(fieldCharacters(row.line, 20, 25));
        ASSERT_TRUE(timeZone.has_value());
        EXPECT_EQ(*timeZone, row.timeZoneHours);
    }
}

TEST(FieldNumberExtent, EndsWhereTheReaderStopsTaking) {
    struct Case {
        std::string text;
        std::size_t extent;
    };
    // Ignored characters count before and inside the number but not after it: "  12  " gives 4. A
    // closing point, or an exponent letter and sign without digits, is still taken, so "2e+" gives
    // 3.
    const std::vector<Case> cases = {
        {"", 0},       {"   ", 0},   {"abc", 0},   {"+", 0},      {"-.", 0},    {"12", 2},
        {"  12  ", 4}, {"1 2.5", 5}, {"12.", 3},   {".5", 2},     {"-1.5x", 4}, {"1.5.3", 3},
        {"2E", 2},     {"2e+", 3},   {"2D-3 ", 4}, {"1.5E 2", 6}, {"7 x 8", 1}, {"\t9\r", 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("text \"" + row.text + "\"");
        EXPECT_EQ(fieldNumberExtent(row.text), row.extent);
        // What stands after the extent never changes the value read.
        EXPECT_EQ(readFieldNumber(row.text), readFieldNumber(row.text.substr(0, row.extent)));
    }
}

}  // namespace
}  // namespace estuvane
