#include "template.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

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
struct DecimalNumber {
    std::string digits;
    int pointPosition = 0;

    bool isZero() const { return digits.empty(); }
    // Digits before the point; 0 for a value below 1.
    int integerDigitCount() const { return isZero() ? 0 : std::max(pointPosition, 0); }
    // The digit standing at place `index` counted from d1 = 0; zeros on both sides.
    char digitAt(int index) const {
        if (index < 0 || index >= static_cast<int>(digits.size())) return '0';
        return digits[static_cast<std::size_t>(index)];
    }
};

// Keeps the first keptDigits digits, halves away from zero: the rest is dropped, and
// one is added in the last kept place when the first dropped digit is 5 or more.
DecimalNumber roundToDigits(DecimalNumber number, int keptDigits) {
    if (keptDigits >= static_cast<int>(number.digits.size())) return number;
    if (keptDigits < 0) return {};  // the first dropped digit is a leading zero
    const bool roundsUp = number.digits[static_cast<std::size_t>(keptDigits)] >= '5';
    number.digits.resize(static_cast<std::size_t>(keptDigits));
    if (!roundsUp) {
        if (number.digits.empty()) return {};  // 0.004 to two decimals is zero
        return number;
    }
    // The carry runs through trailing nines, at most through every kept digit.
    std::size_t place = number.digits.size();
    while (place > 0 && number.digits[place - 1] == '9') {
        number.digits[place - 1] = '0';
        --place;
    }
    if (place == 0) {
        number.digits.insert(number.digits.begin(), '1');
        ++number.pointPosition;
    } else {
        ++number.digits[place - 1];
    }
    return number;
}

// Rounding to 16 significant digits, halves away from zero, looks at the 17th digit
// of the exact value only, so 17 truncated digits of the exact expansion are enough.
// A correctly rounded expansion to 40 digits has the exact first 17 unless its rounding
// carried into the 17th, which leaves digits 18 to 40 all zero; then (and for values
// whose exact expansion is that short) the exact expansion is taken: a double has at
// most 767 significant digits, so 800 are every digit, with no rounding by the library.
constexpr int decidingDigits = 17;
constexpr int quickSignificantDigits = 40;
constexpr int exactSignificantDigits = 800;

// The significant digits of |value| and its decimal exponent, as to_chars writes them.
DecimalNumber expandDigits(double magnitude, int significantDigits, std::span<char> text) {
    const auto written = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                       std::chars_format::scientific, significantDigits - 1);
    const std::string_view expansion(text.data(),
                                     static_cast<std::size_t>(written.ptr - text.data()));
    const std::size_t exponentMark = expansion.find('e');
    DecimalNumber number;
    number.digits.reserve(static_cast<std::size_t>(significantDigits));
    for (char c : expansion.substr(0, exponentMark)) {
        if (c != '.') number.digits.push_back(c);
    }
    int exponent = 0;
    const std::string_view exponentText = expansion.substr(exponentMark + 1);
    const char* exponentStart = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(exponentStart, exponentText.data() + exponentText.size(), exponent);
    number.pointPosition = exponent + 1;
    return number;
}

// |value| rounded to 16 significant digits, halves away from zero, on the exact value
// of the double. value must be finite.
DecimalNumber sixteenDigitForm(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) return {};
    std::array<char, exactSignificantDigits + 16> text{};
    DecimalNumber number = expandDigits(magnitude, quickSignificantDigits, text);
    const bool mayHaveCarried =
        number.digits.find_first_not_of('0', decidingDigits) == std::string::npos;
    if (mayHaveCarried) number = expandDigits(magnitude, exactSignificantDigits, text);
    number.digits.resize(decidingDigits, '0');
    return roundToDigits(std::move(number), 16);
}

// At least two digits: 5 gives "05", 306 gives "306".
std::string exponentDigits(int magnitude) {
    std::string text = std::to_string(magnitude);
    if (text.size() < 2) text.insert(text.begin(), '0');
    return text;
}

