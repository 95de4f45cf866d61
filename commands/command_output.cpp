/*
 * Opens a command's output, standard output or a named file, and turns each failure into one line
 * on standard error and exitUsage. open() constructs the object only once its sink is ready; the
 * command then writes to the stream and calls finish() last, whose status tells whether the output
 * was kept.
 */
#include "commands/command_output.h"

#include <cstring>
#include <utility>

#include "base/printable_text.h"

namespace estuvane {

namespace {

constexpr std::string_view standardOutputName = "standard output";

}  // namespace

std::string commandFailureLine(std::string_view command, std::string_view name,
                               std::string_view words) {
    std::string line = "estuvane: ";
    line += command;
    line += ": ";
    // A file name may hold a line end or control bytes; escaping them keeps the message on one
    // line.
    line += printableText(name, Unprintable::hexEscape);
    line += ": ";
    line += words;
    line += '\n';
    return line;
}

// Only the address of err is kept, so that stream must outlive this object.
CommandOutput::CommandOutput(std::string_view command, std::string shownName, OutputSink sink,
                             std::ostream& err)
    : command_(command), shownName_(std::move(shownName)), sink_(std::move(sink)), err_(&err) {}

std::expected<CommandOutput, int> CommandOutput::open(std::string_view command,
                                                      const std::optional<std::string>& path,
                                                      CommandStreams& streams) {
    if (!path) {
        return CommandOutput(command, std::string(standardOutputName),
                             OutputSink::standardOutput(streams.out), streams.err);
    }
    // An empty name is not the same as no name: it is refused rather than taken as standard
    // output.
    if (path->empty()) {
        streams.err << "estuvane: " << command << ": the output file name is empty (see estuvane "
                    << command << " --help)\n";
        return std::unexpected(exitUsage);
    }
    auto sink = OutputSink::open(*path, streams.out);
    if (!sink) {
        streams.err << commandFailureLine(command, *path, std::strerror(sink.error()));
        return std::unexpected(exitUsage);
    }
    return CommandOutput(command, *path, std::move(*sink), streams.err);
}

int CommandOutput::finish() {
    if (auto finished = sink_.finish(); !finished) {
        *err_ << commandFailureLine(command_, shownName_, std::strerror(finished.error()));
        // Flushed at once so the reason is not left in a buffer when the command ends.
        err_->flush();
        return exitUsage;
    }
    return exitSuccess;
}

}  // namespace estuvane
