// The texts of the commands' messages and reports: bytes made printable, columns
// aligned, numbers as the shortest text that reads back to the same double or to a fixed
// number of decimals, and the parts of one message joined.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace estuvane {

// The text between double quotes, every byte that is not printable ASCII shown as \xHH
// and a backslash as \\ (printableText's hexEscape): safe on one line of a terminal.
std::string quotedText(std::string_view text);

// The text with blanks added before it (rightAligned) or after it (leftAligned) up to
// `width` bytes; a longer text as it is.
std::string rightAligned(std::string text, std::size_t width);
std::string leftAligned(std::string text, std::size_t width);

// The shortest decimal text that reads back to exactly this double ("0.1", "138.7",
// "1e+300"); "nan", "inf" or "-inf" for values that are not finite.
std::string shortestText(double value);

// The value rounded to `decimals` (0..17) places, as printf's %.*f writes it.
std::string fixedText(double value, int decimals);

// As fixedText, but a value that rounds to zero without its sign ("0.00", never "-0.00"):
// the numbers of a picture and a table's heights. Any decimals >= 0; for the few places of
// the common case, digits of an exactly rounded integer rather than the general conversion.
std::string unsignedZeroFixedText(double value, int decimals);
void appendUnsignedZeroFixedText(std::string& text, double value, int decimals);

// One text from its parts: texts as they are, integers and enumerations (error numbers)
// in decimal, doubles as shortestText.
template <class... Parts>
std::string joinText(const Parts&... parts) {
    std::string text;
    auto append = [&text](const auto& part) {
        using Part = std::decay_t<decltype(part)>;
        if constexpr (std::is_same_v<Part, double>) {
            text += shortestText(part);
        } else if constexpr (std::is_same_v<Part, char>) {
            text.push_back(part);
        } else if constexpr (std::integral<Part>) {
            text += std::to_string(part);
        } else if constexpr (std::is_enum_v<Part>) {
            text += std::to_string(std::to_underlying(part));  // an error number
        } else {
            text += std::string_view(part);
        }
    };
    (append(parts), ...);
    return text;
}

// The pattern with each "{}" replaced by the next part, as joinText writes it; a "{}"
// without a part is left as it stands.
template <class... Parts>
std::string formatText(std::string_view pattern, const Parts&... parts) {
    std::string text;
    std::size_t from = 0;
    [[maybe_unused]] auto substitute = [&](const auto& part) {
        const std::size_t at = pattern.find("{}", from);
        if (at == std::string_view::npos) return;
        text += pattern.substr(from, at - from);
        text += joinText(part);
        from = at + 2;
    };
    (substitute(parts), ...);
    text += pattern.substr(from);
    return text;
}

}  // namespace estuvane
