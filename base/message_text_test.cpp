/*
 * Pins down the texts that message_text.h promises: doubles that survive a round trip, rounding to
 * fixed decimals, quoting, padding, and messages built from mixed parts. The expected strings are
 * exact, so a change of format shows up here.
 */
#include "base/message_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace estuvane {
namespace {

TEST(ShortestText, ReadsBackToTheSameDouble) {
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        0.1,
                                        138.7,
                                        1.0 / 3.0,
                                        1e300,
                                        5e-324,
                                        -122.34,
                                        28.9841042,
                                        1e23,
                                        std::numeric_limits<double>::max()};
    for (double value : values) {
        const std::string text = shortestText(value);
        SCOPED_TRACE(text);
        // Starts at a value that is not in the list: from_chars leaves it untouched when it fails,
        // and the comparison then fails too.
        double back = 1.0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value);
    }
    EXPECT_EQ(shortestText(138.7), "138.7");
    EXPECT_EQ(shortestText(8.0), "8");
}

TEST(FixedText, RoundsToTheDecimalsAsked) {
    struct Case {
        double value;
        int decimals;
        std::string expected;
    };
    // -3.5 is an exact tie that goes to the even 4, 359.996 carries through every digit up to
    // 360.00, and 1e20 is larger than a 64-bit integer can hold.
    const std::vector<Case> cases = {
        {2.005, 2, "2.00"},  // 2.005 is 2.00499999... as a double
        {0.125, 2, "0.12"},  // ties go to even
        {-3.5, 0, "-4"},    {359.996, 2, "360.00"}, {1e20, 1, "100000000000000000000.0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(fixedText(row.value, row.decimals), row.expected);
    }
}

TEST(QuotedText, QuotesThePrintableTextAndAlignsColumns) {
    EXPECT_EQ(quotedText("M2\r"), "\"M2\\x0D\"");
    EXPECT_EQ(rightAligned("1.5", 6), "   1.5");
    EXPECT_EQ(leftAligned("M2", 5), "M2   ");
    // The width is a minimum: a longer text is not cut.
    EXPECT_EQ(rightAligned("1234567", 3), "1234567");
}

TEST(JoinText, JoinsTextsIntegersAndDoubles) {
    // The char ' ' must come out as a blank and not as its code 32, and no separator is put
    // between parts, hence "M2-3".
    EXPECT_EQ(joinText("line ", std::size_t{12}, ": ", 1.5, ' ', std::string("M2"), -3),
              "line 12: 1.5 M2-3");
}

TEST(FormatText, PutsEachPartInItsPlace) {
    EXPECT_EQ(formatText("{} is listed again (first on line {})", "M2", 6),
              "M2 is listed again (first on line 6)");
    EXPECT_EQ(formatText("no parts {}"), "no parts {}");
}

}  // namespace
}  // namespace estuvane
