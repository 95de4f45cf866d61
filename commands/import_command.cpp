/*
 * Turns a table or JSON list of published tidal constants into a station file, built and checked
 * in memory before it is sent out. The action defined last resolves the phase word and hands the
 * parsed options to a short-lived object that works in one pass: open the output, read and
 * recognise the input, settle unit and header text, convert each phase to the zone's convention,
 * build the bytes, check them, write them. A refusal comes before the first byte is written and
 * ends the run; warnings and left-out constituents let the file through but change the exit
 * status.
 */
#include "commands/import_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/command_output.h"
#include "commands/units_option.h"
#include "commands/whole_input.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "station/phase_conventions.h"
#include "station/published_constants.h"
#include "station/station_check.h"
#include "station/station_writer.h"

namespace estuvane {

namespace {

// Bound on the absolute value, so it serves both hemispheres.
constexpr double maximumLatitudeDegrees = 90.0;

// An input lacking one of these four is refused, since the reductions cannot do without them.
constexpr std::array<Constituent, 4> principalConstituents = {Constituent::M2, Constituent::S2,
                                                              Constituent::K1, Constituent::O1};

// Optional fields keep "not given" apart from zero: longitude 0 and offset 0 are both valid
// stations, so a plain double could not show a forgotten option.
struct ImportOptions {
    std::string input;
    std::optional<std::string> phaseName;  // a key of phaseNames
    // Not filled by the option parser: the action derives it from phaseName once parsing is done.
    std::optional<PhaseConvention> phase;  // none: as the input's headings say, else Greenwich
    std::optional<std::string> name;
    // Goes into the header text only; no phase conversion uses it.
    std::optional<double> latitudeNorthDegrees;
    std::optional<double> longitudeEastDegrees;
    std::optional<double> utcOffsetHours;
    std::optional<HeightUnit> unit;
    std::optional<std::string> output;
};

// One row ties the word typed to its convention. The option's list of accepted words and the
// lookup both read this table, so a row added here reaches both.
struct PhaseName {
    std::string_view name;
    PhaseConvention phase;
};

// In the order --phase lists them.
constexpr std::array<PhaseName, 3> phaseNames{{
    {"greenwich", PhaseConvention::greenwich},
    {"local", PhaseConvention::local},
    {"zone", PhaseConvention::zone},
}};

std::vector<std::string> phaseNameList() {
    std::vector<std::string> names;
    names.reserve(phaseNames.size());
    for (const PhaseName& row : phaseNames) names.emplace_back(row.name);
    return names;
}

// name: one of phaseNames, in any letter case (the option's check has passed).
PhaseConvention phaseNamed(std::string_view name) {
    // The option accepts any letter case while the table is in lower case, so "Zone" has to become
    // "zone" before the comparison.
    const std::string lower = asciiLowerCase(name);
    const auto* row = std::ranges::find(phaseNames, lower, &PhaseName::name);
    return row == phaseNames.end() ? PhaseConvention::greenwich : row->phase;
}

// The words are the ones --units takes, so a message that quotes them can be typed back as an
// option.
std::string_view unitName(HeightUnit unit) {
    return unit == HeightUnit::feet ? "feet" : "metres";
}

// JSON when the name says so or the text opens with a brace or bracket, after a UTF-8
// byte-order mark if it has one (whatever the name, and from standard input).
bool looksLikeJson(const std::string& input, std::string_view bytes) {
    // The comparison is exact, so "a.JSON" falls through to the test of the content, while a
    // ".json" name decides without looking at the bytes.
    if (std::filesystem::path(input).extension() == ".json") return true;
    // Shortens this function's own view only; the caller's bytes keep the mark and go to the
    // parser with it.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Empty or blank input finds no character and counts as a table, so the table reader is the
    // one to judge it.
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '[');
}

// A name made to fit header item 1, in upper case (what the examples hold): printable
// ASCII, no double quote, at most stationNameWidth characters.
std::string fittedName(std::string name) {
    for (char& c : name) {
        c = asciiUpper(c);
        if (c == '_') c = ' ';
        if (!isPrintableAscii(c) || c == '"') c = '?';
    }
    if (name.size() > stationNameWidth) name.resize(stationNameWidth);
    return name;
}

// The station's name by default: the one the input gives, else the input's file name
// without its extension.
std::string defaultName(const std::string& input, const std::optional<std::string>& given) {
    // Standard input has no file name to fall back on, hence the fixed text; otherwise
    // "data/port_a.csv" gives "PORT A".
    if (given) return fittedName(*given);
    if (input == "-") return "IMPORTED STATION";
    return fittedName(std::filesystem::path(input).stem().string());
}

// Header item 2 as the examples hold it: "LAT 47.6033 N".
std::string latitudeItem(double northDegrees) {
    // The letter carries the sign, so the number is printed without it: -33.86 gives "LAT 33.8600
    // S". The equator counts as north.
    return formatText("LAT {} {}", fixedText(std::fabs(northDegrees), 4),
                      northDegrees < 0.0 ? 'S' : 'N');
}

/*
 * A sign slipped in --longitude or --utc-offset puts the zone's meridian (15 degrees an
 * hour) far from the station: Sitka, 135.34 degrees west in UTC-9, typed as
 * --longitude 135.34 stands 270 degrees east of its zone's meridian (90 across the date
 * line). Said in plain words, with the sign that brings the two within the check's
 * two hours; empty when they are within it already.
 */
std::string hemisphereNote(double longitudeEastDegrees, double utcOffsetHours) {
    constexpr double limitHours = 2.0;
    constexpr double degreesPerHour = 15.0;
    constexpr double hoursPerDay = 24.0;
    auto hoursApart = [](double eastDegrees, double offsetHours) {
        // The remainder brings the difference into -12 to 12 hours, so a station just across the
        // date line from its zone's meridian is not taken for a day away: 179.5 east in UTC-12
        // differs by -23.97 h, which becomes 0.03 h.
        return std::fabs(std::remainder(offsetHours - eastDegrees / degreesPerHour, hoursPerDay));
    };
    auto side = [](double east) { return east < 0.0 ? "west" : "east"; };
    // A negative number brings its own minus sign, so only zero and positive offsets need the
    // plus: "UTC-9", "UTC+0".
    auto zone = [](double offset) {
        return formatText("UTC{}{}", offset < 0.0 ? "" : "+", shortestText(offset));
    };
    // For the Sitka slip, -9 - 135.34/15 is -18.02, which wraps to 5.98 h and is over the limit.
    const double apart = hoursApart(longitudeEastDegrees, utcOffsetHours);
    if (!(apart > limitHours)) return {};
    const double meridian = utcOffsetHours * degreesPerHour;
    std::string note = formatText(
        "--longitude {} is read as {} degrees {} of Greenwich (east positive), {} h from the "
        "meridian of {} ({} degrees {})",
        shortestText(longitudeEastDegrees), shortestText(std::fabs(longitudeEastDegrees)),
        side(longitudeEastDegrees), fixedText(apart, 2), zone(utcOffsetHours),
        shortestText(std::fabs(meridian)), side(meridian));
    std::string hints;
    // A sign is suggested only if flipping it would bring the pair within the limit. Zero is
    // skipped because flipping changes nothing.
    if (longitudeEastDegrees != 0.0 &&
        hoursApart(-longitudeEastDegrees, utcOffsetHours) <= limitHours) {
        hints = formatText("for {} degrees {} give --longitude {}",
                           shortestText(std::fabs(longitudeEastDegrees)),
                           side(-longitudeEastDegrees), shortestText(-longitudeEastDegrees));
    }
    // Tested independently of the longitude, so both hints can appear, joined by "; ". In the
    // Sitka case -135.34 with UTC-9 and 135.34 with UTC+9 each fit to 0.02 h, and the user has to
    // choose.
    if (utcOffsetHours != 0.0 && hoursApart(longitudeEastDegrees, -utcOffsetHours) <= limitHours) {
        hints += formatText("{}for {} give --utc-offset {}", hints.empty() ? "" : "; ",
                            zone(-utcOffsetHours), shortestText(-utcOffsetHours));
    }
    return hints.empty() ? note : note + ": " + hints;
}

// One import, used for a single call of run. It holds references, so the options and streams must
// outlive it.
class Import {
  public:
    Import(const ImportOptions& options, CommandStreams& streams)
        : options_(options), streams_(streams) {}

