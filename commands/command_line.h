// The program's command line: the interactive program with no command, or one command.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "commands/command.h"
#include "predict/datums.h"

namespace estuvane {

// Options of the interactive program.
struct InteractiveOptions {
    bool predict = false;                        // show the datums by prediction as a third page
    int epochFirstYear = defaultEpochFirstYear;  // page three's epoch: 1900..2082, 19 years
};

// What the command line asks for.
struct CommandLineRequest {
    bool interactive = false;      // no command: run the interactive program
    InteractiveOptions options;    // its options, when interactive
    int exitStatus = exitSuccess;  // otherwise: the status of the command, help or error
};

// Parses arguments (argv[1..]) against the commands and, when they name one, runs it.
// Help and --version go to streams.out with status 0; a usage error is one line on
// streams.err with status 2: among them --predict or --epoch before a command, --epoch
// without --predict, and an epoch not inside 1900-2100.
CommandLineRequest runCommandLine(std::span<const char* const> arguments,
                                  std::span<const CommandDefinition> commands,
                                  CommandStreams& streams);

}  // namespace estuvane
