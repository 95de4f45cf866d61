#include "station/published_constants.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/ascii_case.h"
#include "base/constituents.h"
#include "base/message_text.h"
#include "base/printable_text.h"
#include "station/station_check.h"

namespace estuvane {

namespace {

// Other names of the station file's constituents in published tables.
struct OtherName {
    std::string_view published;
    std::string_view station;
};
constexpr std::array otherNames = {
    OtherName{"RHO", "RHO1"},
    OtherName{"LAM2", "LDA2"},
    OtherName{"LAMBDA2", "LDA2"},
    OtherName{"LAMDA2", "LDA2"},
};

// The columns a table must have, with the headings that name each: the words of the
// heading left when its unit, its phase's reference and the words for degrees are set aside.
enum class Column : std::size_t { name, amplitude, phase };
struct ColumnHeadings {
    Column column = Column::name;
    std::array<std::string_view, 6> headings;
};
constexpr std::array columnHeadings = {
    ColumnHeadings{Column::name,
                   {"NAME", "CONSTITUENT", "CONSTITUENT NAME", "CONST", "CONSTIT", "CONSTITUENTS"}},
    ColumnHeadings{Column::amplitude, {"AMPLITUDE", "AMP", "AMPL", "H", "", ""}},
    ColumnHeadings{Column::phase, {"PHASE", "PHASE LAG", "EPOCH", "G", "KAPPA", "KAPPA'"}},
};
constexpr std::array<std::string_view, 3> columnLabels = {"name", "amplitude", "phase"};
constexpr std::array<std::string_view, 3> neededHeadings = {
    "name, constituent or const", "amplitude, amp or H", "phase, phase lag, epoch, G or kappa"};

// Words of a heading that say nothing of its column: the phase's unit ("Phase (deg)",
// "Phase (°)") and the words around a reference ("local standard time").
constexpr std::array<std::string_view, 7> idleHeadingWords = {
    "DEG", "DEGREE", "DEGREES", "\xC2\xB0", "TIME", "STANDARD", "IN"};

// Words in a phase heading (in its brackets, or the CO-OPS names) that say the phase's
// convention.
struct PhaseWord {
    std::string_view word;
    PhaseConvention convention;
};
constexpr std::array phaseWords = {
    PhaseWord{"GMT", PhaseConvention::greenwich},
    PhaseWord{"UTC", PhaseConvention::greenwich},
    PhaseWord{"GREENWICH", PhaseConvention::greenwich},
    PhaseWord{"LOCAL", PhaseConvention::zone},
    PhaseWord{"LST", PhaseConvention::zone},
    PhaseWord{"ZONE", PhaseConvention::zone},
};

// Published speeds are rounded to six or seven decimals.
constexpr double publishedSpeedTolerance = 1e-4;

// Deeper JSON than this is not a table of constants; refused before parsing.
constexpr int deepestJson = 32;

// The text without the blanks and tabs around it.
std::string_view trimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string upperTrimmed(std::string_view text) {
    return asciiUpperCase(trimmedText(text));
}

// A value quoted in a message: its first 40 bytes at most.
std::string shortQuotedText(std::string_view text) {
    constexpr std::size_t longestShown = 40;
    std::string shown = printableText(text.substr(0, longestShown), Unprintable::hexEscape);
    if (text.size() > longestShown) shown += "...";
    return "\"" + shown + "\"";
}

// A unit word in a heading's brackets or in the JSON's "units": the words of every
// unit option, and METRIC, as a station file's units word has it.
std::optional<HeightUnit> unitOfWord(std::string_view word) {
    return heightUnitNamed(trimmedText(word));
}

// A published number: optional sign, digits with a point, an exponent; blanks around it.
std::optional<double> readPublishedNumber(std::string_view text) {
    std::string_view number = trimmedText(text);
    if (number.empty()) return std::nullopt;
    if (number.starts_with('+')) number.remove_prefix(1);
    double value = 0.0;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (status != std::errc{} || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value == 0.0 ? 0.0 : value;  // no negative zero
}

// Collects the constituents in input order: known names once each, unknown ones left out.
class ConstituentCollector {
  public:
    // placeWord: "line" for a table, "entry" for a JSON list.
    ConstituentCollector(PublishedConstants& constants, std::string_view placeWord)
        : constants_(constants), placeWord_(placeWord) {}

    // Adds one row; fails on a bad number or a name given twice.
    std::optional<InputError> add(std::size_t place, std::string_view name,
                                  std::optional<double> amplitude, std::string_view amplitudeText,
                                  std::optional<double> phase, std::string_view phaseText) {
        const std::optional<int> number = publishedConstituentNumber(name);
        if (!number) {
            constants_.leftOut.push_back(
                {place, formatText("unknown constituent {}: left out", shortQuotedText(name))});
            return std::nullopt;
        }
        const std::string_view stationName = ConstituentNames[static_cast<std::size_t>(*number)];
        if (!amplitude) {
            return InputError{place, formatText("the amplitude of {}, {}, is not a number",
                                                stationName, shortQuotedText(amplitudeText))};
        }
        if (*amplitude < 0.0) {
            return InputError{
                place, formatText("the amplitude of {}, {}, is negative", stationName, *amplitude)};
        }
        if (!phase) {
            return InputError{place, formatText("the phase of {}, {}, is not a number", stationName,
                                                shortQuotedText(phaseText))};
        }
        if (const auto earlier = firstPlace_.find(*number); earlier != firstPlace_.end()) {
            return InputError{place, formatText("{} is given twice (first at {} {})", stationName,
                                                placeWord_, earlier->second)};
        }
        firstPlace_[*number] = place;
        constants_.constituents.push_back({*number, *amplitude, *phase, place});
        return std::nullopt;
    }

  private:
    PublishedConstants& constants_;
    std::string_view placeWord_;
    std::map<int, std::size_t> firstPlace_;
};

// The lines of a text: CR LF, CR or LF end one; a UTF-8 byte order mark is dropped.
std::vector<std::string_view> splitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // One pass over the text.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n') continue;
        lines.push_back(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        start = at + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The fields of one row: separated by `delimiter`, each quoted or not (RFC 4180: a
// quote inside a quoted field is doubled). A quote left open runs to the end of the row.
std::vector<std::string> splitFields(std::string_view row, char delimiter) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    // One pass over the row.
    for (std::size_t at = 0; at < row.size(); ++at) {
        const char c = row[at];
        if (quoted) {
            if (c == '"' && at + 1 < row.size() && row[at + 1] == '"') {
                fields.back().push_back('"');
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back().push_back(c);
            }
        } else if (c == '"' && upperTrimmed(fields.back()).empty()) {
            fields.back().clear();
            quoted = true;
        } else if (c == delimiter) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

std::optional<PhaseConvention> conventionOfWord(std::string_view word) {
    for (const PhaseWord& row : phaseWords) {
        if (row.word == word) return row.convention;
    }
    return std::nullopt;
}

// The --phase word of each convention and what its phases are, for messages.
struct ConventionWords {
    PhaseConvention convention = PhaseConvention::greenwich;
    std::string_view option;
    std::string_view description;
};
constexpr std::array conventionWords = {
    ConventionWords{PhaseConvention::greenwich, "greenwich",
                    "Greenwich phases (G, referred to UTC)"},
    ConventionWords{PhaseConvention::local, "local",
                    "local phases (kappa, the station's meridian)"},
    ConventionWords{PhaseConvention::zone, "zone",
                    "phases of the zone's time meridian (kappa', local standard time)"},
};

const ConventionWords& wordsOf(PhaseConvention convention) {
    return *std::ranges::find(conventionWords, convention, &ConventionWords::convention);
}

// What one heading says: its column, the unit of an amplitude, the reference of a phase.
struct HeadingMeaning {
    std::optional<Column> column;
    std::optional<HeightUnit> unit;
    std::optional<PhaseConvention> convention;
    std::string unknownUnit;  // a word after an amplitude's heading that is no unit
};

/*
 * A heading is read as words: upper case, split at blanks, brackets, commas, periods,
 * slashes and underscores ("Amp. (ft)", "Amplitude, ft", "phase_GMT", "Phase (deg GMT)").
 * A unit word gives the amplitude's unit, a reference word (GMT, UTC, Greenwich, local,
 * LST, zone) the phase's convention, the words for degrees say nothing; the words left
 * name the column. A word after the heading's first bracket or comma that is none of
 * these is kept as an unknown unit of an amplitude ("Amplitude (cm)").
 */
HeadingMeaning readHeading(std::string_view heading) {
    const std::string upper = upperTrimmed(heading);
    HeadingMeaning meaning;
    std::string core;
    std::string qualifier;
    bool qualified = false;
    std::size_t start = 0;
    // One pass over the heading's bytes, a word at each separator.
    for (std::size_t at = 0; at <= upper.size(); ++at) {
        const bool atEnd = at == upper.size();
        if (!atEnd &&
            std::string_view(" \t()[]{},./_:;").find(upper[at]) == std::string_view::npos) {
            continue;
        }
        const std::string_view word = std::string_view(upper).substr(start, at - start);
        start = at + 1;
        if (!word.empty()) {
            if (const auto unit = unitOfWord(word)) {
                meaning.unit = unit;
            } else if (const auto convention = conventionOfWord(word)) {
                meaning.convention = convention;
            } else if (std::ranges::find(idleHeadingWords, word) != idleHeadingWords.end()) {
            } else if (qualified) {
                if (qualifier.empty()) qualifier = word;
            } else {
                if (!core.empty()) core += ' ';
                core += word;
            }
        }
        if (!atEnd && std::string_view("([{,").find(upper[at]) != std::string_view::npos) {
            qualified = true;
        }
    }
    for (const ColumnHeadings& row : columnHeadings) {
        if (!core.empty() && std::ranges::find(row.headings, core) != row.headings.end()) {
            meaning.column = row.column;
        }
    }
    if (meaning.column == Column::amplitude && !meaning.unit && !qualifier.empty()) {
        meaning.unknownUnit = qualifier;
    }
    if (meaning.column != Column::amplitude) meaning.unit.reset();
    if (meaning.column != Column::phase) meaning.convention.reset();
    return meaning;
}

// Nesting deeper than deepestJson, counted outside strings.
bool nestedTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    // One pass over the text.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                ++at;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepestJson) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<double> jsonNumber(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const auto number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number == 0.0 ? 0.0 : number;
}

std::string jsonText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>()
                             : value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The station's name, when the document gives one: "name", "stationName" or
// "station_name" at its top, or "name" in a "station" or "metadata" object (or a
// "station" text), as the CO-OPS station and metadata documents have it.
std::optional<std::string> jsonStationName(const nlohmann::json& document) {
    auto text = [](const nlohmann::json& object, const char* key) -> std::optional<std::string> {
        if (!object.is_object() || !object.contains(key) || !object[key].is_string()) {
            return std::nullopt;
        }
        std::string name = std::string(trimmedText(object[key].get<std::string>()));
        if (name.empty()) return std::nullopt;
        return name;
    };
    for (const char* key : {"name", "stationName", "station_name", "station"}) {
        if (auto name = text(document, key)) return name;
    }
    for (const char* key : {"station", "metadata"}) {
        if (document.contains(key)) {
            if (auto name = text(document[key], "name")) return name;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> publishedConstituentNumber(std::string_view name) {
    const std::string upper = upperTrimmed(name);
    for (const OtherName& other : otherNames) {
        if (other.published == upper) return constituentNumber(other.station);
    }
    return constituentNumber(upper);
}

std::expected<PublishedConstants, InputError> readConstantsTable(
    std::string_view text, std::optional<PhaseConvention> phase) {
    if (text.size() > longestPublishedInput) {
        return std::unexpected(InputError{0, formatText("longer than {} bytes: not a table of "
                                                        "constants",
                                                        longestPublishedInput)});
    }
    const std::vector<std::string_view> lines = splitLines(text);
    std::size_t headerIndex = 0;
    while (headerIndex < lines.size() && (upperTrimmed(lines[headerIndex]).empty() ||
                                          upperTrimmed(lines[headerIndex]).starts_with('#'))) {
        ++headerIndex;
    }
    if (headerIndex == lines.size()) {
        return std::unexpected(InputError{0, "no header row: the table is empty"});
    }
    const std::string_view header = lines[headerIndex];
    const std::size_t headerLine = headerIndex + 1;
    char delimiter = '\0';
    for (char candidate : {'\t', ',', ';'}) {
        if (header.find(candidate) != std::string_view::npos) {
            delimiter = candidate;
            break;
        }
    }
    if (delimiter == '\0') {
        return std::unexpected(InputError{
            headerLine, formatText("the header row {} holds no tab, comma or semicolon between "
                                   "columns",
                                   shortQuotedText(header))});
    }

    PublishedConstants constants;
    // The name and amplitude columns, and every phase column with the reference its
    // heading names, if any.
    std::array<std::optional<std::size_t>, 3> columnIndex{};
    struct PhaseColumn {
        std::size_t index;
        std::optional<PhaseConvention> convention;
    };
    std::vector<PhaseColumn> phaseColumns;
    const std::vector<std::string> headings = splitFields(header, delimiter);
    auto twoColumns = [&](std::string_view label, std::size_t first, std::size_t second) {
        return std::unexpected(
            InputError{headerLine, formatText("two {} columns, {} and {}: say which with one "
                                              "heading only",
                                              label, shortQuotedText(headings[first]),
                                              shortQuotedText(headings[second]))});
    };
    for (std::size_t index = 0; index < headings.size(); ++index) {
        const HeadingMeaning meaning = readHeading(headings[index]);
        if (!meaning.column) continue;
        if (*meaning.column == Column::phase) {
            phaseColumns.push_back({index, meaning.convention});
            continue;
        }
        auto& found = columnIndex[static_cast<std::size_t>(*meaning.column)];
        if (found) {
            return twoColumns(columnLabels[static_cast<std::size_t>(*meaning.column)], *found,
                              index);
        }
        found = index;
        if (!meaning.unknownUnit.empty()) {
            return std::unexpected(
                InputError{headerLine, formatText("the amplitude heading {} gives a unit that is "
                                                  "neither feet nor metres",
                                                  shortQuotedText(headings[index]))});
        }
        if (meaning.unit) constants.unit = meaning.unit;
    }
    // A phase heading that names its reference decides the convention; --phase, when
    // given, chooses among such columns and must not contradict the one there is.
    constants.phase = phase.value_or(PhaseConvention::greenwich);
    if (!phase && phaseColumns.size() == 1) {
        constants.phase = phaseColumns.front().convention.value_or(PhaseConvention::greenwich);
    }
    std::optional<std::pair<std::size_t, PhaseConvention>> contradicting;
    for (const PhaseColumn& column : phaseColumns) {
        if (column.convention && *column.convention != constants.phase) {
            contradicting = {column.index, *column.convention};
            continue;
        }
        auto& found = columnIndex[static_cast<std::size_t>(Column::phase)];
        if (found) return twoColumns("phase", *found, column.index);
        found = column.index;
    }
    if (!columnIndex[static_cast<std::size_t>(Column::phase)] && contradicting) {
        const auto [index, convention] = *contradicting;
        return std::unexpected(InputError{
            headerLine,
            formatText("no phase column for --phase {}: the phase column {} gives {}; leave "
                       "--phase out to take them, or give --phase {}",
                       wordsOf(constants.phase).option, shortQuotedText(headings[index]),
                       wordsOf(convention).description, wordsOf(convention).option)});
    }
    for (std::size_t c = 0; c < columnIndex.size(); ++c) {
        if (columnIndex[c]) continue;
        std::string found;
        for (const std::string& heading : headings) {
            found += (found.empty() ? "" : ", ") + shortQuotedText(heading);
        }
        return std::unexpected(InputError{
            headerLine, formatText("no {} column: the header row has {} column{} ({}), none "
                                   "headed {}",
                                   columnLabels[c], headings.size(),
                                   headings.size() == 1 ? "" : "s", found, neededHeadings[c])});
    }

    ConstituentCollector collector(constants, "line");
    const std::size_t fieldsNeeded =
        1 + std::max({*columnIndex[0], *columnIndex[1], *columnIndex[2]});
    for (std::size_t index = headerIndex + 1; index < lines.size(); ++index) {
        const std::size_t line = index + 1;
        if (upperTrimmed(lines[index]).empty() || upperTrimmed(lines[index]).starts_with('#')) {
            continue;
        }
        const std::vector<std::string> fields = splitFields(lines[index], delimiter);
        if (fields.size() < fieldsNeeded) {
            return std::unexpected(InputError{
                line, formatText("{} field{} where the header has {} columns", fields.size(),
                                 fields.size() == 1 ? "" : "s", headings.size())});
        }
        const std::string& amplitude = fields[*columnIndex[1]];
        const std::string& phaseText = fields[*columnIndex[2]];
        if (auto error =
                collector.add(line, fields[*columnIndex[0]], readPublishedNumber(amplitude),
                              amplitude, readPublishedNumber(phaseText), phaseText)) {
            return std::unexpected(*error);
        }
    }
    return constants;
}

std::expected<PublishedConstants, InputError> readCoopsJson(std::string_view text,
                                                            std::optional<PhaseConvention> asked) {
    const PhaseConvention phase = asked.value_or(PhaseConvention::greenwich);
    if (phase == PhaseConvention::local) {
        return std::unexpected(InputError{
            0,
            "CO-OPS JSON gives phase_GMT (Greenwich) and phase_local (the zone's): it has no "
            "local epochs; use --phase greenwich or --phase zone"});
    }
    if (text.size() > longestPublishedInput) {
        return std::unexpected(InputError{
            0, formatText("longer than {} bytes: not CO-OPS constants", longestPublishedInput)});
    }
    auto parsed = parsePublishedJson(text, "CO-OPS constants");
    if (!parsed) return std::unexpected(parsed.error());
    nlohmann::json& document = *parsed;
    if (!document.is_object() || !document.contains("HarmonicConstituents") ||
        !document["HarmonicConstituents"].is_array()) {
        return std::unexpected(
            InputError{0, "no list \"HarmonicConstituents\": not CO-OPS harmonic constituents"});
    }
    PublishedConstants constants;
    constants.phase = phase;
    constants.stationName = jsonStationName(document);
    if (document.contains("units")) {
        const nlohmann::json& units = document["units"];
        const std::optional<HeightUnit> unit =
            units.is_string() ? unitOfWord(units.get<std::string>()) : std::nullopt;
        if (!unit) {
            return std::unexpected(
                InputError{0, formatText("\"units\" is {}: neither feet nor meters",
                                         shortQuotedText(jsonText(units)))});
        }
        constants.unit = unit;
    }
    const std::string phaseKey = phase == PhaseConvention::greenwich ? "phase_GMT" : "phase_local";
    ConstituentCollector collector(constants, "entry");
    std::size_t entryNumber = 0;
    for (const nlohmann::json& entry : document["HarmonicConstituents"]) {
        ++entryNumber;
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            return std::unexpected(InputError{entryNumber, "an entry without a \"name\" text"});
        }
        const std::string name = entry["name"].get<std::string>();
        for (const std::string_view key :
             {std::string_view("amplitude"), std::string_view(phaseKey)}) {
            if (!entry.contains(key)) {
                return std::unexpected(InputError{
                    entryNumber, formatText("{} has no \"{}\"", shortQuotedText(name), key)});
            }
        }
        // The speed, when given, tells whether the name was mapped to the right
        // constituent: CO-OPS gives it to six decimals.
        if (entry.contains("speed")) {
            const std::optional<int> number = publishedConstituentNumber(name);
            const std::optional<double> speed = jsonNumber(entry["speed"]);
            if (number && speed &&
                std::fabs(*speed - constituentSpeedDegreesPerHour(*number)) >
                    publishedSpeedTolerance) {
                return std::unexpected(InputError{
                    entryNumber, formatText("{} has the speed {} degrees per hour, not {}'s {}",
                                            shortQuotedText(name), *speed,
                                            ConstituentNames[static_cast<std::size_t>(*number)],
                                            constituentSpeedDegreesPerHour(*number))});
            }
        }
        const nlohmann::json& amplitude = entry["amplitude"];
        const nlohmann::json& phaseValue = entry[phaseKey];
        if (auto error =
                collector.add(entryNumber, name, jsonNumber(amplitude), jsonText(amplitude),
                              jsonNumber(phaseValue), jsonText(phaseValue))) {
            return std::unexpected(*error);
        }
    }
    return constants;
}

std::optional<double> readPublishedValue(std::string_view text) {
    return readPublishedNumber(text);
}

std::expected<nlohmann::json, InputError> parsePublishedJson(std::string_view text,
                                                             std::string_view what) {
    if (nestedTooDeep(text)) {
        return std::unexpected(
            InputError{0, formatText("nested deeper than {} levels: not {}", deepestJson, what)});
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        return std::unexpected(
            InputError{0, formatText("not JSON: a syntax error at byte {}", error.byte)});
    } catch (const nlohmann::json::exception&) {
        // A number beyond the range of a double, which the parser refuses.
        return std::unexpected(InputError{0, "not JSON that can be read: a number out of range"});
    }
}

}  // namespace estuvane
