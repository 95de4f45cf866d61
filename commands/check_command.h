// `estuvane check FILE...`: what the reader takes from each station file, and warnings.
#pragma once

#include <ostream>
#include <string_view>

#include "commands/command.h"
#include "station/station_check.h"

namespace estuvane {

// Adds the file arguments; the action writes one report per file to the output and
// returns 0 when every file is clean, 1 when any has warnings, 2 when any cannot be read.
CommandAction defineCheckCommand(CommandOptions& command);

// The report of one checked file, as `estuvane check` prints it; `fileName` as given.
void writeCheckReport(std::ostream& out, std::string_view fileName, const StationCheck& check);

}  // namespace estuvane
