// How the report spells a station's height unit: the page label and the word.
#pragma once

#include <string_view>

#include "base/height_unit.h"

namespace estuvane {

// "FEET" or "METERS": the label after every height on the pages and in the check.
std::string_view heightUnitLabel(HeightUnit unit);
// ("ft" or "m", the unit column of the CSV and JSON, is base/height_unit.h's
// heightUnitSymbol.)
// "feet" or "metres", for sentences.
std::string_view heightUnitWord(HeightUnit unit);

}  // namespace estuvane
