// A command that could not do its work: the exit status it ends with and the one line it
// tells the user, for a command's steps to give back to the command that decides.
#pragma once

#include <ostream>
#include <string>

namespace estuvane {

struct CommandFailure {
    int exitStatus = 1;   // exitUsage or exitSomeFailed (commands/command.h)
    std::string message;  // one line without its end: "estuvane tides: ..."
};

// Writes the failure's line to err and gives its exit status.
inline int reportCommandFailure(std::ostream& err, const CommandFailure& failure) {
    err << failure.message << '\n';
    return failure.exitStatus;
}

}  // namespace estuvane
