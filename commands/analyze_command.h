// `estuvane analyze`: harmonic constants from a gauge record of observed heights, as a
// table, CSV, JSON or a station file.
#pragma once

#include "commands/command.h"

namespace estuvane {

// Adds SERIES, --units, --time-zone, --latitude, --constituents, --rayleigh, --infer,
// --format, --name, --longitude, --utc-offset and --output; the action analyses the
// record and returns 0, 1 when the output could not be written or the station file has
// warnings of `estuvane check` (it is still written), or 2 when the record or an option
// is refused (nothing is written).
CommandAction defineAnalyzeCommand(CommandOptions& command);

}  // namespace estuvane
