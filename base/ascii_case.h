// The letter case of ASCII text, whatever the locale: the station file's words, the
// user's answers and the report's capitals compare and show alike on every machine.
#pragma once

#include <string>
#include <string_view>

namespace estuvane {

// 'a' to 'z' as 'A' to 'Z' (asciiUpper), or back (asciiLower); every other byte as it is.
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with every byte through asciiUpper, or through asciiLower.
std::string asciiUpperCase(std::string_view text);
std::string asciiLowerCase(std::string_view text);

}  // namespace estuvane
