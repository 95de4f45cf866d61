#include "report/template.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

struct NumberCase {
    std::string_view templateText;
    double value;
    std::string_view expected;
};

void expectNumbers(const std::vector<NumberCase>& cases) {
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "template \"" << c.templateText << "\" value " << std::hexfloat << c.value);
        EXPECT_EQ(formatWithTemplate(c.templateText, c.value), c.expected);
    }
}

TEST(FormatNumber, FittingFormPadsWithBlanksAndPutsZeroBeforeThePoint) {
    expectNumbers({
        {"+###.##", 0.0, "  +0.00"},
        {"+###.##", -0.0, "  +0.00"},  // a negative zero is not negative
        {"+###.##", 0.5, "  +0.50"},
        {"###.##", 0.5, "  0.50"},
        {"+###.##", -19.68, " -19.68"},
        {"+###.##", 183.59999656677246, "+183.60"},
        {"+###.##", -999.994, "-999.99"},
        {"+##.## ", 99.994, "+99.99 "},
        {"+##.## ", 2.0, " +2.00 "},
        {"+##.## ", 1.6088, " +1.61 "},
        {"###.##", 999.994, "999.99"},
        {"+###.##", 1e-300, "  +0.00"},
        {"+###.##", std::numeric_limits<double>::denorm_min(), "  +0.00"},
    });
}

TEST(FormatNumber, SignComesFromTheValueBeforeRounding) {
    expectNumbers({
        {"+###.##", -0.004, "  -0.00"},
        {"+###.##", -0.005, "  -0.01"},
        {"+###.##", 0.005, "  +0.01"},
        {"+###.##", -1e-300, "  -0.00"},
        {"###.##", -0.004, " -0.00"},  // without "+", only a negative value has a sign
        {"###.##", 0.004, "  0.00"},
    });
}

// printf rounds the binary value half to even and gives 2.67, 1.00, 0.12 and 12.34
// for the first four; the report rounds the 16-digit decimal form, halves away.
TEST(FormatNumber, RoundsTheSixteenDigitFormHalvesAwayFromZero) {
    expectNumbers({
        {"+###.##", 2.675, "  +2.68"},
        {"+###.##", 1.005, "  +1.01"},
        {"###.##", 0.125, "  0.13"},
        {"+###.##", 12.345, " +12.35"},
        {"+###.##", -2.675, "  -2.68"},
        {"+###.##", 0.994999, "  +0.99"},
        {"+###.##", 9.999, " +10.00"},  // the carry adds an integer digit
        // 9.995 is stored as 9.99499999999999922...: its 16-digit form 9.994999999999999
        // has no half to round up.
        {"+###.##", 9.995, "  +9.99"},
        // Exactly half in the 17th digit: 4503599627370494.5 is a double, and the
        // 16-digit rounding takes it away from zero, not to the even neighbour.
        {"################.##", 4503599627370494.5, "4503599627370495.00"},
        {"################.##", 4503599627370495.5, "4503599627370496.00"},
    });
}

// The 17th digit decides, and it is the digit of the exact binary value: these values
// lie just below a 17-digit decimal, so that an expansion correctly rounded to anywhere
// from 18 to 26 digits ends in that decimal and has a 17th digit one too high.
TEST(FormatNumber, SeventeenthDigitIsTakenFromTheExactValue) {
    expectNumbers({
        // 1.0000081649031204999999999927...
        {"#.###############", 0x1.000088fbfdebbp+0, "1.000008164903120"},
        // 1.0000010710171784999999999854...
        {"#.###############", 0x1.000011f7fbd76p+0, "1.000001071017178"},
        // -1.0000244947093614999999999781...
        {"+#.###############", -0x1.00019af3f9c31p+0, "-1.000024494709361"},
        // Exact in fewer than 17 digits: 0.5, 2^-20 = 0.00000095367431640625, 2^60.
        {"#.################", 0.5, "0.5000000000000000"},
        {"#.#######################", 0x1p-20, "0.00000095367431640625000"},
        {"#####################", 0x1p60, "  1152921504606847000"},
    });
}

TEST(FormatNumber, PercentFormForOneToFourPlacesTooMany) {
    expectNumbers({
        {"+###.##", 1234.5, "%+1234.50"},
        {"+###.##", 999.995, "%+1000.00"},  // rounded before the places are counted
        {"+###.##", -1000.0, "%-1000.00"},
        {"+##.## ", 100.0, "%+100.00 "},
        {"+##.## ", 99.995, "%+100.00 "},
        {"+###.##", 1234567.891, "%+1234567.89"},  // excess 4, the widest of this form
        {"###.##", 1000.0, "%1000.00"},
        {"###.##", -100.0, "%-100.00"},
    });
}

TEST(FormatNumber, ExponentFormForFiveOrMorePlacesTooMany) {
    expectNumbers({
        {"+###.##", 12345678.9, "%+123.46D+05"},
        {"###.##", 12345678.0, "% 12.35D+06"},
        {"+###.##", -12345678.9, "%-123.46D+05"},
        {"+##.## ", 1234567.0, "%+12.35D+05 "},
        // The mantissa is rounded to its own digits from the 16-digit form: the carry
        // of 9999999.996 adds a place and one to the exponent.
        {"+##.## ", 9999999.996, "%+10.00D+06 "},
        {"+##.## ", 999999.995, "%+10.00D+05 "},
    });
}

