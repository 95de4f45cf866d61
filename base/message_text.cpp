#include "base/message_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/printable_text.h"

namespace estuvane {

std::string quotedText(std::string_view text) {
    std::string quoted = "\"";
    quoted += printableText(text, Unprintable::hexEscape);
    quoted.push_back('"');
    return quoted;
}

std::string rightAligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string leftAligned(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string shortestText(double value) {
    // 24 bytes hold the longest shortest form of a double ("-2.2250738585072014e-308").
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), written.ptr};
}

std::string fixedText(double value, int decimals) {
    // A finite double has at most 309 integer digits; with 17 decimals, a sign and a
    // point the text fits in 330 bytes.
    std::array<char, 400> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, decimals);
    return {text.data(), written.ptr};
}

}  // namespace estuvane
