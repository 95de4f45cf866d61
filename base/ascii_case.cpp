/*
 * Each function copies its text and maps the copy in place, so the result has as many bytes as the
 * input.
 */
#include "base/ascii_case.h"

#include <algorithm>

namespace estuvane {

std::string asciiUpperCase(std::string_view text) {
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), asciiUpper);
    return upper;
}

std::string asciiLowerCase(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), asciiLower);
    return lower;
}

}  // namespace estuvane
