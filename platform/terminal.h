// The real terminal: ncurses shows the screen model in light grey on blue and reads
// the keyboard with line editing.
#pragma once

#include <memory>

#include "console.h"

namespace estuvane {

// A console on the controlling terminal, or nullptr when standard input or output is
// not a terminal or it cannot be set up. The terminal is restored when the console is
// destroyed and on SIGINT, SIGTERM and SIGHUP.
std::unique_ptr<Console> makeTerminalConsole();

}  // namespace estuvane
