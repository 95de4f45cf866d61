/*
 * Makes text fit to show in two ways: printableText rewrites the bytes that are not printable
 * ASCII, while isShowableUtf8 changes nothing and only decides whether the text can stand as it
 * is.
 */
#include "base/printable_text.h"

#include <array>

namespace estuvane {

std::string printableText(std::string_view text, Unprintable shown) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tested before the printable case, because a backslash is itself printable. Undoubled, a
        // typed \x0D would look the same as an escaped carriage return.
        if (shown == Unprintable::hexEscape && c == '\\') {
            printable += "\\\\";
        } else if (isPrintableAscii(c)) {
            printable.push_back(c);
        } else if (shown == Unprintable::questionMark) {
            printable.push_back('?');
        } else {
            printable += {'\\', 'x', hexDigits[byte >> 4U], hexDigits[byte & 0xFU]};
        }
    }
    return printable;
}

bool isShowableUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {  // a character each pass
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (!isPrintableAscii(text[i])) return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only begin overlong
        // forms of ASCII, so these leads fall through to the refusal.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            // Each continuation byte adds six bits: C3 89 gives 0x03, then 0x03 * 64 + 0x09 =
            // 0xC9.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Indexed by length. A smaller code was written in too many bytes: E0 80 80 decodes to 0,
        // below 0x800, and is refused.
        constexpr std::array<char32_t, 5> smallestOfLength{0, 0, 0x80, 0x800, 0x10000};
        if (code < smallestOfLength[length] || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace estuvane
