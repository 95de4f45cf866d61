// The output of every command, opened and finished in one way, with one form of line
// for what went wrong ("estuvane: COMMAND: FILE: the system's words") and one status.
#pragma once

#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "commands/command.h"
#include "platform/output_sink.h"

namespace estuvane {

class CommandOutput {
  public:
    // Standard output when path is not given, else the file at path (see OutputSink).
    // A path given empty, or a file that cannot be opened, writes one line to standard
    // error and fails with exitUsage: nothing was done.
    static std::expected<CommandOutput, int> open(std::string_view command,
                                                  const std::optional<std::string>& path,
                                                  CommandStreams& streams);

    std::ostream& stream() { return sink_.stream(); }
    // What the lines call the output: the path as given, or "standard output".
    const std::string& shownName() const { return shownName_; }

    // Writes everything out; exitSuccess, or exitUsage after one line saying why the
    // output is lost (a lost output is a failure of the whole command).
    int finish();

  private:
    CommandOutput(std::string_view command, std::string shownName, OutputSink sink,
                  std::ostream& err);

    std::string command_;
    std::string shownName_;
    OutputSink sink_;
    std::ostream* err_;
};

// "estuvane: COMMAND: NAME: WORDS\n", NAME made printable.
std::string commandFailureLine(std::string_view command, std::string_view name,
                               std::string_view words);

}  // namespace estuvane
