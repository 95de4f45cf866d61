// Starts the interactive program on this process's terminal or standard streams.
#pragma once

#include "commands/command_line.h"

namespace estuvane {

// Picks the console (the terminal, or plain text on the standard streams) and the
// system's devices and runs the dialogue; returns the exit status.
int runInteractiveProgram(const InteractiveOptions& options);

}  // namespace estuvane
