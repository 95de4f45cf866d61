#include "base/height_unit.h"

#include <array>
#include <string>

#include "base/ascii_case.h"

namespace estuvane {

namespace {

struct UnitWord {
    std::string_view word;
    HeightUnit unit;
};
constexpr std::array unitWords = {
    UnitWord{"FT", HeightUnit::feet},       UnitWord{"FEET", HeightUnit::feet},
    UnitWord{"FOOT", HeightUnit::feet},     UnitWord{"M", HeightUnit::metres},
    UnitWord{"METERS", HeightUnit::metres}, UnitWord{"METRES", HeightUnit::metres},
    UnitWord{"METER", HeightUnit::metres},  UnitWord{"METRE", HeightUnit::metres},
    UnitWord{"METRIC", HeightUnit::metres},
};

}  // namespace

std::optional<HeightUnit> heightUnitOfWord(std::string_view word) {
    const std::string upper = asciiUpperCase(word);
    for (const UnitWord& row : unitWords) {
        if (row.word == upper) return row.unit;
    }
    return std::nullopt;
}

double convertedHeight(double height, HeightUnit from, HeightUnit to) {
    if (from == to) return height;
    return from == HeightUnit::feet ? height * metresPerFoot : height / metresPerFoot;
}

}  // namespace estuvane
