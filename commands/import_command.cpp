#include "commands/import_command.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/whole_input.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "station/phase_conventions.h"
#include "station/published_constants.h"
#include "station/station_check.h"
#include "station/station_writer.h"

namespace estuvane {

namespace {

constexpr std::array<Constituent, 4> principalConstituents = {Constituent::M2, Constituent::S2,
                                                              Constituent::K1, Constituent::O1};

struct ImportOptions {
    std::string input;
    std::string phaseName = "greenwich";  // a key of phaseNames
    PhaseConvention phase = PhaseConvention::greenwich;
    std::optional<std::string> name;
    std::optional<double> longitudeEastDegrees;
    std::optional<double> utcOffsetHours;
    std::optional<std::string> unitWord;  // a key of unitNames
    std::optional<HeightUnit> unit;
    std::optional<std::string> output;
};

const std::map<std::string, PhaseConvention> phaseNames = {
    {"greenwich", PhaseConvention::greenwich},
    {"local", PhaseConvention::local},
    {"zone", PhaseConvention::zone},
};
const std::map<std::string, HeightUnit> unitNames = {
    {"feet", HeightUnit::feet},
    {"metres", HeightUnit::metres},
    {"meters", HeightUnit::metres},
};

template <class Value>
std::vector<std::string> keysOf(const std::map<std::string, Value>& names) {
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const auto& [key, value] : names) keys.push_back(key);
    return keys;
}

std::string_view unitName(HeightUnit unit) {
    return unit == HeightUnit::feet ? "feet" : "metres";
}

// JSON when the name says so or the text opens with a brace or bracket.
bool looksLikeJson(const std::string& input, std::string_view bytes) {
    if (std::filesystem::path(input).extension() == ".json") return true;
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '[');
}

// The station's name by default: the input's file name without its extension, in upper
// case (what the examples hold), made to fit header item 1 (printable ASCII, no double
// quote, at most stationNameWidth characters).
std::string defaultName(const std::string& input) {
    if (input == "-") return "IMPORTED STATION";
    std::string name = std::filesystem::path(input).stem().string();
    for (char& c : name) {
        c = asciiUpper(c);
        if (c == '_') c = ' ';
        if (!isPrintableAscii(c) || c == '"') c = '?';
    }
    if (name.size() > stationNameWidth) name.resize(stationNameWidth);
    return name;
}

// Writes the bytes to a temporary file beside path, then renames it into place: the file
// appears whole or not at all. Returns the errno of the first failure.
std::expected<void, int> writeAtomically(const std::string& path, std::string_view bytes) {
    auto file = AtomicFile::create(path);
    if (!file) return std::unexpected(file.error());
    file->stream() << bytes;
    return file->commit();
}

class Import {
  public:
    Import(const ImportOptions& options, CommandStreams& streams)
        : options_(options), streams_(streams) {}

