// The unit of a station's heights: every height, amplitude and datum of one station is
// in it; and the words a user may give for it.
#pragma once

#include <optional>
#include <string_view>

namespace estuvane {

enum class HeightUnit { feet, metres };

// The international foot, exactly.
inline constexpr double metresPerFoot = 0.3048;

// The unit a word names, in any letter case: ft, foot, feet; m, metre(s), meter(s) (and
// metric, the station file's word). Nothing for any other word (mm, yards, an empty word;
// blanks around it are not taken).
std::optional<HeightUnit> heightUnitNamed(std::string_view word);

// The words heightUnitNamed takes, for an option's help and its refusal.
inline constexpr std::string_view heightUnitWords = "ft, feet, foot, m, metre(s), meter(s)";

// "ft" or "m": the one spelling of the unit in every CSV and JSON output.
constexpr std::string_view heightUnitSymbol(HeightUnit unit) {
    return unit == HeightUnit::feet ? "ft" : "m";
}

// The height in `to` of a height in `from` (exact when the units agree).
double convertedHeight(double height, HeightUnit from, HeightUnit to);

}  // namespace estuvane
