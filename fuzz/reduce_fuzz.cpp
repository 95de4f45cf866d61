// Arbitrary bytes as a station file through `estuvane reduce`: the reader, the
// reductions with the search for the values each failed step reaches, the CSV row and
// the JSON line.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "commands/reduce_command.h"
#include "fuzz/fuzz_support.h"
#include "reduce/failure_reach.h"
#include "reduce/stages.h"
#include "report/printed_pages.h"
#include "report/station_csv.h"
#include "report/station_json.h"
#include "station/station_file.h"
#include "test_support/poisoned_run.h"
#include "test_support/recording_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const StationReduction reduction = reduceStationFile("-", bytes);
    // Standard input always opens; only a table for import is refused, and then whole.
    if (reduction.openError) {
        fuzz::require(*reduction.openError == ErrorNumber::csvTableGiven ||
                          *reduction.openError == ErrorNumber::coopsJsonGiven,
                      "standard input refused but for a table");
        return 0;
    }
    fuzz::requireFiniteStation(reduction.station);
    for (const StepFailure& failure : reduction.failures) {
        fuzz::require(!errorMeaning(failure.number).empty(), "an error number not in the table");
    }

    // The pages on the same bytes: every value the batch keeps is theirs to the bit, and
    // a value is left out only when some step failed.
    Station paged = readStationBytes(bytes).station;
    RecordingErrorTrap pageTrap;
    static_cast<void>(printedPages(paged, "2026/12/30", pageTrap));
    for (std::size_t field = 0; field < resultFields.size(); ++field) {
        const double kept = reduction.station.results.*resultFields[field].member;
        const double shown = paged.results.*resultFields[field].member;
        if (!reduction.resultErrors[field]) {
            fuzz::require(std::bit_cast<std::uint64_t>(kept) == std::bit_cast<std::uint64_t>(shown),
                          "a value kept by the batch differs from the page's");
        } else {
            fuzz::require(reduction.failed(), "a value left out although no step failed");
        }
    }

    // What each failure reaches by the step table is what a run with NaN in place of the
    // failed values leaves NaN.
    const Station asRead = readStationBytes(bytes).station;
    Station run = asRead;
    FailureLog log;
    runReductionStages(run, log);
    std::vector<ReductionStep> failed;
    for (const TrappedFailure& failure : log.failures) {
        if (failure.step) failed.push_back(*failure.step);
    }
    for (std::size_t first = 0; first < failed.size(); ++first) {
        fuzz::require(fieldsReached(std::span(failed).subspan(first), false) ==
                          fieldsLeftNaN(asRead, first, false),
                      "a failure reaches other values than its NaN does");
    }
    fuzz::require(fieldsReached(failed, true) == fieldsLeftNaN(asRead, 0, true),
                  "an unknown time zone reaches other values than its NaN does");

    std::string row;
    appendCsvRow(row, reduction, stationColumns());
    fuzz::require(row.ends_with("\r\n"), "a CSV row ends with CR LF");
    std::string line;
    appendJsonLine(line, reduction, stationColumns());
    fuzz::require(line.ends_with("\n") && line.find('\n') == line.size() - 1,
                  "one JSON object on one line");
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    fuzz::require(!parsed.is_discarded() && parsed.is_object(), "the JSON line parses");
    for (const StationColumn& column : stationColumns()) {
        fuzz::require(parsed.contains(column.name), "every column is a key of the JSON line");
        const nlohmann::json& value = parsed[std::string(column.name)];
        if (value.is_number()) {
            fuzz::require(std::isfinite(value.get<double>()), "a JSON number is finite");
        }
        if (value.is_null()) {
            fuzz::require(parsed["errors"].contains(column.name), "a null without its error");
        }
    }
    return 0;
}
