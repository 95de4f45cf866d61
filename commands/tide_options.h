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
#include "commands/command_failure.h"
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
};

// Reads the station, checks the span and forecasts its tides. A bad date, a number of
// days outside 1 to 400 or a span outside the predicted years fails with exitUsage; a
// station that cannot be read or predicted with exitSomeFailed; each with its line,
// "estuvane COMMAND: ...", for the command to write.
std::expected<StationForecast, CommandFailure> forecastStation(
    std::string_view commandName, const TideOptions& options, CommandStreams& streams,
    std::chrono::system_clock::time_point now);

}  // namespace estuvane
