#include "report/template.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace estuvane {
namespace {

// Where a number field stands in its template and what it holds.
struct NumberField {
    std::size_t start = 0;
    std::size_t length = 0;
    int integerPlaces = 0;  // P: the "#" before the point, plus the place of a leading "+"
    int decimals = 0;       // D: the "#" after the point
    bool showsPlus = false;
    bool hasPoint = false;
};

struct TextField {
    std::size_t start = 0;
    std::size_t length = 0;  // both backslashes included: the width of the field
};

// A run of "#", with a "+" directly before it and "." with a second run after it
// both optional. Every other character is literal text, so a "+" or "." that does not
// touch a "#" stays in the literal text.
std::optional<NumberField> findNumberField(std::string_view templateText) {
    const std::size_t firstHash = templateText.find('#');
    if (firstHash == std::string_view::npos) return std::nullopt;
    NumberField field;
    field.start = firstHash;
    if (firstHash > 0 && templateText[firstHash - 1] == '+') {
        field.showsPlus = true;
        field.start = firstHash - 1;
        field.integerPlaces = 1;
    }
    std::size_t end = firstHash;
    while (end < templateText.size() && templateText[end] == '#') {
        ++field.integerPlaces;
        ++end;
    }
    if (end + 1 < templateText.size() && templateText[end] == '.' && templateText[end + 1] == '#') {
        field.hasPoint = true;
        ++end;
        while (end < templateText.size() && templateText[end] == '#') {
            ++field.decimals;
            ++end;
        }
    }
    field.length = end - field.start;
    return field;
}

// A backslash, blanks only, and a second backslash.
std::optional<TextField> findTextField(std::string_view templateText) {
    // Each backslash is tried once as the opening one: a bound of the template's length.
    for (std::size_t open = templateText.find('\\'); open != std::string_view::npos;
         open = templateText.find('\\', open + 1)) {
        std::size_t close = open + 1;
        while (close < templateText.size() && templateText[close] == ' ') ++close;
        if (close < templateText.size() && templateText[close] == '\\') {
            return TextField{open, close - open + 1};
        }
    }
    return std::nullopt;
}

/*
 * A non-negative decimal number 0.d1 d2 d3 ... x 10^pointPosition, with d1 not zero;
 * no digits at all is zero. Rounding on these digits, rather than on the binary value,
 * is what makes 2.675 (stored as 2.67499999999999982...) come out as 2.68: its
 * 16-digit form is 2.675000000000000, and the half in the first dropped place rounds up.
 */
constexpr int decidingDigits = 17;

struct DecimalNumber {
    // Every number here is 17 digits or fewer: the deciding digits of a value, or fewer
    // of them rounded, which a carry through all of them makes one digit longer.
    std::array<char, decidingDigits> digits{};
    int digitCount = 0;
    int pointPosition = 0;

