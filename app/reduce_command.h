// `estuvane reduce`: many station files at once, each reduced on its own, as the
// printed pages (text), CSV or JSON Lines.
#pragma once

#include <CLI/App.hpp>
#include <string>
#include <string_view>

#include "command.h"
#include "station_reduction.h"

namespace estuvane {

CommandAction defineReduceCommand(CLI::App& command);

// Reads the station file as the interactive program does (a fresh station; every
// failure of the reader recorded as a step named by what it was to read, "units_line"
// say; "-" reads standardInput), runs the reductions of both pages on it and takes the
// warnings of `estuvane check` on it. A file that cannot be opened gives its open error
// and nothing else.
StationReduction reduceStationFile(const std::string& fileName, std::string_view standardInput);

}  // namespace estuvane
