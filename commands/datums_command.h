// `estuvane datums`: the datums of station files by a 19-year prediction, beside those
// of the reductions, as a report (text), CSV or JSON Lines.
#pragma once

#include "commands/command.h"

namespace estuvane {

CommandAction defineDatumsCommand(CommandOptions& command);

}  // namespace estuvane
