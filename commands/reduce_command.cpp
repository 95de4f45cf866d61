#include "commands/reduce_command.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/printable_text.h"
#include "commands/batch_runner.h"
#include "commands/command_line.h"
#include "commands/command_output.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "report/printed_pages.h"
#include "report/station_csv.h"
#include "report/station_datums.h"
#include "report/station_json.h"
#include "station/foreign_table.h"
#include "station/station_check.h"
#include "station/station_file.h"

namespace estuvane {
namespace {

struct ReduceOptions {
    std::string format = "csv";
    std::optional<std::string> outputPath;
    bool predict = false;  // the datums by prediction too
    unsigned jobs = 0;     // threads; 0: one per core the process may use
    std::vector<std::string> files;
};

// The columns of the output: with --predict, those only the prediction gives come
// after the values of the pages, before failed_steps and warnings.
std::vector<StationColumn> outputColumns(bool predict) {
    const std::span<const StationColumn> pages = stationColumns();
    std::vector<StationColumn> columns(pages.begin(), pages.end());
    if (!predict) return columns;
    const auto tail = std::ranges::find_if(
        columns, [](const StationColumn& column) { return column.kind != ColumnKind::value; });
    const std::span<const StationColumn> predicted = predictedColumns();
    columns.insert(tail, predicted.begin(), predicted.end());
    return columns;
}

// The header value a failed step of the reader leaves unknown, if any.
std::optional<ErrorNumber>* unknownHeaderValue(StationItem item,
                                               StationReduction::HeaderReadErrors& errors) {
    switch (item) {
        case StationItem::headerItem1:
            return &errors.headerLine1;
        case StationItem::headerItem3:
            return &errors.headerLine3;
        // The time zone is cut from the units line: without the line it is unknown.
        case StationItem::unitsLine:
        case StationItem::timeZone:
            return &errors.timeZone;
        default:
            return nullptr;
    }
}

// Each failed step of the reader as a step named by what it was to read ("units_line");
// a header value it leaves unknown is noted in headerErrors.
void noteReadFailures(const std::vector<StationReadFailure>& readFailures,
                      std::vector<StepFailure>& failures,
                      StationReduction::HeaderReadErrors* headerErrors) {
    for (const StationReadFailure& failure : readFailures) {
        if (headerErrors != nullptr) {
            std::optional<ErrorNumber>* unknown = unknownHeaderValue(failure.item, *headerErrors);
            if (unknown != nullptr && !*unknown) *unknown = failure.number;
        }
        failures.push_back({std::string(stationItemName(failure.item)), failure.number});
    }
}

// The station as read (fresh, so that nothing of another station reaches it), or the
// open's error; each failed step of the reader goes to failures, named by what it
// was to read.
std::optional<Station> readStation(const std::string& fileName, FileSystem& files,
                                   std::optional<ErrorNumber>& openError,
                                   std::vector<StepFailure>& failures, int& readError) {
    const std::optional<ErrorNumber> foreign = foreignTableAt(fileName, files);
    std::expected<StationFileRead, ErrorNumber> read =
        foreign ? std::unexpected(*foreign) : readStationFileAt(fileName, files);
    if (!read) {
        openError = read.error();
        failures.push_back({std::string(openStep), *openError});
        return std::nullopt;
    }
    noteReadFailures(read->failures, failures, nullptr);
    readError = read->readError;
    return std::move(read->station);
}

}  // namespace

std::vector<std::string> warningTexts(const StationCheck& check) {
    std::vector<std::string> warnings;
    warnings.reserve(check.warnings.size() + 1);
    for (const StationWarning& warning : check.warnings) {
        std::string text;
        if (warning.line > 0) text += std::to_string(warning.line) + ":";
        if (warning.column > 0) text += std::to_string(warning.column) + ":";
        if (!text.empty()) text += ' ';
        warnings.push_back(text + warning.text);
    }
    if (check.warningsNotListed > 0) {
        warnings.push_back("and " + std::to_string(check.warningsNotListed) + " more");
    }
    return warnings;
}

void writeWarningLines(std::ostream& err, std::string_view fileName,
                       const std::vector<std::string>& warnings) {
    const std::string name = printableText(fileName, Unprintable::questionMark);
    for (const std::string& warning : warnings) {
        // "12:5: text" has its place; "text" has none and stands after ": ".
        const std::size_t digits = warning.find_first_not_of("0123456789");
        const bool placed = digits > 0 && digits != std::string::npos && warning[digits] == ':';
        err << "estuvane: " << name << (placed ? ":" : ": ") << warning << '\n';
    }
}

namespace {

// Standard input up to this size is held in memory; a longer one in a temporary file.
constexpr std::size_t wholeFileBytes = std::size_t{256} * 1024;

// The failed steps of a station in one line: "estuvane: FILE: open:53".
std::string failureLine(const std::string& fileName, const std::vector<StepFailure>& failures) {
    std::string line = "estuvane: " + printableText(fileName, Unprintable::questionMark) + ":";
    for (const StepFailure& failure : failures) {
        line += ' ';
        line += failure.step;
        line += ':';
        line += std::to_string(errorCode(failure.number));
    }
    return line + '\n';
}

// The printed pages of a station. The pages cannot say which station failed: its
// failed steps go to standard error.
BatchStation printedStation(const std::string& fileName, FileSystem& files,
                            std::string_view reportDate, bool pageThree) {
    BatchStation output;
    std::vector<StepFailure> failures;
    std::optional<Station> station =
        readStation(fileName, files, output.openError, failures, output.readError);
    if (station) {
        // Failures of the reductions and of the memory printer while the pages are written.
        FailureLog log;
        output.bytes = printedPages(*station, reportDate, log, pageThree);
        appendStepFailures(log.failures, failures);
        if (pageThree) {
            StationReduction reduction;
            reduction.station = *station;
            predictStationDatums(reduction, defaultEpochFirstYear);
            if (reduction.predictionError) {
                failures.push_back({predictionStep, *reduction.predictionError});
            }
        }
    }
    if (!failures.empty()) {
        output.firstFailure = failures.front().number;
        output.errorLines = failureLine(fileName, failures);
    }
    return output;
}

int runReduce(const ReduceOptions& options, CommandStreams& streams) {
    auto sink = CommandOutput::open("reduce", options.outputPath, streams);
    if (!sink) return sink.error();
    std::ostream& out = sink->stream();

    auto inputs = openBatchInputs("reduce", options.files, streams);
    if (!inputs) return inputs.error();

    const std::string reportDate = todayAsReportDate();
    const std::vector<StationColumn> columnList = outputColumns(options.predict);
    const std::span<const StationColumn> columns = columnList;
    const bool text = options.format == "text";
    const bool json = options.format == "json";
    if (!text && !json) {
        std::string header;
        appendCsvHeader(header, columns);
        out << header;
    }

    const auto produce = [&](std::size_t index) -> BatchStation {
        const std::string& fileName = options.files[index];
        FileSystem& files = inputs->forFile(index);
        if (text) return printedStation(fileName, files, reportDate, options.predict);
        StationReduction reduction = reduceStationFile(fileName, files);
        if (options.predict) predictStationDatums(reduction, defaultEpochFirstYear);
        return batchRow(reduction, columns, json);
    };
    return runBatch("reduce", options.files, options.jobs, *sink, streams.err, produce);
}

}  // namespace

std::expected<BatchInputs, int> BatchInputs::read(const std::vector<std::string>& files,
                                                  std::istream& in) {
    BatchInputs inputs;
    inputs.emptyInput_ = StandardInput::fromBytes({});
    const auto dash = std::ranges::find(files, standardInputName);
    inputs.firstDash_ = static_cast<std::size_t>(dash - files.begin());
    if (dash == files.end()) return inputs;
    auto read = StandardInput::read(in, wholeFileBytes);
    if (!read) return std::unexpected(read.error());
    inputs.standardInput_ = std::move(*read);
    return inputs;
}

std::expected<BatchInputs, int> openBatchInputs(std::string_view command,
                                                const std::vector<std::string>& files,
                                                CommandStreams& streams) {
    auto inputs = BatchInputs::read(files, streams.in);
    if (!inputs) {
        streams.err << commandFailureLine(command, "standard input", std::strerror(inputs.error()));
        return std::unexpected(exitUsage);
    }
    return inputs;
}

void addJobsOption(CommandOptions& command, unsigned& jobs) {
    command
        .option("--jobs", jobs,
                "Threads that reduce the stations (default: one per core the process may "
                "use)")
        .within(1U, mostBatchJobs)
        .text("N");
}

StationReduction reduceStationFile(const std::string& fileName, std::string_view standardInput) {
    const std::unique_ptr<StandardInput> input =
        StandardInput::fromBytes(std::string(standardInput));
    return reduceStationFile(fileName, *input);
}

StationReduction reduceStationFile(const std::string& fileName, FileSystem& files) {
    // The reader's chunk, kept by each thread from station to station: a batch allocates
    // it once per thread, whatever the number of files.
    thread_local std::string chunk;
    StationReduction reduction;
    reduction.fileName = fileName;
    auto opened = files.openForReading(fileName);
    if (!opened) {
        reduction.openError = opened.error();
        reduction.failures.push_back({std::string(openStep), opened.error()});
        return reduction;
    }
    // A table for import is refused whole, judged on the front of the file, which the
    // reader then takes first.
    std::string front = readFront(**opened, foreignTableProbeBytes);
    if (const std::optional<ErrorNumber> foreign = foreignTableOf(front)) {
        reduction.openError = foreign;
        reduction.failures.push_back({std::string(openStep), *foreign});
        return reduction;
    }
    // One read serves the reductions and the warnings.
    StationFileReader file(withFront(std::move(front), std::move(*opened)), std::move(chunk));
    CheckedStationRead both = readAndCheckStation(file);
    chunk = std::move(file).releaseChunk();
    noteReadFailures(both.read.failures, reduction.failures, &reduction.headerErrors);
    reduction.readError = both.read.readError;
    reduction.station = std::move(both.read.station);
    reduceStation(reduction);
    reduction.warnings = warningTexts(both.check);
    return reduction;
}

CommandAction defineReduceCommand(CommandOptions& command) {
    auto options = std::make_shared<ReduceOptions>();
    command.footer(
        "Reduces every station file named (- for standard input), each on its own, with the\n"
        "reader and reductions of the interactive program, and writes the results in the\n"
        "order of the files: csv (a header row, then one row per station), json (one JSON\n"
        "object per station and line) or text (both report pages as the printer gets them).\n"
        "A value whose step failed is empty (null in json); the failed_steps column names\n"
        "each failed step with its error number. A summary line goes to standard error.\n"
        "Exit status 0 when every station was reduced without a failure, 1 when any failed,\n"
        "2 for a usage error or an output that could not be written. The columns are\n"
        "described in the manual page.");
    command.option("--format", options->format, "Output format: csv (the default), json or text")
        .oneOf({"text", "csv", "json"});
    command
        .option("--output", options->outputPath,
                "Write to FILE (whole or not at all) instead of standard output")
        .text("FILE");
    command.flag("--predict", options->predict,
                 "Add the datums of a 19-year prediction (1983-2001): the pred_ columns, "
                 "form_factor and tide_class; with text, page three");
    addJobsOption(command, options->jobs);
    command.option("files", options->files, "Station files; - for standard input")
        .required()
        .text("FILE...");
    return [options](CommandStreams& streams) { return runReduce(*options, streams); };
}

}  // namespace estuvane
