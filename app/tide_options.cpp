/*
 * Sets up the command-line options of a tide command and turns the parsed options into a station
 * with its forecast. forecastStation checks the first day and the day count, reads the station
 * from a file or standard input, builds the span from the station's zone, and predicts over it,
 * stopping at the first step that fails. A failure is written to streams.err and returned as an
 * exit code, so a caller has nothing more to report.
 */
#include "tide_options.h"

#include <cstring>
#include <iterator>
#include <optional>

#include "error_number.h"
#include "message_text.h"
#include "printable_text.h"
#include "standard_input.h"
#include "station_check.h"
#include "station_file.h"
#include "tide_span.h"

namespace estuvane {

namespace {

// Only this exact text selects standard input, so a file really named "-" can still be given as
// "./-".
constexpr std::string_view standardInputName = "-";

// The station as read; the first failure of the reader refuses it, since a station
// misread is a tide mispredicted.
std::expected<Station, std::string> readStationNamed(const std::string& name, std::istream& in) {
    StationFileRead read;
    if (name == standardInputName) {
        // Read as it comes, with the bounds of a named file.
        StationFileReader file(streamInput(in));
        read = readStationFrom(file);
    } else {
        auto opened = readStationFileAt(name);
        if (!opened) return std::unexpected(errorDescription(opened.error()));
        read = std::move(*opened);
    }
    // readError is an errno value, 0 when there was none. It is tested before the failures, so an
    // input that broke off is reported as such and not as a bad line.
    if (read.readError != 0) return std::unexpected(std::string(std::strerror(read.readError)));
    if (!read.failures.empty()) {
        const StationReadFailure& first = read.failures.front();
        return std::unexpected(
            joinText(errorDescription(first.number), ", line ", first.lineNumber));
    }
    // A member of a local is not moved implicitly on return; without std::move the station would
    // be copied.
    return std::move(read.station);
}

}  // namespace

// CLI11 keeps references to these fields and writes them while parsing, so options must outlive
// the parse.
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
        // Only the validity of the date counts here; makeTideSpan takes the text again once the
        // zone is known.
        if (auto day = parseIsoDate(*options.from); !day) return usage(day.error(), 0.0);
    }
    if (options.days < fewestSpanDays || options.days > mostSpanDays) {
        return usage(SpanError::daysOutOfRange, 0.0);
    }

    auto station = readStationNamed(options.file, streams.in);
    if (!station) {
        streams.err << "estuvane " << commandName << ": "
                    << printableText(options.file, Unprintable::hexEscape) << ": cannot be read ("
                    << station.error() << ")\n";
        return std::unexpected(exitSomeFailed);
    }
    // The zone comes from the station's header, so the span cannot be made before the station is
    // read.
    const double timeZoneHours = station->header.timeZone;
    auto span = makeTideSpan(options.from, options.days, timeZoneHours, now);
    if (!span) {
        // A bad zone is the station's fault and not the user's, hence exitSomeFailed and no
        // pointer to --help.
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
    return StationForecast{std::move(*station), std::move(*forecast)};
}

}  // namespace estuvane
