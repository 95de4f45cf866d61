/*
 * Defines one command in two stages: the outer function records where each parsed option goes, and
 * the action it returns runs after parsing. The action forecasts the stations, then either samples
 * heights at a fixed step or builds a table of highs and lows per station, and writes through a
 * single CommandOutput. Both stages share one TidesOptions block.
 */
#include "commands/tides_command.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_output.h"
#include "commands/tide_options.h"
#include "report/tide_heights.h"
#include "report/tide_table.h"

namespace estuvane {

namespace {

struct TidesOptions {
    TideOptions tide;
    std::string format = "text";
    // Empty selects the highs and lows; a value switches the action to heights at that step.
    std::optional<int> stepMinutes;
    bool datumRule = false;
};

using TableWriter = void (*)(std::ostream&, std::span<const TideTable>);

// Each name carries a writer for both modes, so one --format word serves with or without --step.
struct TableFormat {
    std::string_view name;
    TableWriter write;
    HeightsFormat heights;
};

constexpr std::array<TableFormat, 3> tableFormats{{
    {"text", writeTideTableText, HeightsFormat::text},
    {"csv", writeTideTableCsv, HeightsFormat::csv},
    {"json", writeTideTableJson, HeightsFormat::json},
}};

}  // namespace

CommandAction defineTidesCommand(CommandOptions& command) {
    // The action runs after this function has returned, so its copy of the pointer keeps the
    // options alive until then.
    auto options = std::make_shared<TidesOptions>();
    addTideOptions(command, options->tide, true);
    std::vector<std::string> formatNames;
    formatNames.reserve(tableFormats.size());
    // The words accepted come from the table the action searches, so a new row extends both.
    for (const TableFormat& format : tableFormats) formatNames.emplace_back(format.name);
    command.option("--format", options->format, "Output format: text (the default), csv or json")
        .oneOf(formatNames);
    command
        .option("--step", options->stepMinutes,
                "Heights every MINUTES (1 to 60) instead of the highs and lows")
        .typeName("MINUTES")
        .within(fewestStepMinutes, mostStepMinutes);
    command.flag("--datum-rule", options->datumRule,
                 "List only the tides the datums count (no high and low closer than 2 "
                 "hours or 0.1 ft)");
    command.footer(
        "Lists every predicted high and low water: the time with its offset in the zone asked\n"
        "(and UTC in csv and json), the height above the datum in the unit asked, high or\n"
        "low, and higher or lower within the tidal day; the text groups them by calendar day.\n"
        "The csv columns are time_local,time_utc,type,height,unit,rank,datum,small_pair,station;\n"
        "json has the same keys. With --step: time_local,time_utc,height,unit,datum,station.");
    return [options](CommandStreams& streams) {
        auto runs =
            forecastStations("tides", options->tide, streams, std::chrono::system_clock::now());
        if (!runs) return reportCommandFailure(streams.err, runs.error());
        // Opened only once the forecasts exist, so a station that cannot be read is reported
        // before any output is begun.
        auto output = CommandOutput::open("tides", std::nullopt, streams);
        if (!output) return output.error();
        // The result is used without a test for the end: it relies on the default and the oneOf
        // list holding only names from tableFormats.
        const auto* format = std::ranges::find(tableFormats, options->format, &TableFormat::name);
        if (options->stepMinutes) {
            std::vector<TideForecast> forecasts;
            forecasts.reserve(runs->size());
            // This empties run.forecast; afterwards only run.warnings may be read from runs.
            for (StationForecast& run : *runs) forecasts.push_back(std::move(run.forecast));
            auto written = writeTideHeights(output->stream(), forecasts, *options->stepMinutes,
                                            format->heights);
            if (!written) {
                streams.err << "estuvane tides: cannot be predicted ("
                            << errorDescription(written.error()) << ")\n";
                return exitSomeFailed;
            }
        } else {
            // All tables are built before the first is written, so a station that fails leaves no
            // partial listing.
            std::vector<TideTable> tables;
            tables.reserve(runs->size());
            for (const StationForecast& run : *runs) {
                auto table = tideTableOf(run.forecast, options->datumRule);
                if (!table) {
                    streams.err << "estuvane tides: cannot be predicted ("
                                << errorDescription(table.error()) << ")\n";
                    return exitSomeFailed;
                }
                tables.push_back(std::move(*table));
            }
            format->write(output->stream(), tables);
        }
        // The status of the output comes first, so a failed write is not hidden by the status for
        // warnings.
        const int written = output->finish();
        if (written != exitSuccess) return written;
        // Warnings do not hold back the listing: it is written in full and only the exit status
        // tells of them.
        const bool warned =
            std::ranges::any_of(*runs, [](const StationForecast& run) { return run.warnings > 0; });
        return warned ? exitSomeFailed : exitSuccess;
    };
}

}  // namespace estuvane
