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

// The number as the station file writes it, split into its parts; every part holds
// only what belongs to it (digits, or the exponent's sign).
struct NumberParts {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    bool exponentNegative = false;
    std::string exponentDigits;  // empty: no exponent, or a letter without digits
};

// Takes the longest number at the start of the text, passing over the ignored
// characters wherever they stand; `end` is the index just past its last character (0
// when the text holds no number). One pass over the text, so the work is bounded by
// its length.
struct TakenNumber {
    NumberParts parts;
    std::size_t end = 0;
};

TakenNumber takeNumber(std::string_view text) {
    TakenNumber taken;
    NumberParts& parts = taken.parts;
    std::size_t at = 0;
    const std::size_t size = text.size();
    auto skipIgnored = [&] {
        while (at < size && isIgnored(text[at])) ++at;
    };
    auto takeDigits = [&](std::string& digits) {
        for (skipIgnored(); at < size && isDigit(text[at]); skipIgnored()) {
            digits += text[at++];
            taken.end = at;
        }
    };
    skipIgnored();
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        parts.negative = text[at] == '-';
        ++at;
    }
    takeDigits(parts.integerDigits);
    skipIgnored();
    std::size_t pointEnd = 0;
    if (at < size && text[at] == '.') {
        pointEnd = ++at;
        takeDigits(parts.fractionDigits);
    }
    if (parts.integerDigits.empty() && parts.fractionDigits.empty()) {
        taken.end = 0;
        return taken;
    }
    if (pointEnd > taken.end) taken.end = pointEnd;
    skipIgnored();
    if (at < size && isExponentLetter(text[at])) {
        taken.end = ++at;
        skipIgnored();
        if (at < size && (text[at] == '+' || text[at] == '-')) {
            parts.exponentNegative = text[at] == '-';
            taken.end = ++at;
        }
        takeDigits(parts.exponentDigits);
    }
    return taken;
}

// The power of ten of the number's leading significant digit (the lowest value for a
// mantissa of zeros, which is never out of range anyway). Only its sign is used: a
// value out of the double range is either above 1E308 or below 1E-324, so the estimate
// need not be exact; the exponent is saturated so that a run of many exponent digits
// cannot overflow the count.
long long decimalMagnitude(const NumberParts& parts) {
    constexpr long long exponentCeiling = 1'000'000'000;
    long long exponent = 0;
    for (char digit : parts.exponentDigits) {
        exponent = std::min(exponentCeiling, exponent * 10 + (digit - '0'));
    }
    if (parts.exponentNegative) exponent = -exponent;

    const std::size_t firstNonZero = parts.integerDigits.find_first_not_of('0');
    if (firstNonZero != std::string::npos) {
        return static_cast<long long>(parts.integerDigits.size() - firstNonZero) - 1 + exponent;
    }
    const std::size_t firstFractionNonZero = parts.fractionDigits.find_first_not_of('0');
    if (firstFractionNonZero == std::string::npos) return std::numeric_limits<long long>::min();
    return -static_cast<long long>(firstFractionNonZero) - 1 + exponent;
}

}  // namespace

std::expected<double, ErrorNumber> readFieldNumber(std::string_view text) {
    const NumberParts parts = takeNumber(text).parts;
    if (parts.integerDigits.empty() && parts.fractionDigits.empty()) return 0.0;

    // The conversion itself reads digits, point and exponent in the plain form; D is the
    // old double-precision exponent letter and means the same as E.
    std::string plain = parts.integerDigits;
    if (!parts.fractionDigits.empty()) plain += "." + parts.fractionDigits;
    if (!parts.exponentDigits.empty()) {
        plain += parts.exponentNegative ? "e-" : "e";
        plain += parts.exponentDigits;
    }

    double magnitude = 0.0;
    const auto [end, status] =
        std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
    if (status == std::errc::result_out_of_range) {
        if (decimalMagnitude(parts) > 0) return std::unexpected(ErrorNumber::overflow);
        return 0.0;  // too small for a double: reads as 0, as the old readers did
    }
    if (status != std::errc{} || end != plain.data() + plain.size()) return 0.0;
    // No negative zero: "-0" and "-1E-400" are plain 0.
    if (magnitude == 0.0) return 0.0;
    return parts.negative ? -magnitude : magnitude;
}

std::size_t fieldNumberExtent(std::string_view text) {
    return takeNumber(text).end;
}

std::string_view fieldCharacters(std::string_view line, std::size_t first, std::size_t last) {
    const std::size_t firstIndex = first == 0 ? 0 : first - 1;
    if (last < first || line.size() <= firstIndex) return {};
    return line.substr(firstIndex, std::min(last, line.size()) - firstIndex);
}

}  // namespace estuvane
