// `estuvane tides FILE... [--from DATE] [--to DATE | --days N] [--format text|csv|json]`:
// the predicted high and low waters (or heights at a step) of a span of days.
#pragma once

#include "commands/command.h"

namespace estuvane {

// Adds the options; the action writes the table to the output and returns 0, 1 when
// the station cannot be read or predicted or the output fails, 2 for a usage error.
CommandAction defineTidesCommand(CommandOptions& command);

}  // namespace estuvane
