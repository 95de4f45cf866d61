/*
 * Shows what the station file reader takes from each file, for a person to compare with the file
 * itself. The action goes through the names in order, gets a StationCheck from standard input or a
 * named file, and passes it to writeCheckReport. A file that cannot be read gets a line on
 * standard error instead of a report, and the loop goes on to the next. The exit status is the
 * worst outcome met.
 */
#include "commands/check_command.h"
#include "platform/files.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/constituents.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/standard_input.h"
#include "commands/station_refusal.h"
#include "report/height_unit_text.h"
#include "station/foreign_table.h"

namespace estuvane {

namespace {

std::string placeText(std::string_view fileName, std::size_t line, std::size_t column) {
    std::string place = printableText(fileName, Unprintable::hexEscape);
    if (line > 0) place += joinText(":", line);
    if (column > 0) place += joinText(":", column);
    return place;
}

// Standard input, for the file named "-": read as it comes, with the bounds of a named
// file, after a look at its front for a table that is no station file.
std::expected<StationCheck, ErrorNumber> checkStandardInput(std::istream& in) {
    // Standard input cannot be rewound, so the bytes read for the probe are handed on to
    // streamInput; without them the reader would miss the start of the file. The move comes after
    // the probe has used them.
    std::string front = readFront(in, foreignTableProbeBytes);
    if (const auto foreign = foreignTableOf(front)) return std::unexpected(*foreign);
    StationFileReader file(streamInput(in, std::move(front)));
    return checkStation(file);
}

// A table for import is refused whole: the reader would make a warning of every line.
std::expected<StationCheck, ErrorNumber> checkNamedFile(const std::string& name) {
    if (const auto foreign = foreignTableAt(name, systemFiles())) {
        return std::unexpected(*foreign);
    }
    return checkStationFile(name, systemFiles());
}

}  // namespace

// Texts from the file are shown in quotes beside the values made from them, so that blanks and
// misplaced characters can be seen.
void writeCheckReport(std::ostream& out, std::string_view fileName, const StationCheck& check) {
    out << printableText(fileName, Unprintable::hexEscape) << '\n';
    out << "  header item 1 (line " << check.headerLine1Start.line
        << "): " << quotedText(check.headerLine1) << '\n';
    out << "  header item 3 (line " << check.headerLine3Start.line
        << "): " << quotedText(check.headerLine3) << '\n';
    const LongitudeAsRead& longitude = check.longitude;
    // longitude.read is empty when the three texts make no longitude; the report then says so
    // instead of dereferencing it.
    out << "  longitude: degrees " << quotedText(longitude.degreesText) << ", minutes "
        << quotedText(longitude.minutesText) << ", hemisphere "
        << quotedText(longitude.hemisphereText) << (longitude.east ? " (east)" : " (west)") << " = "
        << (longitude.read ? shortestText(longitude.read->westDegrees())
                           : std::string("no value (error 6)"))
        << " degrees, west positive\n";
    out << "  time zone (line " << check.unitsLine
        << ", characters 20 to 25): " << quotedText(check.timeZoneText) << " = "
        << shortestText(check.zone.westHours()) << " hours, west positive\n";
    out << "  units word: " << quotedText(check.unitsWord) << " = heights in "
        << heightUnitLabel(check.unit) << '\n';
    out << "  constituents stored: " << check.constituents.size() << '\n';
    if (!check.constituents.empty()) {
        out << "    name             H            k   line\n";
        // The constituent's number indexes ConstituentNames directly, with no 1 taken off.
        for (const StoredConstituent& stored : check.constituents) {
            out << "    "
                << leftAligned(
                       std::string(ConstituentNames[static_cast<std::size_t>(stored.number)]), 5)
                << rightAligned(shortestText(stored.amplitude), 12)
                << rightAligned(shortestText(stored.epochDegrees), 13)
                << rightAligned(joinText(stored.line), 7) << '\n';
        }
    }
    // The check lists only some of the lines and counts the others, so the total is the sum of
    // both: 20 listed and 5 not listed print as 25, then the 20, then \"and 5 more\".
    const std::size_t unstored = check.unstoredLines.size() + check.unstoredLinesNotListed;
    out << "  lines that stored nothing: " << unstored << '\n';
    for (const UnstoredLine& line : check.unstoredLines) {
        out << "    line " << line.line << ": " << line.reason << '\n';
    }
    if (check.unstoredLinesNotListed > 0) {
        out << "    and " << check.unstoredLinesNotListed << " more\n";
    }
    // The same sum for the warnings.
    const std::size_t warnings = check.warnings.size() + check.warningsNotListed;
    out << "  warnings: " << warnings << '\n';
    for (const StationWarning& warning : check.warnings) {
        out << "    " << placeText(fileName, warning.line, warning.column) << ": " << warning.text
            << '\n';
    }
    if (check.warningsNotListed > 0) out << "    and " << check.warningsNotListed << " more\n";
}

// The list of names is shared with the returned action, which needs it after this function has
// returned.
CommandAction defineCheckCommand(CommandOptions& command) {
    auto files = std::make_shared<std::vector<std::string>>();
    command.option("files", *files, "Station files to check (- for standard input)")
        .required()
        .typeName("FILE");
    command.footer(
        "Prints, for each file, what the reader takes from it (header items 1 and 3, the\n"
        "longitude, the time zone, the unit and every constituent stored, with its line)\n"
        "and every line that stored nothing, then warnings as FILE:LINE:COLUMN: TEXT.\n"
        "Exit status: 0 every file clean, 1 warnings, 2 a file that cannot be read.");
    return [files](CommandStreams& streams) {
        int status = exitSuccess;
        bool first = true;
        for (const std::string& name : *files) {
            std::expected<StationCheck, ErrorNumber> check =
                name == "-" ? checkStandardInput(streams.in) : checkNamedFile(name);
            if (!check) {
                streams.err << "estuvane check: " << printableText(name, Unprintable::hexEscape)
                            << ": " << unreadableStationWords(check.error(), name) << "\n";
                // An unreadable file sets the highest status, and the loop goes on so that the
                // remaining files are still reported.
                status = exitUsage;
                continue;
            }
            // The reading began but broke off part way, so the report of what was taken until then
            // is withheld.
            if (check->readError != 0) {
                streams.err << "estuvane check: " << printableText(name, Unprintable::hexEscape)
                            << ": cannot be read (" << std::strerror(check->readError) << ")\n";
                status = exitUsage;
                continue;
            }
            // The blank line goes before each report but the first one printed, so a file that was
            // skipped leaves no gap.
            if (!first) streams.out << '\n';
            first = false;
            writeCheckReport(streams.out, name, *check);
            // Warnings raise the status only from success, so they never lower the 2 left by an
            // earlier unreadable file.
            if (!check->clean() && status == exitSuccess) status = exitSomeFailed;
        }
        return status;
    };
}

}  // namespace estuvane
