/*
 * Registers the options that the commands share and turns them into one forecast per station, in
 * the order the files are given. forecastStations judges the option values first, then reads the
 * published datums, then standard input, and last takes each station through reading, zone, span,
 * prediction and the shift to the datum asked. The first failure ends it and goes back as a
 * CommandFailure, and forecasts already made are dropped with it. Only the check's warnings are
 * written on the way, to streams.err.
 */
#include "commands/tide_options.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <vector>
#include "commands/standard_input.h"

#include "base/ascii_case.h"
#include "base/error_number.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/reduce_command.h"
#include "commands/span_options.h"
#include "commands/station_refusal.h"
#include "commands/whole_input.h"
#include "platform/files.h"
#include "report/tide_datum.h"
#include "station/foreign_table.h"
#include "station/published_datums.h"
#include "station/station_check.h"
#include "station/station_file.h"

namespace estuvane {

namespace {

// The station as read, with the warnings of `estuvane check` on it; the first failure
// of the reader refuses it, since a station misread is a tide mispredicted, and so does
// a table for `estuvane import`. Fails with the words of the refusal.
std::expected<Station, std::string> readStationNamed(const std::string& name, FileSystem& files,
                                                     std::vector<std::string>& warnings) {
    // Asked before the station reader, so that a table is refused with the words about import and
    // not with the first failure the reader would meet in it.
    if (const auto foreign = foreignTableAt(name, files)) {
        return std::unexpected(unreadableStationWords(*foreign, name));
    }
    auto opened = readStationFileAt(name, files);
    if (!opened) return std::unexpected(unreadableStationWords(opened.error(), name));
    StationFileRead read = std::move(*opened);
    // An errno from the reading itself, tested before the failures so that a read that broke off
    // is told as the system's error and not as a fault in the station's lines.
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
    // The check only adds warnings: if it fails itself, the list stays empty and the station is
    // still taken.
    if (auto checked = checkStationFile(name, files)) warnings = warningTexts(*checked);
    return std::move(read.station);
}

// The zone the times are told in, for a station whose standard zone is given; none
// for a name the database does not hold.
std::optional<TideZone> zoneNamed(const std::string& name, double standardHours) {
    // The lower case serves the two words of our own, so "UTC" and "Standard" match; a database
    // name goes on as it was typed.
    const std::string lower = asciiLowerCase(name);
    // The hours count westward: 8.0 gives UTC-08:00.
    if (lower == "standard") return TideZone::fixed(ZoneOffset::fromWestHours(standardHours));
    if (lower == "utc") return TideZone::fixed(ZoneOffset{});
    return TideZone::named(name);
}

}  // namespace

void addTideOptions(CommandOptions& command, TideOptions& options, bool manyStations) {
    if (manyStations) {
        command.option("file", options.files, "Station files (- for standard input)")
            .required()
            .typeName("FILE");
    } else {
        command.option("file", options.files, "Station file (- for standard input)")
            .required()
            .single()
            .typeName("FILE");
    }
    command
        .option("--from", options.from,
                "First day, YYYY-MM-DD in the zone of the times (default: today)")
        .typeName("DATE");
    command.option("--to", options.to, "Last day, YYYY-MM-DD (inclusive)").typeName("DATE");
    // The range in this text is written by hand, while forecastStations tests fewestSpanDays and
    // mostSpanDays: change them together.
    command.option("--days", options.days, "Number of days, 1 to 400 (default: 7)").typeName("N");
    command
        .option("--time-zone", options.timeZone,
                "utc, standard (the station's zone time, the default) or a zone of the "
                "system's database with its daylight time (America/Los_Angeles)")
        .typeName("ZONE");
    // The names come from the same function as those in the refusal of an unknown datum, so help
    // and error agree.
    command
        .option("--datum", options.datum,
                "Heights above this datum: " + tideDatumNames() + " (default: MLLW)")
        .typeName("DATUM");
    command.option("--units", options.units, "Heights in ft or m (default: the station's)")
        .typeName("UNIT");
    command
        .option("--published-datums", options.publishedDatums,
                "The agency's datums (CO-OPS datums JSON, or CSV name,value): heights above "
                "the published datum")
        .typeName("FILE");
}

std::expected<std::vector<StationForecast>, CommandFailure> forecastStations(
    std::string_view commandName, const TideOptions& options, CommandStreams& streams,
    std::chrono::system_clock::time_point now) {
    const SpanRequest request{options.from, options.to, options.days};
    const std::string command = joinText("estuvane ", commandName, ": ");
    const auto usageLine = [&](const std::string& line) {
        return std::unexpected(CommandFailure{
            exitUsage, joinText(command, line, " (see estuvane ", commandName, " --help)")});
    };
    // A file of the command's (a station's, or the published datums') that failed.
    const auto fileFailure = [&](const std::string& shownName, const std::string& why) {
        return std::unexpected(CommandFailure{exitSomeFailed, joinText(command, shownName, why)});
    };
    // The calls made before a station is read pass an empty zone and 0.0 hours, as there is no
    // station to take them from.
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
        // Only the validity of the date matters here and the day is dropped: makeTideSpan works
        // from the request again once the zone is known.
        if (auto day = parseIsoDate(*options.from); !day) return usage(day.error(), {}, 0.0);
    }
    if (options.days && (*options.days < fewestSpanDays || *options.days > mostSpanDays)) {
        return usage(SpanError::daysOutOfRange, {}, 0.0);
    }
    // Both would fix the end of the span, so they are refused together even where they agree.
    if (options.to && options.days) return usage(SpanError::toWithDays, {}, 0.0);
    // Whether a name is known does not depend on the station's hours, so 0.0 serves for the
    // question; the zone itself is made again for each station.
    if (!zoneNamed(options.timeZone, 0.0)) {
        return usageLine("--time-zone " + quoted(options.timeZone) +
                         " is neither utc, standard nor a zone of the system's database");
    }
    const std::optional<TideDatum> datum = tideDatumNamed(options.datum);
    if (!datum) {
        return usageLine("--datum " + quoted(options.datum) + " is not one of " + tideDatumNames());
    }
    // Left empty without --units, and passed on like that to heightFrameOf.
    std::optional<HeightUnit> unit;
    if (options.units) {
        unit = heightUnitNamed(*options.units);
        if (!unit) return usageLine("--units " + quoted(*options.units) + " is neither ft nor m");
    }
    // Every use of "-" counts, as a station or as the published datums: one of each makes 2 and is
    // refused, since the first reader would leave nothing for the second.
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
        // For "-" this takes the bytes from streams.in; the count above has made sure that no
        // station wants them too.
        auto bytes = readWholeInput(*options.publishedDatums, streams.in, longestPublishedInput,
                                    "not a list of datums");
        if (!bytes) return fileFailure(shownName, ": " + bytes.error());
        auto read = readPublishedDatums(*bytes);
        if (!read) {
            // A place of 0 means that the message belongs to no single line, so none is named.
            const std::string place =
                read.error().place > 0 ? joinText(", line ", read.error().place) : std::string();
            return fileFailure(shownName, joinText(place, ": ", read.error().message));
        }
        published = std::move(*read);
    }

    // Standard input, when a file is "-": read once, held in memory or spooled, so that
    // the reader and the check each read it from its start.
    std::unique_ptr<StandardInput> standardInput;
    // streams.in is left alone unless a station is "-", so a command given only named files does
    // not wait for input.
    if (std::ranges::find(options.files, std::string(standardInputName)) != options.files.end()) {
        auto read = StandardInput::read(streams.in, standardInputMemoryBytes);
        if (!read)
            return fileFailure("standard input", ": " + std::string(std::strerror(read.error())));
        standardInput = std::move(*read);
    }
    // A StandardInput passes names other than "-" to systemFiles(), so one file system serves a
    // mixed list. It is owned outside the loop and outlives every reader opened in it.
    FileSystem& files = standardInput ? static_cast<FileSystem&>(*standardInput) : systemFiles();

    std::vector<StationForecast> forecasts;
    forecasts.reserve(options.files.size());
    for (const std::string& file : options.files) {
        const std::string shownFile = printableText(file, Unprintable::hexEscape);
        const auto failed = [&](const std::string& why) {
            return fileFailure(shownFile, ": " + why);
        };
        // A new list for each station, as its size becomes that station's count of warnings.
        std::vector<std::string> warnings;
        auto station = readStationNamed(file, files, warnings);
        if (!station) return failed(station.error());
        // Written once the station is accepted: one refused by the reader gets its failure line
        // alone, while a later failure comes after its warnings.
        writeWarningLines(streams.err, file, warnings);
        const double standardHours = station->header.zone.westHours();
        // Tested before the hours are used to build a zone. The fault lies in the station's file,
        // so 25 hours ends with exitSomeFailed and not as a usage error.
        if (auto zoneAllowed = checkStationZone(standardHours); !zoneAllowed) {
            return failed("cannot be predicted (" +
                          describeSpanError(zoneAllowed.error(), request, "", standardHours) + ")");
        }
        // Found before any station was read; the station's zone only fills in "standard".
        const std::optional<TideZone> zone = zoneNamed(options.timeZone, standardHours);
        if (!zone) return failed("its zone cannot be found");
        // Made for each station, because under "standard" the same dates are other instants for
        // each zone: a day at UTC-08:00 begins at 08:00 UTC.
        auto span = makeTideSpan(request, *zone, now);
        // Still a usage error, although a station has been read by now: the dates asked are what
        // does not fit.
        if (!span) return usage(span.error(), *zone, standardHours);
        auto forecast = forecastTides(*station, *span);
        if (!forecast) {
            return failed("cannot be predicted (" + errorDescription(forecast.error()) + ")");
        }
        // A null pointer means that no published datums were given. The frame must be found before
        // referForecast, which changes the forecast to it; a datum the list lacks stops the
        // station here.
        auto frame = heightFrameOf(forecast->datums, forecast->prediction.unit, *datum, unit,
                                   published ? &*published : nullptr);
        if (!frame)
            return failed("cannot be referred to " + std::string(tideDatumName(*datum)) + " (" +
                          frame.error() + ")");
        referForecast(*forecast, *frame);
        // Station and forecast are moved out, so nothing may use them after this.
        forecasts.push_back({std::move(*station), std::move(*forecast), warnings.size()});
    }
    return forecasts;
}

}  // namespace estuvane
