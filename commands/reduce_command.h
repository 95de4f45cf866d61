// `estuvane reduce`: many station files at once, each reduced on its own, as the
// printed pages (text), CSV or JSON Lines.
#pragma once

#include <cstddef>
#include <expected>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "commands/standard_input.h"
#include "platform/files.h"
#include "report/station_reduction.h"
#include "station/station_check.h"

namespace estuvane {

CommandAction defineReduceCommand(CommandOptions& command);

// Reads the station file as the interactive program does (a fresh station; every
// failure of the reader recorded as a step named by what it was to read, "units_line"
// say; "-" reads standardInput), runs the reductions of both pages on it and takes the
// warnings of `estuvane check` on it. A file that cannot be opened gives its open error
// and nothing else.
StationReduction reduceStationFile(const std::string& fileName, std::string_view standardInput);
// The same with every file, "-" among them, opened from files.
StationReduction reduceStationFile(const std::string& fileName, FileSystem& files);

// The warnings of a check, one text each: "LINE:COLUMN: TEXT" (without the line or
// column when the warning has none), and "and N more" after the last one listed.
std::vector<std::string> warningTexts(const StationCheck& check);

// Each warning of warningTexts as one line "estuvane: FILE:LINE:COLUMN: TEXT".
void writeWarningLines(std::ostream& err, std::string_view fileName,
                       const std::vector<std::string>& warnings);

// The name of standard input among the station files of a batch command.
inline constexpr std::string_view standardInputName = "-";

// Where the station files of a batch are read: standard input, read once, for the first
// "-"; an empty file for a later "-" (which finds standard input at its end); every
// other name from the system. Standard input is read only when a file is "-" (it may be
// a terminal that would wait for the user), and held as StandardInput holds it.
class BatchInputs {
  public:
    // Fails with the errno of the temporary file that holds a long standard input.
    static std::expected<BatchInputs, int> read(const std::vector<std::string>& files,
                                                std::istream& in);
    // The files that file `index` of the batch is read from.
    FileSystem& forFile(std::size_t index) const {
        return index == firstDash_ ? *standardInput_ : *emptyInput_;
    }

  private:
    std::size_t firstDash_ = 0;
    std::unique_ptr<StandardInput> standardInput_;
    std::unique_ptr<StandardInput> emptyInput_;
};

// Opens the inputs of a batch; a standard input that cannot be held gives one line
// ("estuvane: COMMAND: standard input: the system's words") and exitUsage.
std::expected<BatchInputs, int> openBatchInputs(std::string_view command,
                                                const std::vector<std::string>& files,
                                                CommandStreams& streams);

// Adds --jobs N (1 to mostBatchJobs): the threads that reduce the stations; jobs stays
// 0 when it is not given (one thread per core the process may run on).
inline constexpr unsigned mostBatchJobs = 1024;
void addJobsOption(CommandOptions& command, unsigned& jobs);

}  // namespace estuvane
