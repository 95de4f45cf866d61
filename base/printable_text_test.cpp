#include "base/printable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

TEST(PrintableText, ReplacesEveryByteOutsidePrintableAscii) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        Unprintable shown;
        std::string_view expected;
    };
    const std::vector<Case> cases{
        {"SEATTLE, WA ~ 122 20.4 W", Unprintable::questionMark, "SEATTLE, WA ~ 122 20.4 W"},
        {"SEATTLE, WA ~ 122 20.4 W", Unprintable::hexEscape, "SEATTLE, WA ~ 122 20.4 W"},
        {"", Unprintable::questionMark, ""},
        {"", Unprintable::hexEscape, ""},
        // Control bytes, NUL, DEL and the two bytes of a UTF-8 letter, then a backslash:
        // one '?' a byte, or each byte's code with the backslash doubled.
        {"A\tB\0\xC3\x89\\\x7F"sv, Unprintable::questionMark, "A?B???\\?"},
        {"A\tB\0\xC3\x89\\\x7F"sv, Unprintable::hexEscape, R"(A\x09B\x00\xC3\x89\\\x7F)"},
        // An escape sequence cannot move the cursor or colour the terminal.
        {"\x1b[2J\x1f \x80\xFF", Unprintable::questionMark, "?[2J? ??"},
        {"\x1b[2J\x1f \x80\xFF", Unprintable::hexEscape, R"(\x1B[2J\x1F \x80\xFF)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(printableText(row.text, row.shown), row.expected);
    }
}

}  // namespace
}  // namespace estuvane
