#include "base/field_number.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace estuvane {
namespace {

bool isIgnored(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The longest number at the start of a text, as the conversion reads it: `plain` holds
// the integer digits, then a point and the fraction digits when there are any, then "e"
// or "e-" and the exponent digits when there are any (D, the old double-precision
// letter, means the same as E); every ignored character and a plus sign are left out.
// One string, short enough for a field to stay in the string itself: reading a number
// allocates nothing.
struct TakenNumber {
    bool negative = false;
    std::string plain;
    std::size_t integerDigits = 0;   // plain[0, integerDigits)
    std::size_t fractionDigits = 0;  // after the integer digits and the point
    std::size_t exponentDigits = 0;  // the last characters of plain
    bool exponentNegative = false;
    // The index just past the number's last character in the text; 0 when it holds none.
    std::size_t end = 0;

    bool empty() const { return integerDigits == 0 && fractionDigits == 0; }
    std::string_view integerPart() const {
        return std::string_view(plain).substr(0, integerDigits);
    }
    std::string_view fractionPart() const {
        return std::string_view(plain).substr(integerDigits + 1, fractionDigits);
    }
    std::string_view exponentPart() const {
        return std::string_view(plain).substr(plain.size() - exponentDigits);
    }
};

// Takes the longest number at the start of the text, passing over the ignored
// characters wherever they stand; without keepPlain only the counts and the end are
// found (plain stays empty). One pass over the text, so the work is bounded by its
// length.
template <bool keepPlain>
TakenNumber takeNumber(std::string_view text) {
    TakenNumber taken;
    std::string& plain = taken.plain;
    std::size_t at = 0;
    const std::size_t size = text.size();
    auto skipIgnored = [&] {
        while (at < size && isIgnored(text[at])) ++at;
    };
    // Appends the digits that follow; gives how many.
    auto takeDigits = [&] {
        std::size_t count = 0;
        for (skipIgnored(); at < size && isDigit(text[at]); skipIgnored()) {
            if constexpr (keepPlain) plain += text[at];
            taken.end = ++at;
            ++count;
        }
        return count;
    };
    skipIgnored();
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        taken.negative = text[at] == '-';
        ++at;
    }
    taken.integerDigits = takeDigits();
    skipIgnored();
    std::size_t pointEnd = 0;
    if (at < size && text[at] == '.') {
        pointEnd = ++at;
        if constexpr (keepPlain) plain += '.';
        taken.fractionDigits = takeDigits();
        if (keepPlain && taken.fractionDigits == 0) plain.pop_back();
    }
    if (taken.empty()) {
        taken.end = 0;
        return taken;
    }
    if (pointEnd > taken.end) taken.end = pointEnd;
    skipIgnored();
    if (at < size && isExponentLetter(text[at])) {
        const std::size_t mantissaSize = plain.size();
        taken.end = ++at;
        if constexpr (keepPlain) plain += 'e';
        skipIgnored();
        if (at < size && (text[at] == '+' || text[at] == '-')) {
            taken.exponentNegative = text[at] == '-';
            if (keepPlain && taken.exponentNegative) plain += '-';
            taken.end = ++at;
        }
        taken.exponentDigits = takeDigits();
        // A letter without digits is exponent 0: the conversion is given none.
        if (taken.exponentDigits == 0) plain.resize(mantissaSize);
    }
    return taken;
}

// The power of ten of the number's leading significant digit (the lowest value for a
// mantissa of zeros, which is never out of range anyway). Only its sign is used: a
// value out of the double range is either above 1E308 or below 1E-324, so the estimate
// need not be exact; the exponent is saturated so that a run of many exponent digits
// cannot overflow the count.
long long decimalMagnitude(const TakenNumber& number) {
    constexpr long long exponentCeiling = 1'000'000'000;
    long long exponent = 0;
    for (char digit : number.exponentPart()) {
        exponent = std::min(exponentCeiling, exponent * 10 + (digit - '0'));
    }
    if (number.exponentNegative) exponent = -exponent;

    const std::string_view integerDigits = number.integerPart();
    const std::size_t firstNonZero = integerDigits.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
        return static_cast<long long>(integerDigits.size() - firstNonZero) - 1 + exponent;
    }
    const std::size_t firstFractionNonZero = number.fractionDigits == 0
                                                 ? std::string_view::npos
                                                 : number.fractionPart().find_first_not_of('0');
    if (firstFractionNonZero == std::string_view::npos) {
        return std::numeric_limits<long long>::min();
    }
    return -static_cast<long long>(firstFractionNonZero) - 1 + exponent;
}

}  // namespace

std::expected<double, ErrorNumber> readFieldNumber(std::string_view text) {
    const TakenNumber number = takeNumber<true>(text);
    if (number.empty()) return 0.0;

    const std::string& plain = number.plain;
    double magnitude = 0.0;
    const auto [end, status] =
        std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
    if (status == std::errc::result_out_of_range) {
        if (decimalMagnitude(number) > 0) return std::unexpected(ErrorNumber::overflow);
        return 0.0;  // too small for a double: reads as 0, as the old readers did
    }
    if (status != std::errc{} || end != plain.data() + plain.size()) return 0.0;
    // No negative zero: "-0" and "-1E-400" are plain 0.
    if (magnitude == 0.0) return 0.0;
    return number.negative ? -magnitude : magnitude;
}

std::size_t fieldNumberExtent(std::string_view text) {
    return takeNumber<false>(text).end;
}

std::string_view fieldCharacters(std::string_view line, std::size_t first, std::size_t last) {
    const std::size_t firstIndex = first == 0 ? 0 : first - 1;
    if (last < first || line.size() <= firstIndex) return {};
    return line.substr(firstIndex, std::min(last, line.size()) - firstIndex);
}

}  // namespace estuvane
