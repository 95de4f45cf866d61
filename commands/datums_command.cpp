#include "commands/datums_command.h"

#include <CLI/App.hpp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/printable_text.h"
#include "commands/command_line.h"
#include "commands/command_output.h"
#include "commands/prediction_epoch.h"
#include "commands/reduce_command.h"
#include "commands/station_refusal.h"
#include "platform/ordered_batch.h"
#include "report/station_csv.h"
#include "report/station_datums.h"
#include "report/station_json.h"

namespace estuvane {
namespace {

struct DatumsOptions {
    int firstYear = defaultEpochFirstYear;
    std::string format = "text";
    unsigned jobs = 0;  // threads; 0: one per core the process may use
    std::vector<std::string> files;
};

struct StationOutput {
    std::string bytes;
    std::optional<ErrorNumber> firstFailure;  // of a station that failed
    std::optional<ErrorNumber> openError;     // the file was not taken as a station file
    int readError = 0;                  // the errno of a read of the file that failed part way
    std::vector<std::string> warnings;  // of `estuvane check`, for standard error
};

// The report of one station: the file and the station's name, then the comparison.
void appendReport(std::string& out, const StationReduction& reduction) {
    out += printableText(reduction.fileName, Unprintable::questionMark);
    if (reduction.openError) {
        out += ": " + unreadableStationWords(*reduction.openError, reduction.fileName) + "\n";
        return;
    }
    out += ": " + printableText(reduction.station.header.headerLine1, Unprintable::questionMark) +
           '\n';
    for (const std::string& line : datumReportLines(reduction)) {
        out += line.empty() ? std::string() : "  " + line;
        out += '\n';
    }
    if (!reduction.failures.empty()) {
        out += "  FAILED STEPS:";
        for (const StepFailure& failure : reduction.failures) {
            out += ' ';
            out += failure.step;
            out += ':' + std::to_string(errorCode(failure.number));
        }
        out += '\n';
    }
}

int runDatums(const DatumsOptions& options, CommandStreams& streams) {
    if (const std::optional<std::string> refused = epochUsageError(options.firstYear)) {
        streams.err << "estuvane datums: " << *refused << "\n";
        return exitUsage;
    }
    auto inputs = openBatchInputs("datums", options.files, streams);
    if (!inputs) return inputs.error();

    auto sink = CommandOutput::open("datums", std::nullopt, streams);
    if (!sink) return sink.error();
    std::ostream& out = sink->stream();

    const bool text = options.format == "text";
    const bool json = options.format == "json";
    const std::span<const StationColumn> columns = datumColumns();
    if (!text && !json) {
        std::string header;
        appendCsvHeader(header, columns);
        out << header;
    }
    const auto produce = [&](std::size_t index) -> StationOutput {
        StationReduction reduction =
            reduceStationFile(options.files[index], inputs->forFile(index));
        predictStationDatums(reduction, options.firstYear);
        StationOutput output;
        if (text) {
            if (index > 0) output.bytes += '\n';
            appendReport(output.bytes, reduction);
        } else if (json) {
            appendJsonLine(output.bytes, reduction, columns);
        } else {
            appendCsvRow(output.bytes, reduction, columns);
        }
        if (reduction.failed()) output.firstFailure = reduction.failures.front().number;
        output.openError = reduction.openError;
        output.readError = reduction.readError;
        output.warnings = std::move(reduction.warnings);
        return output;
    };
    std::size_t stations = 0;
    BatchFailures failed;
    const auto consume = [&](StationOutput&& station) {
        out << station.bytes;
        if (station.openError && refusalNeedsWords(*station.openError, options.files[stations])) {
            streams.err << commandFailureLine(
                "datums", options.files[stations],
                unreadableStationWords(*station.openError, options.files[stations]));
        }
        writeWarningLines(streams.err, options.files[stations], station.warnings);
        if (station.readError != 0) {
            streams.err << commandFailureLine("datums", options.files[stations],
                                              std::strerror(station.readError));
        }
        if (station.firstFailure) failed.add(options.files[stations], *station.firstFailure);
        ++stations;
    };
    const unsigned workers = options.jobs > 0 ? options.jobs : batchWorkerCount();
    runInOrder<StationOutput>(options.files.size(), workers, std::size_t{8} * workers, produce,
                              consume);
    const int written = sink->finish();
    writeBatchSummary(streams.err, stations, failed);
    if (written != exitSuccess) return written;
    return failed.count() == 0 ? exitSuccess : exitSomeFailed;
}

}  // namespace

CommandAction defineDatumsCommand(CLI::App& command) {
    auto options = std::make_shared<DatumsOptions>();
    command.footer(
        "Predicts the tide of every station file named (- for standard input) over a 19-year\n"
        "epoch, every high and low water, and derives the tidal datums from them; shows each\n"
        "quantity that the reductions also give (MHW, MLW, MHHW-MHW, MLW-MLLW, Z0, the mean\n"
        "range, the Greenwich intervals, the tide type) by both methods with their difference,\n"
        "flagged (*) past 0.1 foot (0.03 metre) or a quarter of an hour, then the quantities\n"
        "only the prediction gives. Heights are in the station's unit above the predicted\n"
        "MLLW. A summary line goes to standard error. Exit status 0 when every station was\n"
        "read, reduced and predicted, 1 when any failed, 2 for a usage error.");
    command
        .add_option("--epoch", options->firstYear,
                    "First year of the 19-year epoch (default 1983: 1983-2001)")
        ->option_text("YEAR");
    command
        .add_option("--format", options->format, "Output format: text (the default), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}));
    addJobsOption(command, options->jobs);
    command.add_option("files", options->files, "Station files; - for standard input")
        ->required()
        ->option_text("FILE...");
    return [options](CommandStreams& streams) { return runDatums(*options, streams); };
}

}  // namespace estuvane
