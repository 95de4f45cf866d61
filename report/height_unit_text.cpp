/*
 * Both functions return views of string literals, so results stay valid; any unit but metres reads
 * as feet.
 */
#include "report/height_unit_text.h"

namespace estuvane {

std::string_view heightUnitLabel(HeightUnit unit) {
    return unit == HeightUnit::metres ? "METERS" : "FEET";
}

std::string_view heightUnitWord(HeightUnit unit) {
    return unit == HeightUnit::metres ? "metres" : "feet";
}

}  // namespace estuvane
