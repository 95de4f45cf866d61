#include "commands/tide_options.h"
#include "platform/files.h"

#include <cstring>
#include <iterator>
#include <optional>

#include "base/error_number.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/reduce_command.h"
#include "commands/span_options.h"
#include "commands/station_refusal.h"
#include "station/foreign_table.h"
#include "station/station_check.h"
#include "station/station_file.h"

namespace estuvane {

namespace {

// The station as read, with the warnings of `estuvane check` on it; the first failure
// of the reader refuses it, since a station misread is a tide mispredicted, and so does
// a table for `estuvane import`.
std::expected<Station, std::string> readStationNamed(const std::string& name, std::istream& in,
                                                     std::vector<std::string>& warnings) {
    StationFileRead read;
    StationCheck check;
    if (name == standardInputName) {
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (const auto foreign = foreignTableOf(bytes)) {
            return std::unexpected(unreadableStationWords(*foreign, name));
        }
        read = readStationBytes(bytes);
        StationFileReader file = StationFileReader::fromBytes(std::move(bytes));
        check = checkStation(file);
    } else {
        if (const auto foreign = foreignTableAt(name, systemFiles())) {
            return std::unexpected(unreadableStationWords(*foreign, name));
        }
        auto opened = readStationFileAt(name, systemFiles());
        if (!opened) return std::unexpected(unreadableStationWords(opened.error(), name));
        read = std::move(*opened);
        if (auto checked = checkStationFile(name, systemFiles())) check = std::move(*checked);
    }
    if (read.readError != 0) {
        return std::unexpected("cannot be read (" + std::string(std::strerror(read.readError)) +
                               ")");
    }
    if (!read.failures.empty()) {
        const StationReadFailure& first = read.failures.front();
        return std::unexpected(
            "cannot be read (" +
            joinText(errorDescription(first.number), ", line ", first.lineNumber) + ")");
    }
    warnings = warningTexts(check);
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

std::expected<StationForecast, int> forecastStation(std::string_view commandName,
                                                    const TideOptions& options,
                                                    CommandStreams& streams,
                                                    std::chrono::system_clock::time_point now) {
    const auto usage = [&](SpanError error, double timeZoneHours) {
        streams.err << "estuvane " << commandName << ": "
                    << describeSpanError(error, options.from, options.days, timeZoneHours)
                    << " (see estuvane " << commandName << " --help)\n";
        return std::unexpected(exitUsage);
    };
    // What can be judged without the station first: a usage error stops before any file
    // is opened.
    if (options.from) {
        if (auto day = parseIsoDate(*options.from); !day) return usage(day.error(), 0.0);
    }
    if (options.days < fewestSpanDays || options.days > mostSpanDays) {
        return usage(SpanError::daysOutOfRange, 0.0);
    }

    std::vector<std::string> warnings;
    auto station = readStationNamed(options.file, streams.in, warnings);
    if (!station) {
        streams.err << "estuvane " << commandName << ": "
                    << printableText(options.file, Unprintable::hexEscape) << ": "
                    << station.error() << "\n";
        return std::unexpected(exitSomeFailed);
    }
    writeWarningLines(streams.err, options.file, warnings);
    const double timeZoneHours = station->header.timeZone;
    auto span = makeTideSpan(options.from, options.days, timeZoneHours, now);
    if (!span) {
        if (span.error() == SpanError::zoneOutOfRange) {
            streams.err << "estuvane " << commandName << ": "
                        << printableText(options.file, Unprintable::hexEscape)
                        << ": cannot be predicted ("
                        << describeSpanError(span.error(), options.from, options.days,
                                             timeZoneHours)
                        << ")\n";
            return std::unexpected(exitSomeFailed);
        }
        return usage(span.error(), timeZoneHours);
    }
    auto forecast = forecastTides(*station, *span);
    if (!forecast) {
        streams.err << "estuvane " << commandName << ": "
                    << printableText(options.file, Unprintable::hexEscape)
                    << ": cannot be predicted (" << errorDescription(forecast.error()) << ")\n";
        return std::unexpected(exitSomeFailed);
    }
    return StationForecast{std::move(*station), std::move(*forecast), warnings.size()};
}

}  // namespace estuvane
