/*
 * Compares, for each station file, the datums of the reductions with those of a 19-year
 * prediction, as text, CSV or JSON. defineDatumsCommand ties the options to a shared
 * DatumsOptions, which the returned action passes to runDatums. That checks the epoch, opens the
 * inputs and then the output, and gives runBatch a function that produces one station's bytes.
 */
#include "commands/datums_command.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/printable_text.h"
#include "commands/batch_runner.h"
#include "commands/command_line.h"
#include "commands/command_output.h"
#include "commands/prediction_epoch.h"
#include "commands/reduce_command.h"
#include "commands/station_refusal.h"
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

// The report of one station: the file and the station's name, then the comparison.
void appendReport(std::string& out, const StationReduction& reduction) {
    out += printableText(reduction.fileName, Unprintable::questionMark);
    // A file that could not be read has no header or datums to show, so its report ends with the
    // reason on the same line.
    if (reduction.openError) {
        out += ": " + unreadableStationWords(*reduction.openError, reduction.fileName) + "\n";
        return;
    }
    out += ": " + printableText(reduction.station.header.headerLine1, Unprintable::questionMark) +
           '\n';
    for (const std::string& line : datumReportLines(reduction)) {
        // An empty line gets no indent, which would leave trailing blanks.
        out += line.empty() ? std::string() : "  " + line;
        out += '\n';
    }
    // Steps are listed as name:number, for instance "FAILED STEPS: prediction:90", after whatever
    // datum lines could be given.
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
    // Checked before any file is opened, so a bad epoch leaves standard output empty. First year
    // 2082 passes, its epoch ending in 2100; 2083 would end in 2101.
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
    // Neither text nor json leaves csv, as oneOf admits no fourth format. The header goes out
    // before runBatch so that it precedes every row.
    if (!text && !json) {
        std::string header;
        appendCsvHeader(header, columns);
        out << header;
    }
    // Captures by reference, so it is valid only while runDatums is running. It returns its bytes
    // instead of writing to out, because stations may be worked on by several threads.
    const auto produce = [&](std::size_t index) -> BatchStation {
        StationReduction reduction =
            reduceStationFile(options.files[index], inputs->forFile(index));
        // Must come before the output is built: the prediction adds its datums and its failures to
        // the reduction, and both the row and the report read them.
        predictStationDatums(reduction, options.firstYear);
        BatchStation output = text ? batchOutcome(reduction) : batchRow(reduction, columns, json);
        if (text) {
            // The blank line depends on the station's place in the list, not on which is finished
            // first, so the first report never starts with one.
            if (index > 0) output.bytes += '\n';
            appendReport(output.bytes, reduction);
        }
        // Moved only now, since the calls above still read the reduction.
        output.warnings = std::move(reduction.warnings);
        return output;
    };
    return runBatch("datums", options.files, options.jobs, *sink, streams.err, produce);
}

}  // namespace

CommandAction defineDatumsCommand(CommandOptions& command) {
    // Shared because the options are filled in after this function returns; the action's copy of
    // the pointer keeps them alive until it runs.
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
        .option("--epoch", options->firstYear,
                "First year of the 19-year epoch (default 1983: 1983-2001)")
        .text("YEAR");
    command.option("--format", options->format, "Output format: text (the default), csv or json")
        .oneOf({"text", "csv", "json"});
    addJobsOption(command, options->jobs);
    command.option("files", options->files, "Station files; - for standard input")
        .required()
        .text("FILE...");
    return [options](CommandStreams& streams) { return runDatums(*options, streams); };
}

}  // namespace estuvane