    int run() {
        if (!options_.longitudeEastDegrees || !options_.utcOffsetHours) {
            return refuse(0,
                          "--longitude and --utc-offset are required: the station file "
                          "holds the station's longitude and time zone");
        }
        const auto bytes = readWholeInput(options_.input, streams_.in, longestPublishedInput,
                                          "not a table of constants");
        if (!bytes) return refuse(0, bytes.error());
        const bool json = looksLikeJson(options_.input, *bytes);
        placeWord_ = json ? "entry " : "line ";
        const auto published = json ? readCoopsJson(*bytes, options_.phase)
                                    : readConstantsTable(*bytes, options_.phase);
        if (!published) return refuse(published.error().place, published.error().message);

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
        station.name = options_.name ? *options_.name : defaultName(options_.input);
        station.source =
            "IMPORTED FROM " + (options_.input == "-"
                                    ? std::string("STANDARD INPUT")
                                    : std::filesystem::path(options_.input).filename().string());
        station.longitudeEastDegrees = *options_.longitudeEastDegrees;
        station.utcOffsetHours = *options_.utcOffsetHours;
        station.unit = *unit;
        if (!std::isfinite(station.longitudeEastDegrees) ||
            !std::isfinite(station.utcOffsetHours)) {
            return refuse(0, "--longitude and --utc-offset must be finite numbers");
        }
        // The file's conventions: longitude and zone west positive, epochs kappa'.
        const double longitudeWest = -station.longitudeEastDegrees;
        const double zoneWest = -station.utcOffsetHours;
        for (const PublishedConstituent& constituent : published->constituents) {
            station.constituents[static_cast<std::size_t>(constituent.number)] = WrittenConstituent{
                constituent.amplitude,
                convertPhase(constituent.phaseDegrees, options_.phase, PhaseConvention::zone,
                             constituent.number, longitudeWest, zoneWest)};
        }
        for (Constituent principal : principalConstituents) {
            const auto index = static_cast<std::size_t>(principal);
            if (!station.constituents[index]) {
                return refuse(0, formatText("the input has no {}: the reductions need M2, S2, "
                                            "K1 and O1",
                                            ConstituentNames[index]));
            }
        }
        const auto file = writeStationFile(station);
        if (!file) return refuse(file.error().place, file.error().message);

        int status = exitSuccess;
        for (const LeftOut& row : published->leftOut) {
            note(row.place, row.reason);
            status = exitSomeFailed;
        }
        // What the reader will take from the file: the data's own faults (a zero
        // amplitude, a zone far from the longitude) show here.
        auto reader = StationFileReader::fromBytes(*file);
        const StationCheck check = checkStation(reader);
        const std::string shownOutput =
            options_.output ? printableText(*options_.output, Unprintable::hexEscape) : "-";
        for (const StationWarning& warning : check.warnings) {
            streams_.err << "estuvane import: warning: " << shownOutput;
            if (warning.line > 0) streams_.err << ':' << warning.line;
            if (warning.column > 0) streams_.err << ':' << warning.column;
            streams_.err << ": " << warning.text << '\n';
            status = exitSomeFailed;
        }

        if (options_.output) {
            const auto written = writeAtomically(*options_.output, *file);
            if (!written) {
                streams_.err << "estuvane import: " << shownOutput
                             << ": cannot be written: " << std::strerror(written.error())
                             << " (nothing written)\n";
                return exitUsage;
            }
        } else {
            streams_.out << *file;
        }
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

    int refuse(std::size_t place, std::string_view message) {
        streams_.err << "estuvane import: " << where(place) << ": " << message
                     << " (nothing written)\n";
        return exitUsage;
    }

    void note(std::size_t place, std::string_view message) {
        streams_.err << "estuvane import: " << where(place) << ": " << message << '\n';
    }

    const ImportOptions& options_;
    CommandStreams& streams_;
    std::string placeWord_ = "line ";
};

}  // namespace

CommandAction defineImportCommand(CLI::App& command) {
    auto options = std::make_shared<ImportOptions>();
    command
        .add_option("--phase", options->phaseName,
                    "What the input's phases are: greenwich (G referred to UTC, the default), "
                    "local (kappa) or zone (kappa' of the zone, what the file holds)")
        ->check(CLI::IsMember(keysOf(phaseNames), CLI::ignore_case).description(""))
        ->type_name("greenwich|local|zone");
    command.add_option("--name", options->name,
                       "Station name for header item 1 (at most 50 characters; default the "
                       "input's file name)");
    command
        .add_option("--longitude", options->longitudeEastDegrees,
                    "Station longitude in decimal degrees, east positive (required)")
        ->type_name("DEGREES");
    command
        .add_option("--utc-offset", options->utcOffsetHours,
                    "The zone's offset from UTC in hours, -5 for US Eastern Standard Time "
                    "(required)")
        ->type_name("HOURS");
    command
        .add_option("--units", options->unitWord,
                    "Unit of the amplitudes, when the input does not say it")
        ->check(CLI::IsMember(keysOf(unitNames), CLI::ignore_case).description(""))
        ->type_name("feet|metres");
    command
        .add_option("--output", options->output,
                    "Write the station file here (atomically) instead of to standard output")
        ->type_name("FILE");
    command
        .add_option("input", options->input,
                    "A CSV or TSV table with a header row, or CO-OPS JSON (- for standard input)")
        ->required()
        ->type_name("INPUT");
    command.footer(
        "Exit status: 0 written; 1 written, with constituents left out or warnings of\n"
        "estuvane check; 2 refused, nothing written.");
    return [options](CommandStreams& streams) {
        options->phase = phaseNames.at(asciiLowerCase(options->phaseName));
        if (options->unitWord) options->unit = unitNames.at(asciiLowerCase(*options->unitWord));
        return Import(*options, streams).run();
    };
}

}  // namespace estuvane
