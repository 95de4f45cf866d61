// The unit of a station's heights: every height, amplitude and datum of one station is
// in it.
#pragma once

#include <optional>
#include <string_view>

namespace estuvane {

enum class HeightUnit { feet, metres };

// The international foot, exactly.
inline constexpr double metresPerFoot = 0.3048;

// The unit a word names, in any case: ft, feet, foot, m, metre(s), meter(s), metric; none
// for any other word (blanks around it are not taken).
std::optional<HeightUnit> heightUnitOfWord(std::string_view word);

// The height in `to` of a height in `from` (exact when the units agree).
double convertedHeight(double height, HeightUnit from, HeightUnit to);

}  // namespace estuvane
