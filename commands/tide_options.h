// What the plot and tides commands share: the station files, span, zone, datum and unit
// options, and the forecasts of the stations they name, with each failure told in one
// line.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "commands/command_failure.h"
#include "reduce/station.h"
#include "report/tide_forecast.h"

namespace estuvane {

struct TideOptions {
    std::vector<std::string> files;  // station files, "-" for standard input (once)
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<int> days;
    std::string timeZone = "standard";  // utc, standard or a zone name of the database
    std::string datum = "MLLW";
    std::optional<std::string> units;
    std::optional<std::string> publishedDatums;  // a file, "-" for standard input
};

// Adds FILE (FILE... when manyStations), --from DATE, --to DATE, --days N, --time-zone,
// --datum, --units and --published-datums.
void addTideOptions(CommandOptions& command, TideOptions& options, bool manyStations);

struct StationForecast {
    Station station;
    TideForecast forecast;     // in the frame the options ask for
    std::size_t warnings = 0;  // of `estuvane check`, each told on streams.err
};

// Reads each station, checks the span and forecasts its tides in the datum and unit
// asked. A bad date, zone, datum or unit name or a number of days outside 1 to 400
// fails with exitUsage before any file is read, and so does a span outside the
// predicted years once the station's zone places it; a station or published datums
// file that cannot be read or predicted fails with exitSomeFailed; each with its line,
// "estuvane COMMAND: ...", for the command to write. Reads streams.in for a "-" only. Each warning
// of `estuvane check` on a station goes to streams.err as "estuvane: FILE:LINE:COLUMN: TEXT".
std::expected<std::vector<StationForecast>, CommandFailure> forecastStations(
    std::string_view commandName, const TideOptions& options, CommandStreams& streams,
    std::chrono::system_clock::time_point now);

}  // namespace estuvane
