#include "commands/tide_options.h"
#include "platform/files.h"

#include <iterator>
#include <optional>

#include "base/error_number.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/span_options.h"
#include "station/station_check.h"
#include "station/station_file.h"

namespace estuvane {

namespace {

constexpr std::string_view standardInputName = "-";

// The station as read; the first failure of the reader refuses it, since a station
// misread is a tide mispredicted.
std::expected<Station, std::string> readStationNamed(const std::string& name, std::istream& in) {
    StationFileRead read;
    if (name == standardInputName) {
        read = readStationBytes(
            std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    } else {
        auto opened = readStationFileAt(name, systemFiles());
        if (!opened) return std::unexpected(errorDescription(opened.error()));
        read = std::move(*opened);
    }
    if (!read.failures.empty()) {
        const StationReadFailure& first = read.failures.front();
        return std::unexpected(
            joinText(errorDescription(first.number), ", line ", first.lineNumber));
    }
    return std::move(read.station);
}

}  // namespace

void addTideOptions(CLI::App& command, TideOptions& options) {
    command.add_option("file", options.file, "Station file (- for standard input)")
        ->required()
        ->type_name("FILE");
    command
        .add_option("--from", options.from,
                    "First day, YYYY-MM-DD in the station's zone time (default: the first day "
                    "of this month)")
        ->type_name("DATE");
    command.add_option("--days", options.days, "Number of days, 1 to 400")
        ->type_name("N")
        ->default_val(defaultSpanDays);
}

std::expected<StationForecast, CommandFailure> forecastStation(
    std::string_view commandName, const TideOptions& options, CommandStreams& streams,
    std::chrono::system_clock::time_point now) {
    const std::string command = joinText("estuvane ", commandName, ": ");
    const auto usage = [&](SpanError error, double timeZoneHours) {
        return std::unexpected(CommandFailure{
            exitUsage,
            joinText(command, describeSpanError(error, options.from, options.days, timeZoneHours),
                     " (see estuvane ", commandName, " --help)")});
    };
    const std::string fileName = printableText(options.file, Unprintable::hexEscape);
    const auto stationFailure = [&](std::string_view what, std::string_view why) {
        return std::unexpected(CommandFailure{
            exitSomeFailed, joinText(command, fileName, ": ", what, " (", why, ")")});
    };
    // What can be judged without the station first: a usage error stops before any file
    // is opened.
    if (options.from) {
        if (auto day = parseIsoDate(*options.from); !day) return usage(day.error(), 0.0);
    }
    if (options.days < fewestSpanDays || options.days > mostSpanDays) {
        return usage(SpanError::daysOutOfRange, 0.0);
    }

    auto station = readStationNamed(options.file, streams.in);
    if (!station) return stationFailure("cannot be read", station.error());
    const double timeZoneHours = station->header.timeZone;
    auto span = makeTideSpan(options.from, options.days, timeZoneHours, now);
    if (!span) {
        if (span.error() == SpanError::zoneOutOfRange) {
            return stationFailure(
                "cannot be predicted",
                describeSpanError(span.error(), options.from, options.days, timeZoneHours));
        }
        return usage(span.error(), timeZoneHours);
    }
    auto forecast = forecastTides(*station, *span);
    if (!forecast) {
        return stationFailure("cannot be predicted", errorDescription(forecast.error()));
    }
    return StationForecast{std::move(*station), std::move(*forecast)};
}

}  // namespace estuvane
