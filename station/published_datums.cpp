/*
 * Turns the text of a published datum list into names with heights. readPublishedDatums bounds the
 * length, picks the JSON or the table reader by the first character that is not blank, and refuses
 * a result without datums. Both readers pass the entries of their list through addDatum, which
 * looks the upper-cased name up with publishedDatumValue before appending it; that is what keeps
 * the stored names in one case and free of repeats. Errors made here carry a place: the entry's
 * number in JSON, the line's number in a table, 0 for the input as a whole.
 */
#include "station/published_datums.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/ascii_case.h"
#include "base/message_text.h"
#include "base/printable_text.h"

namespace estuvane {

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    // Text of blanks alone would otherwise reach substr with npos as its start, which throws
    // std::out_of_range.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string shown(std::string_view text) {
    constexpr std::size_t longestShown = 40;
    // Cut before quoting, so a text of 41 characters shows its first 40 and then the dots.
    std::string quoted = quotedText(text.substr(0, std::min(text.size(), longestShown)));
    if (text.size() > longestShown) quoted.append("...");
    return quoted;
}

// Adds the datum, refusing a name given twice and a name that is not printable.
std::optional<InputError> addDatum(PublishedDatums& datums, std::size_t place,
                                   std::string_view name, double value) {
    const std::string upper = asciiUpperCase(trimmed(name));
    // printableText is used as a test, not a repair: a name it would change is refused rather than
    // stored altered.
    if (upper.empty() || printableText(upper, Unprintable::questionMark) != upper) {
        return InputError{place, "a datum without a printable name " + shown(name)};
    }
    // Looked up in upper case, so "msl" after "MSL" counts as given twice.
    if (publishedDatumValue(datums, upper)) {
        return InputError{place, "the datum " + shown(upper) + " is given twice"};
    }
    datums.datums.push_back({upper, value});
    return std::nullopt;
}

std::optional<double> jsonValue(const nlohmann::json& value) {
    if (value.is_string()) return readPublishedValue(value.get<std::string>());
    if (!value.is_number()) return std::nullopt;
    const auto number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    // Negative zero equals 0.0, so it comes back as plain 0.0.
    return number == 0.0 ? 0.0 : number;
}

std::expected<PublishedDatums, InputError> readDatumsJson(std::string_view text) {
    auto parsed = parsePublishedJson(text, "CO-OPS datums");
    if (!parsed) return std::unexpected(parsed.error());
    const nlohmann::json& document = *parsed;
    if (!document.is_object() || !document.contains("datums") || !document["datums"].is_array()) {
        return std::unexpected(InputError{0, "no list \"datums\": not CO-OPS datums"});
    }
    PublishedDatums datums;
    // Without "units" the unit stays unset and the read goes on; a "units" that is not a string or
    // not a known word ends it.
    if (document.contains("units")) {
        const nlohmann::json& units = document["units"];
        datums.unit =
            units.is_string() ? heightUnitNamed(trimmed(units.get<std::string>())) : std::nullopt;
        if (!datums.unit) {
            return std::unexpected(InputError{0, "\"units\" is neither feet nor meters"});
        }
    }
    // Counts from 1 and includes entries passed over for want of a value, so a place matches the
    // entry's position in the list.
    std::size_t place = 0;
    for (const nlohmann::json& entry : document["datums"]) {
        ++place;
        if (!entry.is_object())
            return std::unexpected(InputError{place, "an entry that is not an object"});
        // The two keys are chosen separately, so an entry may pair "name" with "v".
        const char* nameKey = entry.contains("name") ? "name" : "n";
        const char* valueKey = entry.contains("value") ? "value" : "v";
        if (!entry.contains(nameKey) || !entry[nameKey].is_string()) {
            return std::unexpected(InputError{place, "an entry without a \"name\" text"});
        }
        // Passed over before addDatum, so the name stays free: a null LAT in the list still lets
        // the object's own LAT member in below.
        if (!entry.contains(valueKey) || entry[valueKey].is_null()) continue;
        const std::optional<double> value = jsonValue(entry[valueKey]);
        if (!value) {
            return std::unexpected(InputError{place, "a value that is not a finite number"});
        }
        if (auto error = addDatum(datums, place, entry[nameKey].get<std::string>(), *value)) {
            return std::unexpected(*error);
        }
    }
    for (const char* extreme : {"LAT", "HAT"}) {
        // The list comes first and wins over the member. An unreadable member is passed over, not
        // an error, and the names here are already in upper case, so they can be appended
        // directly.
        if (!document.contains(extreme) || publishedDatumValue(datums, extreme)) continue;
        if (const std::optional<double> value = jsonValue(document[extreme])) {
            datums.datums.push_back({extreme, *value});
        }
    }
    return datums;
}

std::expected<PublishedDatums, InputError> readDatumsTable(std::string_view text) {
    PublishedDatums datums;
    std::size_t line = 0;
    bool firstRow = true;
    while (!text.empty()) {  // a line each pass, text shorter each time
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view row = trimmed(text.substr(0, end));
        // A last line without a line end leaves nothing, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (row.empty() || row.front() == '#') continue;
        const std::size_t cut = row.find_first_of(",;\t");
        if (cut == std::string_view::npos) {
            return std::unexpected(InputError{line, "a row without name,value"});
        }
        const std::string name = asciiUpperCase(trimmed(row.substr(0, cut)));
        const std::string_view value = trimmed(row.substr(cut + 1));
        // The exchange clears firstRow on the first row that has a separator, whatever its name,
        // so a later "name,value" row is read as a datum.
        const bool header = std::exchange(firstRow, false) && name == "NAME";
        if (header) continue;
        // A later unit row replaces the unit of an earlier one.
        if (name == "UNIT" || name == "UNITS") {
            datums.unit = heightUnitNamed(value);
            if (!datums.unit) {
                return std::unexpected(
                    InputError{line, "the unit " + shown(value) + " is neither feet nor metres"});
            }
            continue;
        }
        const std::optional<double> number = readPublishedValue(value);
        if (!number) {
            return std::unexpected(
                InputError{line, "the value " + shown(value) + " is not a finite number"});
        }
        if (auto error = addDatum(datums, line, name, *number)) return std::unexpected(*error);
    }
    return datums;
}

}  // namespace

std::expected<PublishedDatums, InputError> readPublishedDatums(std::string_view text) {
    if (text.size() > longestPublishedInput) {
        return std::unexpected(InputError{0, "longer than 16 MiB: not a list of datums"});
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Empty or blank text goes to the table reader, which finds no rows; the check below then
    // refuses it.
    auto datums = first != std::string_view::npos && text[first] == '{' ? readDatumsJson(text)
                                                                        : readDatumsTable(text);
    if (datums && datums->datums.empty()) {
        return std::unexpected(InputError{0, "no datum given"});
    }
    return datums;
}

std::optional<double> publishedDatumValue(const PublishedDatums& datums, std::string_view name) {
    // Only the name asked for is converted, so whatever fills the list must store names in upper
    // case. It is not trimmed either.
    const std::string upper = asciiUpperCase(name);
    const auto found = std::ranges::find(datums.datums, upper, &PublishedDatum::name);
    if (found == datums.datums.end()) return std::nullopt;
    return found->value;
}

}  // namespace estuvane
