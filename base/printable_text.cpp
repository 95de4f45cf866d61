#include "base/printable_text.h"

namespace estuvane {

std::string printableText(std::string_view text, Unprintable shown) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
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

}  // namespace estuvane