    bool isZero() const { return digitCount == 0; }
    // Digits before the point; 0 for a value below 1.
    int integerDigitCount() const { return isZero() ? 0 : std::max(pointPosition, 0); }
    // The digit standing at place `index` counted from d1 = 0; zeros on both sides.
    char digitAt(int index) const {
        if (index < 0 || index >= digitCount) return '0';
        return digits[static_cast<std::size_t>(index)];
    }
};

// Keeps the first keptDigits digits, halves away from zero: the rest is dropped, and
// one is added in the last kept place when the first dropped digit is 5 or more.
DecimalNumber roundToDigits(DecimalNumber number, int keptDigits) {
    if (keptDigits >= number.digitCount) return number;
    if (keptDigits < 0) return {};  // the first dropped digit is a leading zero
    const bool roundsUp = number.digitAt(keptDigits) >= '5';
    number.digitCount = keptDigits;
    if (!roundsUp) {
        if (number.isZero()) return {};  // 0.004 to two decimals is zero
        return number;
    }
    // The carry runs through trailing nines, at most through every kept digit.
    auto place = static_cast<std::size_t>(keptDigits);
    while (place > 0 && number.digits[place - 1] == '9') {
        number.digits[place - 1] = '0';
        --place;
    }
    if (place == 0) {
        // Every kept digit was a nine: the number becomes a "1" and as many zeros,
        // which fits as fewer digits were kept than the number had.
        std::fill_n(number.digits.begin(), keptDigits + 1, '0');
        number.digits[0] = '1';
        number.digitCount = keptDigits + 1;
        ++number.pointPosition;
    } else {
        ++number.digits[place - 1];
    }
    return number;
}

/*
 * Rounding to 16 significant digits, halves away from zero, looks at the 17th digit
 * of the exact value only, so 17 truncated digits of the exact expansion are enough.
 *
 * A correctly rounded expansion to 24 digits has the exact first 17 unless its
 * rounding carried into the 17th, which leaves digits 18 to 24 all zero; then (and for
 * values whose exact expansion is that short) the exact expansion is taken. Its length
 * is known from the binary form: a double is M x 2^E with M whole, and for E < 0 that
 * is M x 5^-E / 10^-E, so its expansion ends -E places after the point, or earlier;
 * for E >= 0 it is a whole number. Either way it has at most 767 significant digits.
 */
constexpr int quickSignificantDigits = 24;

// The first 17 significant digits of an expansion and its decimal exponent, and
// whether the expansion's digits after them are all zero.
struct LeadingDigits {
    DecimalNumber number;
    bool restIsZero = true;
};

// The leading digits of magnitude as to_chars writes it to significantDigits places,
// correctly rounded; when it writes fewer than 17, the missing ones are zeros.
LeadingDigits expandDigits(double magnitude, int significantDigits, std::span<char> text) {
    const auto written = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                       std::chars_format::scientific, significantDigits - 1);
    const std::string_view expansion(text.data(),
                                     static_cast<std::size_t>(written.ptr - text.data()));
    const std::size_t exponentMark = expansion.find('e');
    LeadingDigits leading;
    DecimalNumber& number = leading.number;
    for (char c : expansion.substr(0, exponentMark)) {
        if (c == '.') continue;
        if (number.digitCount < decidingDigits) {
            number.digits[static_cast<std::size_t>(number.digitCount++)] = c;
        } else if (c != '0') {
            leading.restIsZero = false;
        }
    }
    std::fill(number.digits.begin() + number.digitCount, number.digits.end(), '0');
    number.digitCount = decidingDigits;
    int exponent = 0;
    const std::string_view exponentText = expansion.substr(exponentMark + 1);
    const char* exponentStart = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(exponentStart, exponentText.data() + exponentText.size(), exponent);
    number.pointPosition = exponent + 1;
    return leading;
}

// As many significant digits as the exact expansion of magnitude has, or more, given
// where its point stands (or one place further right, after a rounding carried).
int exactSignificantDigits(double magnitude, int pointPosition) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // in [1/2, 1)
    // fraction x 2^53 is whole for every double, the subnormal ones included; its
    // trailing zero bits move into the power of two.
    constexpr int mantissaBits = std::numeric_limits<double>::digits;
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, mantissaBits));
    const int powerOfTwo = exponent - mantissaBits + std::countr_zero(mantissa);
    return powerOfTwo >= 0 ? pointPosition : pointPosition - powerOfTwo;
}

// |value| rounded to 16 significant digits, halves away from zero, on the exact value
// of the double. value must be finite.
DecimalNumber sixteenDigitForm(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) return {};
    // Room for 767 digits and one more, the point and "e-324".
    std::array<char, 800> text{};
    LeadingDigits leading = expandDigits(magnitude, quickSignificantDigits, text);
    if (leading.restIsZero) {
        const int exactDigits = exactSignificantDigits(magnitude, leading.number.pointPosition);
        leading = expandDigits(magnitude, exactDigits, text);
    }
    return roundToDigits(leading.number, 16);
}

void appendDigits(std::string& text, const DecimalNumber& number, int firstPlace, int count) {
    for (int place = firstPlace; place < firstPlace + count; ++place) {
        text.push_back(number.digitAt(place));
    }
}

