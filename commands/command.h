// What every non-interactive command shares: its streams, its action and the exit statuses.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string_view>

#include "commands/command_options.h"

namespace estuvane {

// The streams a command reads and writes; the tests give string streams.
struct CommandStreams {
    std::istream& in;   // standard input, for a file named "-"
    std::ostream& out;  // the command's output (unless it was given --output)
    std::ostream& err;  // messages and the summary line
};

// Exit statuses of every command.
inline constexpr int exitSuccess = 0;
inline constexpr int exitSomeFailed = 1;  // a station, a step or a write failed; or warnings
inline constexpr int exitUsage = 2;       // a usage error: nothing was done

// Runs the command with the options parsed into it; returns the exit status.
using CommandAction = std::function<int(CommandStreams&)>;

// One command of the program's command line.
struct CommandDefinition {
    std::string_view name;     // as typed: "reduce"
    std::string_view summary;  // one line for "estuvane --help"
    // Adds the command's options and arguments and returns the action that runs it once
    // they are parsed.
    CommandAction (*define)(CommandOptions& command);
};

}  // namespace estuvane
