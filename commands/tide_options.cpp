#include "commands/tide_options.h"

#include "commands/standard_input.h"

#include <cstring>
#include <iterator>
#include <optional>

#include "base/ascii_case.h"
#include "base/error_number.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/span_options.h"
#include "commands/whole_input.h"
#include "platform/files.h"
#include "report/tide_datum.h"
#include "station/published_datums.h"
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
        // Read as it comes, with the bounds of a named file.
        StationFileReader file(streamInput(in));
        read = readStationFrom(file);
    } else {
        auto opened = readStationFileAt(name, systemFiles());
        if (!opened) return std::unexpected(errorDescription(opened.error()));
        read = std::move(*opened);
    }
    if (read.readError != 0) return std::unexpected(std::string(std::strerror(read.readError)));
    if (!read.failures.empty()) {
        const StationReadFailure& first = read.failures.front();
        return std::unexpected(
            joinText(errorDescription(first.number), ", line ", first.lineNumber));
    }
    return std::move(read.station);
}

// The zone the times are told in, for a station whose standard zone is given; none
// for a name the database does not hold.
std::optional<TideZone> zoneNamed(const std::string& name, double standardHours) {
    const std::string lower = asciiLowerCase(name);
    if (lower == "standard") return TideZone::fixed(ZoneOffset::fromWestHours(standardHours));
    if (lower == "utc") return TideZone::fixed(ZoneOffset{});
    return TideZone::named(name);
}

}  // namespace

void addTideOptions(CLI::App& command, TideOptions& options, bool manyStations) {
    if (manyStations) {
        command.add_option("file", options.files, "Station files (- for standard input)")
            ->required()
            ->type_name("FILE");
    } else {
        command.add_option("file", options.files, "Station file (- for standard input)")
            ->required()
            ->expected(1)
            ->type_name("FILE");
    }
    command
        .add_option("--from", options.from,
                    "First day, YYYY-MM-DD in the zone of the times (default: today)")
        ->type_name("DATE");
    command.add_option("--to", options.to, "Last day, YYYY-MM-DD (inclusive)")->type_name("DATE");
    command.add_option("--days", options.days, "Number of days, 1 to 400 (default: 7)")
        ->type_name("N");
    command
        .add_option("--time-zone", options.timeZone,
                    "utc, standard (the station's zone time, the default) or a zone of the "
                    "system's database with its daylight time (America/Los_Angeles)")
        ->type_name("ZONE");
    command
        .add_option("--datum", options.datum,
                    "Heights above this datum: " + tideDatumNames() + " (default: MLLW)")
        ->type_name("DATUM");
    command.add_option("--units", options.units, "Heights in ft or m (default: the station's)")
        ->type_name("UNIT");
    command
        .add_option("--published-datums", options.publishedDatums,
                    "The agency's datums (CO-OPS datums JSON, or CSV name,value): heights above "
                    "the published datum")
        ->type_name("FILE");
}

