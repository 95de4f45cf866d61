/*
 * Feeds a command line to the program's own dispatcher and returns what it wrote to both output
 * streams, with its exit status.
 */
#include "test_support/command_runner.h"

#include <sstream>

#include "commands/command_line.h"
#include "commands/command_table.h"

namespace estuvane {

CommandOutcome runCommand(const std::vector<std::string>& arguments, const std::string& input) {
    // These point into the strings of `arguments`, which must stay unchanged until runCommandLine
    // returns.
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams streams{in, out, err};
    const CommandLineRequest request = runCommandLine(pointers, commandTable(), streams);
    // An interactive request has no exit status to report, so -1 marks it.
    return {request.interactive ? -1 : request.exitStatus, out.str(), err.str()};
}

}  // namespace estuvane
