// Both report pages of a station as the printer receives them, into memory.
#pragma once

#include <string>
#include <string_view>

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

// Runs the reductions and writes both pages exactly as the interactive program does for
// a printed station: every line ending in CR LF, page two after page one, then a line
// holding only the form feed. The title line carries reportDate ("yyyy/mm/dd"), the
// third heading line the station's header item 1. Failed steps go to the trap. With
// pageThree, the datums by prediction follow as the interactive program prints them
// with --predict: after page two's form feed, ending with a form feed of their own.
std::string printedPages(Station& station, std::string_view reportDate, ErrorTrap& trap,
                         bool pageThree = false);

}  // namespace estuvane