std::string fractionDigits(const DecimalNumber& number, int decimals) {
    std::string text;
    for (int place = 0; place < decimals; ++place) {
        text.push_back(number.digitAt(number.pointPosition + place));
    }
    return text;
}

std::string integerDigits(const DecimalNumber& number) {
    std::string text;
    for (int place = 0; place < number.integerDigitCount(); ++place) {
        text.push_back(number.digitAt(place));
    }
    return text;
}

/*
 * The field for a number that fits in P integer places, that does not fit by 1 to 4
 * places ("%" and the whole number), or that needs the exponent form ("%", then the
 * mantissa of P - 1 integer digits and D decimals, "D" and the power of ten). The
 * sign is that of the value before rounding, so -0.004 keeps its "-" as -0.00.
 */
std::string renderNumberField(const NumberField& field, double value) {
    std::string sign;
    if (value < 0.0) {
        sign = "-";
    } else if (field.showsPlus) {
        sign = "+";
    }
    const std::string point = field.hasPoint ? "." : "";
    if (!std::isfinite(value)) {
        // No reduction stores such a value; shown as a number that does not fit.
        return "%" + sign + (std::isnan(value) ? "NAN" : "INF");
    }

    const DecimalNumber sixteenDigits = sixteenDigitForm(value);
    const DecimalNumber rounded =
        roundToDigits(sixteenDigits, sixteenDigits.pointPosition + field.decimals);
    const int integerCount = rounded.integerDigitCount();
    const int excess = integerCount + static_cast<int>(sign.size()) - field.integerPlaces;

    if (excess <= 0) {
        std::string padding(static_cast<std::size_t>(-excess), ' ');
        std::string whole = integerDigits(rounded);
        // A "0" before the point takes the place of the last blank; without a blank
        // left (a negative value in a one-place field) the field keeps its width.
        if (integerCount == 0 && !padding.empty()) {
            padding.pop_back();
            whole = "0";
        }
        return padding + sign + whole + point + fractionDigits(rounded, field.decimals);
    }
    if (excess <= 4) {
        return "%" + sign + integerDigits(rounded) + point +
               fractionDigits(rounded, field.decimals);
    }

    // The mantissa has one digit at least, even in a field of one place and no decimals.
    const int mantissaIntegers = std::max(field.integerPlaces - 1, field.decimals > 0 ? 0 : 1);
    const DecimalNumber mantissa = roundToDigits(sixteenDigits, mantissaIntegers + field.decimals);
    const int powerOfTen = mantissa.pointPosition - mantissaIntegers;
    std::string text = "%";
    if (sign.empty()) text += " ";
    text += sign;
    for (int place = 0; place < mantissaIntegers; ++place) text.push_back(mantissa.digitAt(place));
    text += point;
    for (int place = 0; place < field.decimals; ++place) {
        text.push_back(mantissa.digitAt(mantissaIntegers + place));
    }
    text += "D";
    text += powerOfTen < 0 ? "-" : "+";
    text += exponentDigits(std::abs(powerOfTen));
    return text;
}

}  // namespace

std::string formatWithTemplate(std::string_view templateText, double value) {
    const std::optional<NumberField> field = findNumberField(templateText);
    if (!field) return std::string(templateText);
    std::string text(templateText.substr(0, field->start));
    text += renderNumberField(*field, value);
    text += templateText.substr(field->start + field->length);
    return text;
}

std::string formatWithTemplate(std::string_view templateText, std::string_view text) {
    const std::optional<TextField> field = findTextField(templateText);
    if (!field) return std::string(templateText);
    std::string filled(text.substr(0, field->length));
    filled.resize(field->length, ' ');
    std::string result(templateText.substr(0, field->start));
    result += filled;
    result += templateText.substr(field->start + field->length);
    return result;
}

}  // namespace estuvane
