// What the plot and tides commands share: the station file and span options, and the
// forecast of the station they name, with each failure told in one line.
#pragma once

#include <CLI/App.hpp>
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command.h"
#include "reduce/station.h"
#include "report/tide_forecast.h"

namespace estuvane {

struct TideOptions {
    std::string file;  // a station file, "-" for standard input
    std::optional<std::string> from;
    int days = 30;
};

// Adds FILE, --from DATE and --days N.
void addTideOptions(CLI::App& command, TideOptions& options);

struct StationForecast {
    Station station;
    TideForecast forecast;
    std::size_t warnings = 0;  // of `estuvane check`, each told on streams.err
};

// Reads the station, checks the span and forecasts its tides. A bad date, a number of
// days outside 1 to 400 or a span outside the predicted years gives exitUsage; a station
// that cannot be read or predicted gives exitSomeFailed; each with one line on
// streams.err, "estuvane COMMAND: ...". Each warning of `estuvane check` on the station
// goes to streams.err as "estuvane: FILE:LINE:COLUMN: TEXT".
std::expected<StationForecast, int> forecastStation(std::string_view commandName,
                                                    const TideOptions& options,
                                                    CommandStreams& streams,
                                                    std::chrono::system_clock::time_point now);

}  // namespace estuvane