// The integer digits, the point when the field has one, and the field's decimals.
void appendFixedDigits(std::string& text, const DecimalNumber& number, const NumberField& field) {
    appendDigits(text, number, 0, number.integerDigitCount());
    if (field.hasPoint) text.push_back('.');
    appendDigits(text, number, number.pointPosition, field.decimals);
}

// At least two digits: 5 gives "05", 306 gives "306".
void appendExponentDigits(std::string& text, int magnitude) {
    if (magnitude < 10) text.push_back('0');
    std::array<char, 8> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude);
    text.append(digits.data(), written.ptr);
}

/*
 * The field for a number that fits in P integer places, that does not fit by 1 to 4
 * places ("%" and the whole number), or that needs the exponent form ("%", then the
 * mantissa of P - 1 integer digits and D decimals, "D" and the power of ten). The
 * sign is that of the value before rounding, so -0.004 keeps its "-" as -0.00.
 */
void appendNumberField(std::string& text, const NumberField& field, double value) {
    std::string_view sign;
    if (value < 0.0) {
        sign = "-";
    } else if (field.showsPlus) {
        sign = "+";
    }
    if (!std::isfinite(value)) {
        // No reduction stores such a value; shown as a number that does not fit.
        text += '%';
        text += sign;
        text += std::isnan(value) ? "NAN" : "INF";
        return;
    }

    const DecimalNumber sixteenDigits = sixteenDigitForm(value);
    const DecimalNumber rounded =
        roundToDigits(sixteenDigits, sixteenDigits.pointPosition + field.decimals);
    const int integerCount = rounded.integerDigitCount();
    const int excess = integerCount + static_cast<int>(sign.size()) - field.integerPlaces;

    if (excess <= 0) {
        // A "0" before the point takes the place of the last blank; without a blank
        // left (a negative value in a one-place field) the field keeps its width.
        const bool zeroBeforePoint = integerCount == 0 && excess < 0;
        text.append(static_cast<std::size_t>(zeroBeforePoint ? -excess - 1 : -excess), ' ');
        text += sign;
        if (zeroBeforePoint) text += '0';
        appendFixedDigits(text, rounded, field);
        return;
    }
    if (excess <= 4) {
        text += '%';
        text += sign;
        appendFixedDigits(text, rounded, field);
        return;
    }

    // The mantissa has one digit at least, even in a field of one place and no decimals.
    const int mantissaIntegers = std::max(field.integerPlaces - 1, field.decimals > 0 ? 0 : 1);
    const DecimalNumber mantissa = roundToDigits(sixteenDigits, mantissaIntegers + field.decimals);
    const int powerOfTen = mantissa.pointPosition - mantissaIntegers;
    text += '%';
    if (sign.empty()) text += ' ';
    text += sign;
    appendDigits(text, mantissa, 0, mantissaIntegers);
    if (field.hasPoint) text += '.';
    appendDigits(text, mantissa, mantissaIntegers, field.decimals);
    text += 'D';
    text += powerOfTen < 0 ? '-' : '+';
    appendExponentDigits(text, std::abs(powerOfTen));
}

}  // namespace

std::string formatWithTemplate(std::string_view templateText, double value) {
    const std::optional<NumberField> field = findNumberField(templateText);
    if (!field) return std::string(templateText);
    // A field that does not fit makes the text longer; the string grows for it then.
    std::string text;
    text.reserve(templateText.size());
    text += templateText.substr(0, field->start);
    appendNumberField(text, *field, value);
    text += templateText.substr(field->start + field->length);
    return text;
}

std::string formatWithTemplate(std::string_view templateText, std::string_view text) {
    const std::optional<TextField> field = findTextField(templateText);
    if (!field) return std::string(templateText);
    const std::string_view shown = text.substr(0, field->length);
    std::string result;
    result.reserve(templateText.size());
    result += templateText.substr(0, field->start);
    result += shown;
    result.append(field->length - shown.size(), ' ');
    result += templateText.substr(field->start + field->length);
    return result;
}

}  // namespace estuvane
