/*
 * Turns station results into output bytes and error lines, and writes them in the order of the
 * files while several threads produce them. batchOutcome and batchRow make a BatchStation from a
 * reduction; runBatch passes its produce and a consume of its own to runInOrder, collects the
 * failures in a BatchFailures, then finishes the output and writes the summary.
 */
#include "commands/batch_runner.h"

#include <cstring>

#include "base/printable_text.h"
#include "commands/command.h"
#include "commands/reduce_command.h"
#include "commands/station_refusal.h"
#include "platform/ordered_batch.h"
#include "report/station_csv.h"
#include "report/station_json.h"

namespace estuvane {

BatchStation batchOutcome(const StationReduction& reduction) {
    BatchStation station;
    station.openError = reduction.openError;
    station.readError = reduction.readError;
    // front() needs a failure in the list, so this relies on failed() being true only when there
    // is one.
    if (reduction.failed()) station.firstFailure = reduction.failures.front().number;
    return station;
}

BatchStation batchRow(const StationReduction& reduction, std::span<const StationColumn> columns,
                      bool json) {
    BatchStation row = batchOutcome(reduction);
    if (json) {
        appendJsonLine(row.bytes, reduction, columns);
    } else {
        appendCsvRow(row.bytes, reduction, columns);
    }
    return row;
}

// The count rises with each failure, but only the first five are kept by name, so a long batch
// does not grow the list.
void BatchFailures::add(std::string_view fileName, ErrorNumber firstFailure) {
    ++count_;
    if (named_.size() < namedFailures) {
        named_.push_back(printableText(fileName, Unprintable::questionMark) + " (" +
                         std::to_string(errorCode(firstFailure)) + ")");
    }
}

std::string BatchFailures::namesText() const {
    if (count_ == 0) return {};
    std::string text = ": ";
    for (std::size_t index = 0; index < named_.size(); ++index) {
        if (index > 0) text += ", ";
        text += named_[index];
    }
    // count_ is never less than named_.size(), so the difference cannot wrap: 7 failures give five
    // names and \"and 2 more\".
    if (count_ > named_.size()) text += ", and " + std::to_string(count_ - named_.size()) + " more";
    return text;
}

void writeBatchSummary(std::ostream& err, std::size_t stations, const BatchFailures& failed) {
    err << stations << (stations == 1 ? " station, " : " stations, ") << failed.count() << " failed"
        << failed.namesText() << '\n';
}

int runBatch(std::string_view command, const std::vector<std::string>& files, unsigned jobs,
             CommandOutput& output, std::ostream& err,
             const std::function<BatchStation(std::size_t)>& produce) {
    std::ostream& out = output.stream();
    std::size_t stations = 0;
    BatchFailures failed;
    // Takes the file's name from its own count of stations, so it is right only if the results
    // arrive one at a time and in the order of the files. The count goes up last, after the name
    // has been used.
    const auto consume = [&](BatchStation&& station) {
        const std::string& fileName = files[stations];
        out << station.bytes;
        if (station.openError && refusalNeedsWords(*station.openError, fileName)) {
            err << commandFailureLine(command, fileName,
                                      unreadableStationWords(*station.openError, fileName));
        }
        writeWarningLines(err, fileName, station.warnings);
        if (station.readError != 0) {
            err << commandFailureLine(command, fileName, std::strerror(station.readError));
        }
        err << station.errorLines;
        if (station.firstFailure) failed.add(fileName, *station.firstFailure);
        ++stations;
    };
    // With 4 jobs the bound below is 8 * 4 = 32 results.
    const unsigned workers = jobs > 0 ? jobs : batchWorkerCount();
    // At most eight results a worker held at once, whatever the number of files.
    runInOrder<BatchStation>(files.size(), workers, std::size_t{8} * workers, produce, consume);
    // Finished before the summary is written; a failure to write outranks failed stations in the
    // status.
    const int written = output.finish();
    writeBatchSummary(err, stations, failed);
    if (written != exitSuccess) return written;
    return failed.count() == 0 ? exitSuccess : exitSomeFailed;
}

}  // namespace estuvane
