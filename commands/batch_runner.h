// The one loop of the batch commands (reduce, datums): each station file made on its
// own on several threads, the outputs written in the order of the files, the failures
// named in a summary line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_number.h"
#include "commands/command_output.h"
#include "report/station_columns.h"
#include "report/station_reduction.h"

namespace estuvane {

// What one station file gives the batch.
struct BatchStation {
    std::string bytes;                        // its part of the output
    std::optional<ErrorNumber> openError;     // the file was not taken as a station file
    std::vector<std::string> warnings;        // of `estuvane check`, for standard error
    int readError = 0;                        // the errno of a read that failed part way
    std::string errorLines;                   // lines for standard error after the read error's
    std::optional<ErrorNumber> firstFailure;  // of a station that failed
};

// What a reduced station gives the batch but its bytes and warnings: its open error,
// read error and first failure.
BatchStation batchOutcome(const StationReduction& reduction);

// batchOutcome with the station as one row of the output in these columns: a JSON Lines
// object when json, else a CSV row.
BatchStation batchRow(const StationReduction& reduction, std::span<const StationColumn> columns,
                      bool json);

// The stations of a batch that failed, for its last line: the first namedFailures of
// them with the error number of each one's first failure, and how many failed.
class BatchFailures {
  public:
    static constexpr std::size_t namedFailures = 5;
    void add(std::string_view fileName, ErrorNumber firstFailure);
    std::size_t count() const { return count_; }
    // ": a.txt (53), b.txt (11), and 3 more", or nothing when none failed.
    std::string namesText() const;

  private:
    std::vector<std::string> named_;  // "a.txt (53)", at most namedFailures
    std::size_t count_ = 0;
};

// The last line of a batch command, on standard error: "8 stations, 0 failed", or
// "20 stations, 4 failed: a.txt (53), ..." naming the first few that failed.
void writeBatchSummary(std::ostream& err, std::size_t stations, const BatchFailures& failed);

// Runs produce(0) ... produce(files.size() - 1) on `jobs` threads (0: one per core the
// process may use; produce is called from several at once), and in the order of the
// files writes each one's bytes to output and to err, each when it has one: the
// refusal of a file that is no station file ("estuvane: COMMAND: FILE: words"), its
// warnings ("estuvane: FILE:LINE:COLUMN: TEXT"), its read error ("estuvane: COMMAND:
// FILE: the system's words"), then its errorLines. Then finishes the output and writes
// the summary line. Gives exitUsage when the output could not be written, else
// exitSomeFailed when any station failed, else exitSuccess.
int runBatch(std::string_view command, const std::vector<std::string>& files, unsigned jobs,
             CommandOutput& output, std::ostream& err,
             const std::function<BatchStation(std::size_t)>& produce);

}  // namespace estuvane
