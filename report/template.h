// Rendering a number or a text through a report template: literal text around one
// number field ("+##.##") or text field ("\    \").
#pragma once

#include <string>
#include <string_view>

namespace estuvane {

// The ten templates of the report.
namespace templates {
inline constexpr std::string_view signedAge = "+###.##";
inline constexpr std::string_view height = "+##.## ";
inline constexpr std::string_view typeRatio = "(K1+O1)/M2 =###.##   --   ";
inline constexpr std::string_view timeZone = "TIME ZONE (HOURS AND DECIMALS, WEST +) = +##.##";
inline constexpr std::string_view hours = "+##.## HOURS";
inline constexpr std::string_view unit = "\\    \\";
inline constexpr std::string_view highLowSeparator = "\\    \\, LOW ";
inline constexpr std::string_view datumUnit = "\\    \\ = Z0";
inline constexpr std::string_view meanLocalInterval = "MEAN LOCAL LUNITIDAL INTERVAL = \\     \\";
inline constexpr std::string_view fullAndChange = "HIGH WATER FULL AND CHANGE    = \\     \\";
}  // namespace templates

// The template with its number field rendered from value: the sign from the value
// before rounding, decimal rounding of the 16-digit form, halves away from zero; a
// value that does not fit gets a leading "%" and, five or more places too wide, the
// exponent form with "D". A template without a number field is returned unchanged.
std::string formatWithTemplate(std::string_view templateText, double value);
// The template with its text field filled by the first characters of text, padded
// with blanks to the field's width.
std::string formatWithTemplate(std::string_view templateText, std::string_view text);

}  // namespace estuvane
