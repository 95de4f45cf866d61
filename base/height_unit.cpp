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

constexpr std::array unitWords = {
    UnitWord{"ft", HeightUnit::feet},      UnitWord{"foot", HeightUnit::feet},
    UnitWord{"feet", HeightUnit::feet},    UnitWord{"m", HeightUnit::metres},
    UnitWord{"metre", HeightUnit::metres}, UnitWord{"metres", HeightUnit::metres},
    UnitWord{"meter", HeightUnit::metres}, UnitWord{"meters", HeightUnit::metres},
};

}  // namespace

std::optional<HeightUnit> heightUnitNamed(std::string_view word) {
    const std::string lower = asciiLowerCase(word);
    for (const UnitWord& known : unitWords) {
        if (known.word == lower) return known.unit;
    }
    return std::nullopt;
}

}  // namespace estuvane
