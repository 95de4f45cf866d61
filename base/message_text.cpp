#include "base/message_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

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

namespace {

/*
 * A number to a few places, without the general conversion (which costs some 400
 * instructions a number; a plot has some 10,000, a tide table two a row): the value times 10^d is
 * p + e exactly, p the rounded product and e its error (Dekker's product of two halves
 * each, exact without a fused multiply-add while nothing overflows or underflows). With
 * p below 2^52 its fraction r = p - floor(p) and r - 1/2 are exact multiples of ulp(p),
 * and |e| <= ulp(p) / 2, so the sign of (r - 1/2) + e, which decides the rounding, is that
 * of r - 1/2 unless it is zero, then that of e; both zero is an exact half, to the even
 * digit. The integer so rounded is the exact value to d places, as the general
 * conversion gives it.
 */
constexpr std::array<double, 10> powersOfTen{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The parts hi + lo of a, each of 26 bits or fewer (|a| well below 2^996).
struct Halves {
    double hi, lo;
};
Halves halvesOf(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// value to `decimals` places as the digits of a whole number, when the fast way can:
// |value| times 10^decimals below 2^52, and value 0 or at least 2^-60 in size.
bool appendFewPlaces(std::string& text, double value, int decimals) {
    if (decimals < 0 || static_cast<std::size_t>(decimals) >= powersOfTen.size()) return false;
    const double scale = powersOfTen[static_cast<std::size_t>(decimals)];
    const double size = value < 0.0 ? -value : value;
    constexpr double twoTo52 = 4503599627370496.0, twoToMinus60 = 0x1p-60;
    if (!(size * scale < twoTo52)) return false;  // NaN and the infinities too
    std::uint64_t whole = 0;
    if (size >= twoToMinus60) {
        const double p = size * scale;
        const Halves a = halvesOf(size), b = halvesOf(scale);
        const double e = ((a.hi * b.hi - p) + a.hi * b.lo + a.lo * b.hi) + a.lo * b.lo;
        const double floor = static_cast<double>(static_cast<std::uint64_t>(p));
        const double aboveHalf = (p - floor) - 0.5;
        whole = static_cast<std::uint64_t>(floor);
        if (aboveHalf > 0.0 || (aboveHalf == 0.0 && (e > 0.0 || (e == 0.0 && (whole & 1U) != 0)))) {
            ++whole;
        }
    }
    std::array<char, 24> digits{};  // 2^52 has 16 digits
    char* const end = digits.data() + digits.size();
    char* first = end;
    std::uint64_t rest = whole;
    for (int place = 0; place < decimals; ++place) {  // the decimals, last first
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) *--first = '.';
    do {  // at most 16 digits
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0.0 && whole != 0) *--first = '-';  // never a negative zero
    text.append(first, static_cast<std::size_t>(end - first));
    return true;
}

}  // namespace

void appendUnsignedZeroFixedText(std::string& text, double value, int decimals) {
    if (appendFewPlaces(text, value, decimals)) return;
    std::array<char, 400> digits{};  // %f of the largest double has 309 digits
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed, decimals);
    const std::string_view shown(
        digits.data(), error == std::errc{} ? static_cast<std::size_t>(end - digits.data()) : 0);
    if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string_view::npos) {
        text.append(shown.substr(1));
    } else {
        text.append(shown);
    }
}

std::string unsignedZeroFixedText(double value, int decimals) {
    std::string text;
    appendUnsignedZeroFixedText(text, value, decimals);
    return text;
}

}  // namespace estuvane
