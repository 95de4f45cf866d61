// Text made safe to show on one line of a terminal, a report or a message: the bytes that
// are not printable ASCII replaced, so that no control byte or stray UTF-8 reaches them.
#pragma once

#include <string>
#include <string_view>

namespace estuvane {

// How a byte that is not printable ASCII is shown.
enum class Unprintable {
    questionMark,  // as '?': one column a byte, for headings and names in fixed columns
    hexEscape,     // as \xHH (upper-case hex digits) and a backslash as \\: each byte can be
                   // told from the others, for messages that name what the user gave
};

// True for the printable ASCII bytes, 0x20 (the blank) to 0x7E ('~').
constexpr bool isPrintableAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7f;
}

// The text with each byte that is not printable ASCII shown as `shown` says; every other
// byte as it is.
std::string printableText(std::string_view text, Unprintable shown);

// Whether the text is valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF)
// holding no C0 or C1 control character: text that shows as it is where UTF-8 is read.
bool isShowableUtf8(std::string_view text);

}  // namespace estuvane