    // The order matters: each refusal stands before the write to the output, which is what makes
    // the "(nothing written)" of its message true.
    int run() {
        if (!options_.longitudeEastDegrees || !options_.utcOffsetHours) {
            return refuse(0,
                          "--longitude and --utc-offset are required: the station file "
                          "holds the station's longitude and time zone");
        }
        // Opened before the input is read, so an output that cannot be opened ends the command
        // first. Its error is already an exit status and is returned as it is.
        auto output = CommandOutput::open("import", options_.output, streams_);
        if (!output) return output.error();
        const auto bytes = readWholeInput(options_.input, streams_.in, longestPublishedInput,
                                          "not a table of constants");
        if (!bytes) return refuse(0, bytes.error());
        const bool json = looksLikeJson(options_.input, *bytes);
        // Set before the parser's result is looked at, because a parse error's place is an entry
        // number in JSON and a line number in a table.
        placeWord_ = json ? "entry " : "line ";
        const auto published = json ? readCoopsJson(*bytes, options_.phase)
                                    : readConstantsTable(*bytes, options_.phase);
        if (!published) return refuse(published.error().place, published.error().message);

        // The input's own unit and --units may both be given if they agree. A conflict is refused
        // rather than converted, since either could be the mistaken one and the heights would be
        // wrong by a factor of about 3.28.
        std::optional<HeightUnit> unit = published->unit;
        if (options_.unit && unit && *options_.unit != *unit) {
            return refuse(0, formatText("the input gives its amplitudes in {}, but --units "
                                        "says {}",
                                        unitName(*unit), unitName(*options_.unit)));
        }
        if (options_.unit) unit = options_.unit;
        if (!unit) {
            return refuse(0,
                          "the input does not say its unit: give --units feet or --units "
                          "metres");
        }

        StationToWrite station;
        // A name given with --name is passed on as typed; fitting applies to the default alone.
        station.name =
            options_.name ? *options_.name : defaultName(options_.input, published->stationName);
        station.source =
            "IMPORTED FROM " + (options_.input == "-"
                                    ? std::string("STANDARD INPUT")
                                    : std::filesystem::path(options_.input).filename().string());
        if (options_.latitudeNorthDegrees) {
            const double latitude = *options_.latitudeNorthDegrees;
            // Written as a negated "within" so that NaN, which fails every comparison, is refused
            // too.
            if (!(std::fabs(latitude) <= maximumLatitudeDegrees)) {
                return refuse(0, formatText("--latitude {} is not between -90 and 90 (north "
                                            "positive)",
                                            latitude));
            }
            // Replaces the "IMPORTED FROM" text set above: the header item holds one or the other.
            station.source = latitudeItem(latitude);
        }
        station.longitude = Longitude::fromEastDegrees(*options_.longitudeEastDegrees);
        station.zone = ZoneOffset::fromEastHours(*options_.utcOffsetHours);
        station.unit = *unit;
        if (!std::isfinite(*options_.longitudeEastDegrees) ||
            !std::isfinite(*options_.utcOffsetHours)) {
            return refuse(0, "--longitude and --utc-offset must be finite numbers");
        }
        // The file's epochs are kappa'.
        for (const PublishedConstituent& constituent : published->constituents) {
            // The slot is the constituent's number, and slots not filled stay empty, which the
            // next loop tests. Longitude and zone must be set by now, as the conversion takes
            // both.
            station.constituents[static_cast<std::size_t>(constituent.number)] = WrittenConstituent{
                constituent.amplitude,
                convertPhase(constituent.phaseDegrees, published->phase, PhaseConvention::zone,
                             constituent.number, station.longitude, station.zone)};
        }
        for (Constituent principal : principalConstituents) {
            const auto index = static_cast<std::size_t>(principal);
            if (!station.constituents[index]) {
                return refuse(0, formatText("the input has no {}: the reductions need M2, S2, "
                                            "K1 and O1",
                                            ConstituentNames[index]));
            }
        }
        // The complete file as bytes in memory: the check below and the output get the same text.
        const auto file = writeStationFile(station);
        if (!file) return refuse(file.error().place, file.error().message);

        // Starts from what was left out; warnings can raise it later, and nothing lowers it again.
        int status = published->leftOut.empty() ? exitSuccess : exitSomeFailed;
        // As many as the check lists of its warnings; the rest only counted.
        const std::size_t listed = std::min(published->leftOut.size(), checkListLimit);
        for (std::size_t row = 0; row < listed; ++row) {
            note(published->leftOut[row].place, published->leftOut[row].reason);
        }
        if (published->leftOut.size() > listed) {
            note(0, formatText("and {} more left out", published->leftOut.size() - listed));
        }
        // A suspected sign slip is a warning, not a refusal, so the file is still written.
        if (const std::string slip =
                hemisphereNote(station.longitude.eastDegrees(), station.zone.eastHours());
            !slip.empty()) {
            streams_.err << "estuvane import: warning: " << slip << '\n';
            status = exitSomeFailed;
        }
        // What the reader will take from the file: the data's own faults (a zero
        // amplitude, a zone far from the longitude) show here.
        auto reader = StationFileReader::fromBytes(*file);
        const StationCheck check = checkStation(reader);
        // Warnings point into the station file, not the input, so they carry the output's name, as
        // in "sitka.txt:12:5: ...".
        const std::string shownOutput =
            options_.output ? printableText(*options_.output, Unprintable::hexEscape)
                            : "<standard output>";
        for (const StationWarning& warning : check.warnings) {
            streams_.err << "estuvane import: warning: " << shownOutput;
            if (warning.line > 0) streams_.err << ':' << warning.line;
            if (warning.column > 0) streams_.err << ':' << warning.column;
            streams_.err << ": " << warning.text << '\n';
            status = exitSomeFailed;
        }
        if (check.warningsNotListed > 0) {
            streams_.err << "estuvane import: warning: " << shownOutput << ": and "
                         << check.warningsNotListed << " more\n";
        }

        // Told as written only once it is.
        output->stream() << *file;
        // A failed finish overrides the status gathered so far and skips the summary line.
        if (const int written = output->finish(); written != exitSuccess) return written;
        streams_.err << "estuvane import: " << published->constituents.size()
                     << " constituents written"
                     << (published->leftOut.empty()
                             ? std::string()
                             : formatText(", {} left out", published->leftOut.size()))
                     << '\n';
        return status;
    }

