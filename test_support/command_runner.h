// Runs the program's command line as main does, on string streams.
#pragma once

#include <string>
#include <vector>

namespace estuvane {

struct CommandOutcome {
    int status = 0;
    std::string out;
    std::string err;
};

// The arguments after the program's name ("reduce", "--format", "csv", FILE...), with
// `input` as standard input, against the program's own command table.
CommandOutcome runCommand(const std::vector<std::string>& arguments, const std::string& input = "");

}  // namespace estuvane
