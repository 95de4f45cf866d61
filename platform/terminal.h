// The real terminal: ncurses shows the screen model in light grey on blue and reads
// the keyboard with line editing.
#pragma once

#include <memory>

#include "platform/console.h"

namespace estuvane {

// A console on the controlling terminal, or nullptr when standard input or output is
// not a terminal or it cannot be set up. The terminal is restored when the console is
// destroyed, and by the handler of the signals that end the program (ending_signals.h).
// A terminal of 80 x 24 shows every line of a page and its pause; a smaller one shows
// the pause row and a notice of the size the report needs.
std::unique_ptr<Console> makeTerminalConsole();

}  // namespace estuvane