  private:
    std::string where(std::size_t place) const {
        std::string text = printableText(options_.input, Unprintable::hexEscape);
        if (place > 0) text += formatText(" {}{}", placeWord_, place);
        return text;
    }

    // Returns the exit status so that a caller can report and leave in one statement.
    int refuse(std::size_t place, std::string_view message) {
        streams_.err << "estuvane import: " << where(place) << ": " << message
                     << " (nothing written)\n";
        return exitUsage;
    }

    // Reports without ending the run; the caller adjusts the status itself.
    void note(std::size_t place, std::string_view message) {
        streams_.err << "estuvane import: " << where(place) << ": " << message << '\n';
    }

    const ImportOptions& options_;
    CommandStreams& streams_;
    std::string placeWord_ = "line ";
};

}  // namespace

CommandAction defineImportCommand(CommandOptions& command) {
    // Parsing fills these fields after this function has returned, so they live on the heap,
    // shared with the action that reads them.
    auto options = std::make_shared<ImportOptions>();
    command
        .option("--phase", options->phaseName,
                "What the input's phases are: greenwich (G referred to UTC), local (kappa) "
                "or zone (kappa' of the zone, what the file holds); default as the phase "
                "heading names it (GMT, UTC, Greenwich; local, LST), else greenwich")
        .oneOf(phaseNameList(), LetterCase::any, ListInHelp::no)
        .typeName("greenwich|local|zone");
    command.option("--name", options->name,
                   "Station name for header item 1 (at most 50 characters; default the "
                   "JSON's station name, else the input's file name)");
    command
        .option("--latitude", options->latitudeNorthDegrees,
                "Station latitude in decimal degrees, north positive, for header item 2")
        .typeName("DEGREES");
    command
        .option("--longitude", options->longitudeEastDegrees,
                "Station longitude in decimal degrees, east positive (required)")
        .typeName("DEGREES");
    command
        .option("--utc-offset", options->utcOffsetHours,
                "The zone's offset from UTC in hours, -5 for US Eastern Standard Time "
                "(required)")
        .typeName("HOURS");
    addUnitsOption(command, options->unit,
                   "Unit of the amplitudes, when the input does not say it");
    command
        .option("--output", options->output,
                "Write the station file here (atomically) instead of to standard output")
        .typeName("FILE");
    command
        .option("input", options->input,
                "A CSV or TSV table with a header row, or CO-OPS JSON (- for standard input)")
        .required()
        .typeName("INPUT");
    command.footer(
        "Exit status: 0 written; 1 written, with constituents left out or warnings of\n"
        "estuvane check; 2 refused, nothing written.");
    return [options](CommandStreams& streams) {
        // Done here and not at definition time, when no option has been parsed yet.
        if (options->phaseName) options->phase = phaseNamed(*options->phaseName);
        return Import(*options, streams).run();
    };
}

}  // namespace estuvane
