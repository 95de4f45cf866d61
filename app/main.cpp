// Starts the program: the interactive program with no command, or the command named.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <ostream>
#include <span>

#include "app/interactive.h"
#include "commands/command.h"
#include "commands/command_line.h"
#include "commands/command_table.h"
#include "platform/descriptor_stream.h"
#include "platform/ending_signals.h"

namespace {

int runProgram(int argc, char** argv) {
    // A signal that ends a command removes the temporary file of its output.
    estuvane::installEndingSignalHandlers();
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    // Standard output through a buffer that keeps the errno of a failed write, so that
    // a lost output is told in the system's words.
    estuvane::DescriptorBuffer standardOutputBuffer(STDOUT_FILENO, false);
    std::ostream standardOutput(&standardOutputBuffer);
    estuvane::CommandStreams streams{std::cin, standardOutput, std::cerr};
    const estuvane::CommandLineRequest request =
        estuvane::runCommandLine(arguments, estuvane::commandTable(), streams);
    if (request.interactive) {
        standardOutput.flush();
        return estuvane::runInteractiveProgram(request.options);
    }

    // A failed write of the output (a full disk, a closed pipe) is a failure of the
    // program, not a silent success; a command that told it already returned 2.
    standardOutput.flush();
    if (!standardOutput && request.exitStatus != estuvane::exitUsage) {
        const int error = standardOutputBuffer.firstError();
        std::fprintf(stderr, "estuvane: standard output: %s\n",
                     std::strerror(error != 0 ? error : EIO));
        return estuvane::exitUsage;
    }
    return request.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        // The bounds on every input keep a command well inside any memory a machine has;
        // a limit set lower still ends it with a line, not an abort.
        std::fputs("estuvane: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "estuvane: %s\n", error.what());
    }
    return estuvane::exitUsage;
}
