#include "base/ascii_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

// Only the 26 ASCII letters change: the neighbours of 'a'..'z' and 'A'..'Z' ('`', '{',
// '@', '['), digits, blanks, control bytes and the bytes of a UTF-8 letter stay.
TEST(AsciiCase, ChangesTheAsciiLettersOnly) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::string_view upper;
        std::string_view lower;
    };
    const std::vector<Case> cases{
        {"", "", ""},
        {"Metres", "METRES", "metres"},
        {"azAZ`{@[", "AZAZ`{@[", "azaz`{@["},
        {"m2 1.5\t\r\n", "M2 1.5\t\r\n", "m2 1.5\t\r\n"},
        {"caf\xC3\xA9 \xC3\x89\0x"sv, "CAF\xC3\xA9 \xC3\x89\0X"sv, "caf\xC3\xA9 \xC3\x89\0x"sv},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.upper);
        EXPECT_EQ(asciiUpperCase(row.text), row.upper);
        EXPECT_EQ(asciiLowerCase(row.text), row.lower);
    }
}

}  // namespace
}  // namespace estuvane