TEST(FormatNumber, ExponentOfOneHundredOrMoreHasThreeDigits) {
    expectNumbers({
        {"+###.##", std::numeric_limits<double>::max(), "%+179.77D+306"},
        {"###.##", std::numeric_limits<double>::max(), "% 17.98D+307"},
        {"+##.## ", -1.79e308, "%-17.90D+307 "},
        {"+##.## ", 1e100, "%+10.00D+99 "},
        {"+##.## ", 1e101, "%+10.00D+100 "},
    });
}

// Any template is read by the same three rules: a "+" or "." that does not touch a
// "#" is literal text, and only the first number field is a field.
TEST(FormatNumber, ReadsAnyTemplateByTheRules) {
    expectNumbers({
        {"A+B=##.#!", 3.14159, "A+B= 3.1!"},
        {"###", 12.5, " 13"},  // no point, no decimals
        {"##.", 7.0, " 7."},   // a point without "#" after it is literal
        {"##.# / ##.#", 1.25, " 1.3 / ##.#"},
        {"+#.###", 0.0005, "+0.001"},
        {"#.##", 0.5, "0.50"},
        {"NO FIELD", 1.0, "NO FIELD"},
        {"\\    \\", 1.0, "\\    \\"},  // a text template is left as it is
        {"", 1.0, ""},
        // A one-place field has no blank for the "0" of a negative fraction, and its
        // exponent form has no integer digit in the mantissa.
        {"#.##", -0.5, "-.50"},
        {"#.##", 123456.0, "% .12D+06"},
        {"#", 1234567.0, "% 1D+06"},
    });
}

TEST(FormatNumber, ValuesThatAreNotNumbersAreMarkedAsNotFitting) {
    expectNumbers({
        {"+###.##", std::numeric_limits<double>::infinity(), "%+INF"},
        {"+###.##", -std::numeric_limits<double>::infinity(), "%-INF"},
        {"+###.##", std::numeric_limits<double>::quiet_NaN(), "%+NAN"},
    });
}

struct TextCase {
    std::string_view templateText;
    std::string_view text;
    std::string_view expected;
};

TEST(FormatText, FillsTheFieldWithTheFirstCharactersAndBlanks) {
    const std::vector<TextCase> cases = {
        {"\\    \\", "FEET", "FEET  "},
        {"\\    \\", "METERS", "METERS"},
        {"\\    \\", "KNOTS AND MORE", "KNOTS "},
        {"\\    \\", "", "      "},
        {"\\    \\, LOW ", "+03:27", "+03:27, LOW "},
        {"\\    \\ = Z0", "FEET", "FEET   = Z0"},
        {"\\\\", "ABC", "AB"},               // no blanks: a field of two
        {"a\\b\\  \\c", "XY", "a\\bXY  c"},  // "\b\" is not a field; "\  \" is
        {"PLAIN", "TEXT", "PLAIN"},
        {"+##.##", "TEXT", "+##.##"},  // a number template is left as it is
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "template \"" << c.templateText << "\" text \"" << c.text << "\"");
        EXPECT_EQ(formatWithTemplate(c.templateText, c.text), c.expected);
    }
}

// Each report template with a value of the report: the literal text around the field
// comes out exactly, every blank counted.
TEST(ReportTemplates, RenderTheirLiteralTextAroundTheField) {
    expectNumbers({
        {templates::signedAge, 29.52000081539154, " +29.52"},
        {templates::height, 2.1133686, " +2.11 "},
        {templates::typeRatio, 0.5, "(K1+O1)/M2 =  0.50   --   "},
        {templates::typeRatio, 123.456, "(K1+O1)/M2 =123.46   --   "},
        {templates::typeRatio, 1234.5, "(K1+O1)/M2 =%1234.50   --   "},
        {templates::timeZone, 5.0, "TIME ZONE (HOURS AND DECIMALS, WEST +) =  +5.00"},
        {templates::timeZone, -10.0, "TIME ZONE (HOURS AND DECIMALS, WEST +) = -10.00"},
        {templates::timeZone, 12.25, "TIME ZONE (HOURS AND DECIMALS, WEST +) = +12.25"},
        {templates::timeZone, 5.5, "TIME ZONE (HOURS AND DECIMALS, WEST +) =  +5.50"},
        {templates::hours, 0.2097522, " +0.21 HOURS"},
    });
    const std::vector<TextCase> cases = {
        {templates::unit, "FEET", "FEET  "},
        {templates::highLowSeparator, "+03:27", "+03:27, LOW "},
        {templates::datumUnit, "FEET", "FEET   = Z0"},
        {templates::meanLocalInterval, "+03:14", "MEAN LOCAL LUNITIDAL INTERVAL = +03:14 "},
        {templates::fullAndChange, "+03:27", "HIGH WATER FULL AND CHANGE    = +03:27 "},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "template \"" << c.templateText << "\"");
        EXPECT_EQ(formatWithTemplate(c.templateText, c.text), c.expected);
    }
}

}  // namespace
}  // namespace estuvane
