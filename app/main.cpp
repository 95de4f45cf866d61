// Starts the program: the interactive program with no command, or the command named.
#include <cstdio>
#include <iostream>
#include <span>

#include "app/interactive.h"
#include "commands/command_line.h"
#include "commands/command_table.h"

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    estuvane::CommandStreams streams{std::cin, std::cout, std::cerr};
    const estuvane::CommandLineRequest request =
        estuvane::runCommandLine(arguments, estuvane::commandTable(), streams);
    if (request.interactive) return estuvane::runInteractiveProgram(request.options);

    // A failed write of the output (a full disk, a closed pipe) is a failure of the
    // program, not a silent success.
    std::cout.flush();
    if (!std::cout) {
        std::fputs("estuvane: cannot write to standard output\n", stderr);
        return 1;
    }
    return request.exitStatus;
}
