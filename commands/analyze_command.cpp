/*
 * Turns a gauge record into harmonic constants and renders them in one of four forms.
 * defineAnalyzeCommand binds the command line to a shared AnalyzeOptions, and the action it
 * returns hands that to an Analyze, whose run() does the work. Control goes one way: options are
 * checked, the input is read and parsed, the heights are analysed, the result is rendered into a
 * string, and only then is it written. Whatever fails before the writing ends in refuse(), which
 * reports it and gives exitUsage; a failure of the writing itself, or a warning about a station
 * file, gives exitSomeFailed.
 */
#include "commands/analyze_command.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "commands/units_option.h"
#include "commands/whole_input.h"
#include "platform/atomic_file.h"
#include "predict/harmonic_analysis.h"
#include "report/station_csv.h"
#include "station/gauge_series.h"
#include "station/phase_conventions.h"
#include "station/station_check.h"
#include "station/station_writer.h"

namespace estuvane {

namespace {

// The values as the command line gives them. An empty optional means that the option was not
// given; the other initialisers are the defaults that the help text names.
struct AnalyzeOptions {
    std::string series;
    std::optional<HeightUnit> unit;
    std::optional<std::string> timeZone;
    std::optional<double> latitudeDegrees;
    std::string constituents = "auto";
    double rayleigh = 1.0;
    // Kept as raw text until run() parses them with inferenceOf, so that a bad one can be quoted
    // back whole in the refusal.
    std::vector<std::string> inferences;
    std::string format = "text";
    std::optional<std::string> name;
    std::optional<double> longitudeEastDegrees;
    std::optional<double> utcOffsetHours;
    std::optional<std::string> output;
};

// The words --format accepts. run() tests for station, csv and json and renders anything else as
// the text table, so a word added here needs a branch there too.
constexpr std::array<std::string_view, 4> formats = {"text", "csv", "json", "station"};
// The constituents without which stationFile refuses to make a station file, whether they were
// resolved or inferred.
constexpr std::array<std::string_view, 4> principal = {"M2", "S2", "K1", "O1"};

// Gives the index in constituentTable, counted from 0. Only the given name is upper-cased, so
// \"m2\" finds \"M2\", while a table name with a lower-case letter could never match.
std::optional<std::size_t> placeOfName(std::string_view name) {
    const std::string upper = asciiUpperCase(name);
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (constituentTable[j].name == upper) return j;
    }
    return std::nullopt;
}

// Takes a number only when it is the whole text: \"12x\" stops short of the end and \"\" has no
// digits, so both give nothing. from_chars takes no leading plus sign or blank.
std::optional<double> numberOf(std::string_view text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars also reads \"inf\" and \"nan\" as values, hence the test for a finite one.
    if (ec != std::errc{} || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "utc" or an offset east of UTC: -10, +05:30, -0330.
std::optional<double> zoneOffsetHours(std::string_view text) {
    // \"utc\" is taken in any case, \"Z\" only as a capital.
    if (asciiLowerCase(text) == "utc" || text == "Z") return 0.0;
    // The sign is compulsory, so a bare \"10\" is refused instead of being taken for east.
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    // The sign is held apart and applied to the sum at the end, so that it covers the minutes too:
    // -03:30 gives -(3 + 30/60) = -3.5, where adding the minutes to -3 would give -2.5.
    const double sign = text[0] == '-' ? -1.0 : 1.0;
    std::string_view rest = text.substr(1);
    std::string_view minutes;
    // A colon parts hours from minutes. Without one, exactly four characters are split in the
    // middle, so \"-0330\" becomes 03 and 30, while \"-10\" stays whole as hours.
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        minutes = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    } else if (rest.size() == 4) {
        minutes = rest.substr(2);
        rest = rest.substr(0, 2);
    }
    const auto hours = numberOf(rest);
    const auto extra = minutes.empty() ? std::optional<double>(0.0) : numberOf(minutes);
    // The tests for a missing number come first, since the comparisons dereference both. The sign
    // is already off, so a negative value here means a second one: \"+-5\" arrives as -5 and is
    // refused.
    if (!hours || !extra || *hours > 14.0 || *extra >= 60.0 || *hours < 0 || *extra < 0) {
        return std::nullopt;
    }
    return sign * (*hours + *extra / 60.0);
}

// NAME:REF:RATIO:PHASE_DEG.
std::expected<ConstituentInference, std::string> inferenceOf(std::string_view text) {
    std::array<std::string_view, 4> parts{};
    std::size_t count = 0;
    std::size_t from = 0;
    // One part a turn, at most four.
    while (count < parts.size()) {
        // Each turn takes the text up to the next colon, or the rest when there is none.
        // \"K2:S2:0.27:0\" fills four parts and leaves at the break; \"K2:S2\" leaves with count
        // at 2 and is refused below with the expected form.
        const std::size_t colon = text.find(':', from);
        parts[count++] = text.substr(from, colon == std::string_view::npos ? colon : colon - from);
        if (colon == std::string_view::npos) break;
        from = colon + 1;
        // Reached only when a colon follows the fourth part, so a trailing colon is refused even
        // with nothing after it.
        if (count == parts.size()) return std::unexpected(std::string("more than four parts"));
    }
    if (count != parts.size()) return std::unexpected(std::string("NAME:REF:RATIO:PHASE_DEG"));
    const auto constituent = placeOfName(parts[0]);
    const auto reference = placeOfName(parts[1]);
    const auto ratio = numberOf(parts[2]);
    const auto phase = numberOf(parts[3]);
    if (!constituent || !reference) return std::unexpected(std::string("an unknown constituent"));
    // The places are compared, not the texts, so \"k2:K2\" is caught as well.
    if (*constituent == *reference)
        return std::unexpected(std::string("a constituent from itself"));
    // A ratio of 0 is allowed, and the phase may be any finite number, negative ones included.
    if (!ratio || *ratio < 0.0 || !phase) {
        return std::unexpected(std::string("the ratio (>= 0) and the phase must be numbers"));
    }
    return ConstituentInference{*constituent, *reference, *ratio, *phase};
}

// Makes a station name from the input's path without its directory and extension:
// \"data/san_juan-2.csv\" gives \"SAN JUAN 2\". Standard input has no file name and gets a fixed
// one.
std::string defaultName(const std::string& input) {
    if (input == "-") return "ANALYSED STATION";
    std::string name = std::filesystem::path(input).stem().string();
    for (char& c : name) {
        c = asciiUpper(c);
        if (c == '_' || c == '-') c = ' ';
        // Works byte by byte, so a letter that takes two bytes in UTF-8 becomes two question
        // marks.
        if (!isPrintableAscii(c) || c == '"') c = '?';
    }
    // The cut comes after the replacement, when only single-byte characters are left, so it cannot
    // split one.
    if (name.size() > stationNameWidth) name.resize(stationNameWidth);
    return name;
}

// Amplitudes to 0.1 mm or 0.0001 ft in the text table, more in csv and json.
constexpr int amplitudeDecimals = 4;

// Writes two summary lines and then a row for each constituent. The heading is a literal, so a
// change to a column's width below has to be made in it as well.
void writeText(std::ostream& out, const HarmonicAnalysis& analysis, const GaugeSeries& series) {
    const std::string_view unit = heightUnitSymbol(series.unit);
    out << "heights " << analysis.sampleCount << " (" << series.missingCount << " missing), every "
        << shortestText(series.stepMinutes) << " minutes over "
        << fixedText(analysis.spanHours / 24.0, 2) << " days\n";
    // explainedVariance is a fraction: 0.987 prints as 98.70 % here, while writeJson gives the
    // fraction itself.
    out << "mean " << fixedText(analysis.mean, 4) << ' ' << unit << ", residual standard deviation "
        << fixedText(analysis.residualStandardDeviation, 4) << ' ' << unit << ", tide "
        << fixedText(100.0 * analysis.explainedVariance, 2) << " % of the variance\n\n";
    out << "NAME   SPEED DEG/H  AMPLITUDE   +-95%   PHASE G  +-95%       SNR\n";
    // A ratio of 1e6 or more prints as \">1e6\", which keeps a huge or infinite one within its ten
    // characters.
    for (const AnalysedConstituent& c : analysis.constituents) {
        out << leftAligned(std::string(constituentTable[c.place].name), 5)
            << rightAligned(fixedText(constituentTable[c.place].speedDegreesPerHour, 7), 14)
            << rightAligned(fixedText(c.amplitude, amplitudeDecimals), 11)
            << rightAligned(fixedText(c.amplitudeCi95, amplitudeDecimals), 8)
            << rightAligned(fixedText(c.greenwichPhaseDegrees, 2), 10)
            << rightAligned(fixedText(c.phaseCi95Degrees, 2), 7)
            << rightAligned(c.snr >= 1e6 ? std::string(">1e6") : fixedText(c.snr, 1), 10)
            << (c.inferred ? "  inferred" : "") << '\n';
    }
}

// The unit is repeated in each row, so a row can be read without its neighbours. Unlike the text
// and JSON forms, this one does not mark which constituents were inferred.
void writeCsv(std::ostream& out, const HarmonicAnalysis& analysis, HeightUnit unit) {
    out << "constituent,speed_deg_h,amplitude,amplitude_ci95,phase_deg,phase_ci95_deg,snr,unit"
        << csvRowEnd;
    // The ratio is capped at 1e12, so an infinite one still comes out as a plain number in its
    // column.
    for (const AnalysedConstituent& c : analysis.constituents) {
        out << constituentTable[c.place].name << ','
            << shortestText(constituentTable[c.place].speedDegreesPerHour) << ','
            << fixedText(c.amplitude, 6) << ',' << fixedText(c.amplitudeCi95, 6) << ','
            << fixedText(c.greenwichPhaseDegrees, 4) << ',' << fixedText(c.phaseCi95Degrees, 4)
            << ',' << fixedText(std::min(c.snr, 1e12), 2) << ',' << heightUnitSymbol(unit)
            << csvRowEnd;
    }
}

void writeJson(std::ostream& out, const HarmonicAnalysis& analysis, const GaugeSeries& series) {
    // ordered_json keeps the keys in the order they are set here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json json;
    json["unit"] = heightUnitSymbol(series.unit);
    json["mean"] = analysis.mean;
    json["residual_standard_deviation"] = analysis.residualStandardDeviation;
    json["explained_variance"] = analysis.explainedVariance;
    json["samples"] = analysis.sampleCount;
    json["missing"] = series.missingCount;
    json["step_minutes"] = series.stepMinutes;
    json["span_hours"] = analysis.spanHours;
    // Set as an array before the loop, so that an analysis with no constituents gives [] and not a
    // missing key.
    json["constituents"] = nlohmann::ordered_json::array();
    // JSON has no infinity and the library would write null for one, so the ratio is capped at
    // 1e12 as in the CSV.
    for (const AnalysedConstituent& c : analysis.constituents) {
        json["constituents"].push_back(nlohmann::ordered_json{
            {"constituent", constituentTable[c.place].name},
            {"speed_deg_h", constituentTable[c.place].speedDegreesPerHour},
            {"amplitude", c.amplitude},
            {"amplitude_ci95", c.amplitudeCi95},
            {"phase_deg", c.greenwichPhaseDegrees},
            {"phase_ci95_deg", c.phaseCi95Degrees},
            {"snr", std::min(c.snr, 1e12)},
            {"unit", heightUnitSymbol(series.unit)},
            {"inferred", c.inferred},
        });
    }
    out << json.dump(2) << '\n';
}

// One run of the command. It keeps references to the options and the streams, so both must outlive
// it; the action builds it as a temporary and calls run() on it at once.
class Analyze {
  public:
    Analyze(const AnalyzeOptions& options, CommandStreams& streams)
        : options_(options), streams_(streams) {}

    // The options are checked before the input is read, so a bad one is refused without consuming
    // standard input. No call of refuse() may come after the writing has begun, because its
    // message says that nothing was written.
    int run() {
        SeriesOptions seriesOptions;
        seriesOptions.unit = options_.unit;
        if (options_.timeZone) {
            seriesOptions.utcOffsetHours = zoneOffsetHours(*options_.timeZone);
            if (!seriesOptions.utcOffsetHours) {
                return refuse(
                    formatText("--time-zone {}: utc or an offset east of UTC, as "
                               "-10:00",
                               quotedText(*options_.timeZone)));
            }
        }
        // Written as a negated <= so that NaN is refused too; a test for > 90 would let it
        // through. The latitude is only checked and goes no further.
        if (options_.latitudeDegrees && !(std::fabs(*options_.latitudeDegrees) <= 90.0)) {
            return refuse("--latitude must lie in -90..90");
        }
        AnalysisOptions analysisOptions;
        analysisOptions.rayleigh = options_.rayleigh;
        // \"auto\", in any case, leaves analysisOptions.constituents unset; a list replaces the
        // automatic choice.
        if (asciiLowerCase(options_.constituents) != "auto") {
            std::vector<std::size_t> places;
            // getline splits at the commas. \"M2,,S2\" yields an empty name between them, which is
            // looked up like the others, while a comma at the very end yields no further name.
            std::stringstream names(options_.constituents);
            std::string name;
            // One name a turn, at most the option's length.
            while (std::getline(names, name, ',')) {
                const auto place = placeOfName(name);
                if (!place) {
                    return refuse(
                        formatText("--constituents: {} is none of the 37", quotedText(name)));
                }
                places.push_back(*place);
            }
            analysisOptions.constituents = places;
        }
        for (const std::string& text : options_.inferences) {
            const auto inference = inferenceOf(text);
            if (!inference) {
                return refuse(formatText("--infer {}: {}", quotedText(text), inference.error()));
            }
            analysisOptions.inferences.push_back(*inference);
        }
        const bool station = options_.format == "station";
        // The call of stationFile below dereferences both optionals and relies on this test.
        if (station && (!options_.longitudeEastDegrees || !options_.utcOffsetHours)) {
            return refuse(
                "--format station needs --longitude and --utc-offset: the station "
                "file holds the station's longitude and time zone");
        }

        const auto bytes = readWholeInput(options_.series, streams_.in, longestSeriesInput, "");
        if (!bytes) return refuse(bytes.error());
        const auto series = readGaugeSeries(*bytes, seriesOptions);
        if (!series) {
            // A place of 0 means that the error belongs to no single line, so the message then
            // stands without a line number.
            return refuse(series.error().place > 0 ? formatText("line {}: {}", series.error().place,
                                                                series.error().message)
                                                   : series.error().message);
        }
        const auto analysis = analyseHeights(series->times, series->heights, analysisOptions);
        if (!analysis) {
            return refuse(
                formatText("{} (error {})", analysis.error().message, analysis.error().number));
        }

        // The output is built in memory first: stationFile can still refuse at this point, and
        // warnings() needs the finished text before it goes out.
        std::ostringstream text;
        if (station) {
            const auto file = stationFile(*analysis, *series, *options_.longitudeEastDegrees,
                                          *options_.utcOffsetHours);
            if (!file) return refuse(file.error());
            text << *file;
        } else if (options_.format == "csv") {
            writeCsv(text, *analysis, series->unit);
        } else if (options_.format == "json") {
            writeJson(text, *analysis, *series);
        } else {
            writeText(text, *analysis, *series);
        }
        int status = exitSuccess;
        // Warnings change only the status; the station file is written all the same.
        if (station) status = warnings(text.str());
        if (options_.output) {
            // A failed commit is folded into the same expected as a failed create, so one branch
            // below reports both, each by its errno. Without the commit the text would not be
            // known to have reached the file.
            auto file = AtomicFile::create(*options_.output);
            if (file) {
                file->stream() << text.str();
                if (auto committed = file->commit(); !committed)
                    file = std::unexpected(committed.error());
            }
            if (!file) {
                streams_.err << "estuvane analyze: "
                             << printableText(*options_.output, Unprintable::hexEscape)
                             << ": cannot be written: " << std::strerror(file.error()) << '\n';
                return exitSomeFailed;
            }
        } else {
            streams_.out << text.str();
            // The stream may hold the text in its buffer, so a failed write may not show until the
            // flush; testing before it could miss a full disk.
            streams_.out.flush();
            if (!streams_.out) return exitSomeFailed;
        }
        // Goes to standard error, so standard output carries nothing but the result.
        streams_.err << "estuvane analyze: " << analysis->constituents.size()
                     << " constituents from " << analysis->sampleCount << " heights, tide "
                     << fixedText(100.0 * analysis->explainedVariance, 1) << " % of the variance\n";
        return status;
    }

  private:
    // Builds the station in memory and gives its file's text, or the words for a refusal. The
    // longitude and the zone must be set before the loop, because convertPhase uses both to turn
    // each Greenwich phase into one of the station's zone.
    std::expected<std::string, std::string> stationFile(const HarmonicAnalysis& analysis,
                                                        const GaugeSeries& series,
                                                        double longitudeEastDegrees,
                                                        double utcOffsetHours) const {
        StationToWrite station;
        station.name = options_.name ? *options_.name : defaultName(options_.series);
        // Only the file's name goes into the source line, not the directories that lead to it.
        station.source =
            "ANALYSED FROM " + (options_.series == "-"
                                    ? std::string("STANDARD INPUT")
                                    : std::filesystem::path(options_.series).filename().string());
        station.longitude = Longitude::fromEastDegrees(longitudeEastDegrees);
        station.zone = ZoneOffset::fromEastHours(utcOffsetHours);
        station.unit = series.unit;
        for (const AnalysedConstituent& c : analysis.constituents) {
            // Places count from 0 and constituent numbers from 1, so place 0 is number 1. The
            // slots of the station are indexed by the number, and slot 0 is never filled here.
            const int number = static_cast<int>(c.place) + 1;
            station.constituents[c.place + 1] = WrittenConstituent{
                c.amplitude,
                convertPhase(c.greenwichPhaseDegrees, PhaseConvention::greenwich,
                             PhaseConvention::zone, number, station.longitude, station.zone)};
        }
        // An empty slot means that the analysis gave no such constituent. Inferred ones were
        // stored by the loop above like the rest, which is why the message suggests --infer.
        for (std::string_view name : principal) {
            if (!station.constituents[placeOfName(name).value_or(0) + 1]) {
                return std::unexpected(
                    formatText("the record does not resolve {}: the station file "
                               "needs M2, S2, K1 and O1 (give --infer)",
                               name));
            }
        }
        const auto file = writeStationFile(station);
        if (!file) return std::unexpected(file.error().message);
        return *file;
    }

    // Reads the rendered text back with the station file reader and reports what the check finds
    // in it. The result is exitSomeFailed as soon as there is one warning; a line of 0 stands for
    // no particular line and is left out.
    int warnings(const std::string& file) const {
        auto reader = StationFileReader::fromBytes(file);
        const StationCheck check = checkStation(reader);
        for (const StationWarning& warning : check.warnings) {
            streams_.err << "estuvane analyze: warning: ";
            if (warning.line > 0) streams_.err << "line " << warning.line << ": ";
            streams_.err << warning.text << '\n';
        }
        return check.warnings.empty() ? exitSuccess : exitSomeFailed;
    }

    // Puts the series' name before the message, even when an option is at fault, and escapes it so
    // that unprintable bytes in a file name do not reach the terminal.
    int refuse(std::string_view message) const {
        streams_.err << "estuvane analyze: "
                     << printableText(options_.series, Unprintable::hexEscape) << ": " << message
                     << " (nothing written)\n";
        return exitUsage;
    }

    const AnalyzeOptions& options_;
    CommandStreams& streams_;
};

}  // namespace

// The options live in a shared_ptr because they are used after this function returns: parsing
// fills the fields bound here, and the returned action reads them. The action must therefore run
// after the parsing.
CommandAction defineAnalyzeCommand(CommandOptions& command) {
    auto options = std::make_shared<AnalyzeOptions>();
    command
        .option("series", options->series,
                "The gauge record: a CSV of time,height (- for standard input)")
        .required()
        .typeName("SERIES");
    addUnitsOption(command, options->unit, "Unit of the heights, when the heading does not say it");
    command
        .option(
            "--time-zone", options->timeZone,
            "The zone of times written without an offset: utc, or the offset east of UTC (-10:00)")
        .typeName("utc|ZONE");
    command
        .option(
            "--latitude", options->latitudeDegrees,
            "The gauge's latitude, degrees north (checked; the node factors do not depend on it)")
        .typeName("DEG");
    command
        .option("--constituents", options->constituents,
                "auto (those the record resolves, the default) or NAME,NAME,...")
        .typeName("auto|NAME,...");
    command
        .option("--rayleigh", options->rayleigh,
                "The Rayleigh number of the auto choice (default 1)")
        .positive()
        .typeName("R");
    command
        .option("--infer", options->inferences,
                "Infer NAME from REF: H = RATIO * H(REF), G = G(REF) + PHASE_DEG (repeatable)")
        .typeName("NAME:REF:RATIO:PHASE_DEG")
        .repeated();
    // The accepted words are taken from formats, so the check made by the parser and that list
    // cannot drift apart.
    command.option("--format", options->format, "Output: text (the default), csv, json or station")
        .oneOf(std::vector<std::string>(formats.begin(), formats.end()));
    command.option("--name", options->name,
                   "Station name of --format station (default the file's name)");
    command
        .option("--longitude", options->longitudeEastDegrees,
                "Station longitude, degrees east positive (--format station)")
        .typeName("DEG_EAST");
    command
        .option("--utc-offset", options->utcOffsetHours,
                "The station zone's offset from UTC in hours (--format station)")
        .typeName("H");
    command
        .option("--output", options->output,
                "Write here (atomically) instead of to standard output")
        .typeName("FILE");
    // The exit statuses in this text repeat what run() returns and have to be kept in step with
    // it.
    command.footer(
        "Phases are Greenwich (G, referred to UTC); intervals are 95 % half-widths from the\n"
        "residual's spectrum in each species' band; snr is (amplitude / interval)^2.\n"
        "The csv columns are constituent,speed_deg_h,amplitude,amplitude_ci95,phase_deg,\n"
        "phase_ci95_deg,snr,unit. Exit status: 0 done; 1 written with warnings, or not\n"
        "written; 2 refused, nothing written.");
    // The pointer is captured by value, which keeps the options alive for as long as the action
    // exists.
    return [options](CommandStreams& streams) { return Analyze(*options, streams).run(); };
}

}  // namespace estuvane
