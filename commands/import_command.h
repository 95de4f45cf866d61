// `estuvane import`: a station file from harmonic constants as agencies publish them.
#pragma once

#include "commands/command.h"

namespace estuvane {

// Adds --phase, --name, --longitude, --utc-offset, --units, --output and INPUT; the
// action writes the station file (to the output, or atomically to --output) and returns
// 0, 1 when constituents were left out or the file has warnings of `estuvane check`
// (it is still written), or 2 when the input is refused (nothing is written).
CommandAction defineImportCommand(CommandOptions& command);

}  // namespace estuvane
