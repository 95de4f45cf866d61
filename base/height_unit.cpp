/*
 * Finds the unit a user's word names and converts heights between feet and metres. The word is put
 * in lower case once and compared whole with the rows of unitWords, so a row with a capital letter
 * could never match.
 */
#include "base/height_unit.h"

#include <array>
#include <string>

#include "base/ascii_case.h"

namespace estuvane {
namespace {

struct UnitWord {
    std::string_view word;  // lower case
    HeightUnit unit;
};

// "metric" is the station file's own word for metres, and the import took it always.
constexpr std::array unitWords = {
    UnitWord{"ft", HeightUnit::feet},       UnitWord{"foot", HeightUnit::feet},
    UnitWord{"feet", HeightUnit::feet},     UnitWord{"m", HeightUnit::metres},
    UnitWord{"metre", HeightUnit::metres},  UnitWord{"metres", HeightUnit::metres},
    UnitWord{"meter", HeightUnit::metres},  UnitWord{"meters", HeightUnit::metres},
    UnitWord{"metric", HeightUnit::metres},
};

}  // namespace

std::optional<HeightUnit> heightUnitNamed(std::string_view word) {
    const std::string lower = asciiLowerCase(word);
    for (const UnitWord& known : unitWords) {
        if (known.word == lower) return known.unit;
    }
    return std::nullopt;
}

double convertedHeight(double height, HeightUnit from, HeightUnit to) {
    // Equal units must leave here: metres to metres would otherwise reach the division below.
    if (from == to) return height;
    // 10 ft * 0.3048 = 3.048 m; the way back divides by the same factor.
    return from == HeightUnit::feet ? height * metresPerFoot : height / metresPerFoot;
}

}  // namespace estuvane
