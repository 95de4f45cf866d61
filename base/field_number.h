// Reading a run of characters of the station file as a number.
#pragma once

#include <expected>
#include <string_view>

#include "base/error_number.h"

namespace estuvane {

// Blanks, tabs, CR and LF are ignored wherever they stand; then an optional sign,
// digits with at most one point, and an optional exponent (E or D, either case,
// optional sign, digits; a letter without digits is exponent 0). Reading stops at the
// first character that cannot continue the number; no number gives 0, a number too
// small for a double gives 0. Correctly rounded. Fails with 6 beyond the double range.
std::expected<double, ErrorNumber> readFieldNumber(std::string_view text);

// How many characters at the start of the text the number of readFieldNumber takes:
// the index just past its last sign, digit, point or exponent character (ignored
// characters between them count), or 0 when the text holds no number. What stands
// after that does not change the value read.
std::size_t fieldNumberExtent(std::string_view text);

// A fixed field of a line: its first and last character, counted from 1.
struct FieldColumns {
    std::size_t first;
    std::size_t last;
    std::size_t width() const { return last - first + 1; }
};

// Characters first..last (1-based) of a line, as far as the line has them: empty when
// the line is shorter than first.
std::string_view fieldCharacters(std::string_view line, std::size_t first, std::size_t last);

}  // namespace estuvane