std::expected<std::vector<StationForecast>, int> forecastStations(
    std::string_view commandName, const TideOptions& options, CommandStreams& streams,
    std::chrono::system_clock::time_point now) {
    const SpanRequest request{options.from, options.to, options.days};
    const auto usageLine = [&](const std::string& line) {
        streams.err << "estuvane " << commandName << ": " << line << " (see estuvane "
                    << commandName << " --help)\n";
        return std::unexpected(exitUsage);
    };
    const auto usage = [&](SpanError error, const TideZone& zone, double stationHours) {
        return usageLine(describeSpanError(error, request, zoneHeadingName(zone), stationHours));
    };
    const auto quoted = [](const std::string& text) {
        std::string shown = "\"";
        shown.append(printableText(text, Unprintable::questionMark)).push_back('"');
        return shown;
    };
    // What can be judged without the stations first: a usage error stops before any file
    // is opened.
    if (options.from) {
        if (auto day = parseIsoDate(*options.from); !day) return usage(day.error(), {}, 0.0);
    }
    if (options.days && (*options.days < fewestSpanDays || *options.days > mostSpanDays)) {
        return usage(SpanError::daysOutOfRange, {}, 0.0);
    }
    if (options.to && options.days) return usage(SpanError::toWithDays, {}, 0.0);
    if (!zoneNamed(options.timeZone, 0.0)) {
        return usageLine("--time-zone " + quoted(options.timeZone) +
                         " is neither utc, standard nor a zone of the system's database");
    }
    const std::optional<TideDatum> datum = tideDatumNamed(options.datum);
    if (!datum) {
        return usageLine("--datum " + quoted(options.datum) + " is not one of " + tideDatumNames());
    }
    std::optional<HeightUnit> unit;
    if (options.units) {
        unit = heightUnitOfWord(*options.units);
        if (!unit) return usageLine("--units " + quoted(*options.units) + " is neither ft nor m");
    }
    if (std::ranges::count(options.files, std::string(standardInputName)) +
            (options.publishedDatums == standardInputName ? 1 : 0) >
        1) {
        return usageLine("standard input (-) can be read once");
    }
    if (options.publishedDatums && options.files.size() > 1) {
        return usageLine("--published-datums are one station's: give one station file");
    }

    std::optional<PublishedDatums> published;
    if (options.publishedDatums) {
        const std::string shownName =
            printableText(*options.publishedDatums, Unprintable::hexEscape);
        auto bytes = readWholeInput(*options.publishedDatums, streams.in, longestPublishedInput,
                                    "not a list of datums");
        if (!bytes) {
            streams.err << "estuvane " << commandName << ": " << shownName << ": " << bytes.error()
                        << "\n";
            return std::unexpected(exitSomeFailed);
        }
        auto read = readPublishedDatums(*bytes);
        if (!read) {
            streams.err << "estuvane " << commandName << ": " << shownName;
            if (read.error().place > 0) streams.err << ", line " << read.error().place;
            streams.err << ": " << read.error().message << "\n";
            return std::unexpected(exitSomeFailed);
        }
        published = std::move(*read);
    }

    std::vector<StationForecast> forecasts;
    forecasts.reserve(options.files.size());
    for (const std::string& file : options.files) {
        const std::string shownFile = printableText(file, Unprintable::hexEscape);
        const auto failed = [&](const std::string& why) {
            streams.err << "estuvane " << commandName << ": " << shownFile << ": " << why << "\n";
            return std::unexpected(exitSomeFailed);
        };
        auto station = readStationNamed(file, streams.in);
        if (!station) return failed("cannot be read (" + station.error() + ")");
        const double standardHours = station->header.zone.westHours();
        if (auto zoneAllowed = checkStationZone(standardHours); !zoneAllowed) {
            return failed("cannot be predicted (" +
                          describeSpanError(zoneAllowed.error(), request, "", standardHours) + ")");
        }
        // Found before any station was read; the station's zone only fills in "standard".
        const std::optional<TideZone> zone = zoneNamed(options.timeZone, standardHours);
        if (!zone) return failed("its zone cannot be found");
        auto span = makeTideSpan(request, *zone, now);
        if (!span) return usage(span.error(), *zone, standardHours);
        auto forecast = forecastTides(*station, *span);
        if (!forecast) {
            return failed("cannot be predicted (" + errorDescription(forecast.error()) + ")");
        }
        auto frame = heightFrameOf(forecast->datums, forecast->prediction.unit, *datum, unit,
                                   published ? &*published : nullptr);
        if (!frame)
            return failed("cannot be referred to " + std::string(tideDatumName(*datum)) + " (" +
                          frame.error() + ")");
        referForecast(*forecast, *frame);
        forecasts.push_back({std::move(*station), std::move(*forecast)});
    }
    return forecasts;
}

}  // namespace estuvane
