// `estuvane plot FILE [--from DATE] [--days N] [--output FILE.svg]`: the predicted tide of
// a span of days, with its datums, as an SVG picture.
#pragma once

#include "commands/command.h"

namespace estuvane {

// Adds the options; the action writes the picture to the output file (whole or not at
// all) or to the output, and returns 0, 1 when the station cannot be read or predicted
// or the output fails, 2 for a usage error.
CommandAction definePlotCommand(CommandOptions& command);

}  // namespace estuvane
