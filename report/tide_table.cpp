/*
 * Writes lists of high and low waters as aligned text, CSV or JSON. CSV and JSON walk one array of
 * columns whose functions yield plain text, so both share names, order and rounding; CSV then
 * quotes where needed, and JSON turns some values into numbers, booleans or null. The text form
 * has its own layout, with coarser heights and each date shown only when it changes. The naming
 * helpers keep the wording of tides, ranks and station names in one place.
 */
#include "report/tide_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/message_text.h"
#include "base/printable_text.h"
#include "report/height_unit_text.h"
#include "report/station_csv.h"

namespace estuvane {

namespace {

// Header item 1 holds the longitude from character 52 on.
constexpr std::size_t longitudeColumn = 51;

// A column's heading and the function that yields its unescaped text. The functions are plain
// pointers, so the lambdas cannot capture. The array's size must match its entries: one too few
// would leave a null function for the writers to call. The JSON writer picks out "height", "rank"
// and "small_pair" by name, so renaming one of these changes its JSON type.
struct TideColumn {
    std::string_view name;
    std::string (*value)(const TideTable& table, const ListedTide& listed);
};

// The CSV and JSON columns, in order: the first six as they always were.
constexpr std::array<TideColumn, 9> tideColumns{{
    {"time_local",
     [](const TideTable& table, const ListedTide& listed) {
         return isoZoneTimeWithOffset(listed.tide.time, table.span.zone);
     }},
    {"time_utc",
     [](const TideTable&, const ListedTide& listed) { return isoUtcTime(listed.tide.time); }},
    {"type", [](const TideTable&,
                const ListedTide& listed) { return std::string(tideKindName(listed.tide.kind)); }},
    {"height",
     [](const TideTable&, const ListedTide& listed) {
         return formatTideHeight(listed.tide.heightAboveDatum);
     }},
    {"unit", [](const TideTable& table,
                const ListedTide&) { return std::string(heightUnitSymbol(table.heading.unit)); }},
    {"rank", [](const TideTable&,
                const ListedTide& listed) { return std::string(tideRankName(listed.tide.rank)); }},
    {"datum", [](const TideTable& table, const ListedTide&) { return table.heading.datumName; }},
    {"small_pair",
     [](const TideTable&, const ListedTide& listed) {
         return std::string(listed.smallPair ? "yes" : "no");
     }},
    {"station",
     [](const TideTable& table, const ListedTide&) { return table.heading.stationText; }},
}};

// Strips spaces only, not tabs. The result points into the argument and must not outlive it. The
// early return handles empty and all-blank text; after it, a last non-blank is sure to exist.
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes the first 51 characters, or the whole line when those are blank. A shorter line is no
// problem, since substr stops at its end.
std::string_view stationNamePart(std::string_view headerLine1) {
    std::string_view name = trimBlanks(headerLine1.substr(0, longitudeColumn));
    if (name.empty()) name = trimBlanks(headerLine1);
    return name;
}

// Needs a real calendar date. The names start at Sunday because c_encoding counts Sunday as 0:
// 2026-12-01 gives 2, "Tue".
std::string dayName(const CivilMinute& minute) {
    static constexpr std::array<std::string_view, 7> names{"Sun", "Mon", "Tue", "Wed",
                                                           "Thu", "Fri", "Sat"};
    const std::chrono::year_month_day date{std::chrono::year{minute.year},
                                           std::chrono::month{static_cast<unsigned>(minute.month)},
                                           std::chrono::day{static_cast<unsigned>(minute.day)}};
    return std::string(names[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()]);
}

}  // namespace

std::string printableStationName(std::string_view headerLine1) {
    return printableText(stationNamePart(headerLine1), Unprintable::questionMark);
}

// Keeps a name that is showable UTF-8 as it stands; otherwise the result is the same as
// printableStationName gives.
std::string stationNameText(std::string_view headerLine1) {
    const std::string_view name = stationNamePart(headerLine1);
    if (isShowableUtf8(name)) return std::string(name);
    return printableText(name, Unprintable::questionMark);
}

namespace {

// As long as the number needs, at `decimals` places (1E35 has 36 digits before the
// point), as printf's %.*f writes it but never "-0.000".
std::string fixedHeight(double height, int decimals) {
    return unsignedZeroFixedText(height, decimals);
}

}  // namespace

std::string formatTideHeight(double height) {
    return fixedHeight(height, 3);
}

// For reading, not for data: 12.563 feet show as "12.6" and 3.829 metres as "3.83".
std::string formatTableHeight(double height, HeightUnit unit) {
    return fixedHeight(height, unit == HeightUnit::metres ? 2 : 1);
}

std::string_view tideKindName(TideKind kind) {
    return kind == TideKind::high ? "high" : "low";
}

// A single tide has no rank word. The empty text matters to callers: tideName then leaves out the
// blank, and the JSON writer puts null.
std::string_view tideRankName(TideRank rank) {
    switch (rank) {
        case TideRank::higher:
            return "higher";
        case TideRank::lower:
            return "lower";
        case TideRank::single:
            break;
    }
    return "";
}

std::string tideName(TideKind kind, TideRank rank) {
    std::string name(tideRankName(rank));
    if (!name.empty()) name.push_back(' ');
    name.append(tideKindName(kind));
    return name;
}

std::string heightsPhrase(const TideHeading& heading) {
    std::string phrase = "heights in ";
    phrase.append(heightUnitWord(heading.unit)).append(" above ").append(heading.datumName);
    if (heading.publishedAbovePredicted) {
        const double difference = *heading.publishedAbovePredicted;
        // The sign becomes a word and the number its magnitude: -0.25 reads "0.250 ... below". The
        // datum's name must begin with "published " here, because that many characters are cut off
        // without a check: "published MLLW" becomes "the predicted MLLW". A name shorter than the
        // prefix would make substr throw.
        phrase.append(" (")
            .append(formatTideHeight(std::fabs(difference)))
            .append(" ")
            .append(heightUnitSymbol(heading.unit))
            .append(difference < 0.0 ? " below" : " above")
            .append(" the predicted ")
            .append(heading.datumName.substr(std::string_view("published ").size()))
            .append(")");
    }
    return phrase;
}

void writeTideTableText(std::ostream& out, std::span<const TideTable> tables) {
    bool first = true;
    for (const TideTable& table : tables) {
        // Puts a blank line between tables but none before the first.
        if (!std::exchange(first, false)) out << "\n";
        // The rows are scanned beforehand because the note on the asterisk stands above them and
        // appears only if some row has one.
        bool anySmall = false;
        for (const ListedTide& listed : table.tides) anySmall = anySmall || listed.smallPair;
        out << "High and low waters at " << table.heading.stationName << "\n"
            << spanDaysText(table.span) << ", " << zoneHeadingName(table.span.zone) << ", "
            << heightsPhrase(table.heading) << "\n"
            << "Higher and lower rank the tides within their tidal day (the datums' day)"
            << (anySmall ? "; * a small pair the datums do not count" : "") << "\n"
            << "\n"
            << "date            time            height  tide\n";
        // Starts empty for each table, so the first row shows its date even if the table before
        // ended on the same day.
        std::string shownDate;
        for (const ListedTide& listed : table.tides) {
            const DatumTide& tide = listed.tide;
            const std::string local = isoZoneTimeWithOffset(tide.time, table.span.zone);
            std::string date = local.substr(0, 10);
            if (date == shownDate) {
                // Fourteen blanks stand in for the date, a space and the three-letter day, keeping
                // the columns in line.
                date.assign(14, ' ');
            } else {
                shownDate = date;
                date.push_back(' ');
                date.append(dayName(zoneMinuteOf(tide.time, table.span.zone)));
            }
            char line[160];
            // The offset 11 skips the date and the "T", leaving "04:32-08:00". A height of 1E35
            // takes 38 characters at one decimal and still gives a row of at most 86, well within
            // the buffer; snprintf would cut a row that outgrew it.
            std::snprintf(line, sizeof line, "%s  %s  %8s  %c  %s%s\n", date.c_str(),
                          local.substr(11).c_str(),
                          formatTableHeight(tide.heightAboveDatum, table.heading.unit).c_str(),
                          tide.kind == TideKind::high ? 'H' : 'L',
                          tideName(tide.kind, tide.rank).c_str(), listed.smallPair ? " *" : "");
            out << line;
        }
    }
}

// Quotes only text that holds a comma, a quote or a line break, and doubles the quotes inside: A
// "B" becomes "A ""B""".
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

void writeTideTableCsv(std::ostream& out, std::span<const TideTable> tables) {
    // Empty before the first field of a row and a comma after it, so no row begins or ends with a
    // separator.
    const char* separator = "";
    for (const TideColumn& column : tideColumns) {
        out << separator << column.name;
        separator = ",";
    }
    // One heading row serves all the tables and is written even when there are none.
    out << csvRowEnd;
    for (const TideTable& table : tables) {
        for (const ListedTide& listed : table.tides) {
            separator = "";
            for (const TideColumn& column : tideColumns) {
                out << separator << csvField(column.value(table, listed));
                separator = ",";
            }
            out << csvRowEnd;
        }
    }
}

void writeTideTableJson(std::ostream& out, std::span<const TideTable> tables) {
    // The ordered type keeps keys in the order of the columns. Starting from an array makes an
    // empty list print as [] and not as null.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const TideTable& table : tables) {
        for (const ListedTide& listed : table.tides) {
            nlohmann::ordered_json row;
            for (const TideColumn& column : tideColumns) {
                const std::string value = column.value(table, listed);
                const std::string key(column.name);
                if (column.name == "height") {
                    // Parsing the formatted text gives JSON the same three-decimal value as the
                    // CSV, not the full double.
                    row[key] = std::stod(value);
                } else if (column.name == "rank" && value.empty()) {
                    row[key] = nullptr;
                } else if (column.name == "small_pair") {
                    row[key] = listed.smallPair;
                } else {
                    row[key] = value;
                }
            }
            rows.push_back(std::move(row));
        }
    }
    // The dump throws on strings that are not valid UTF-8, so the station and datum texts must be
    // valid by now.
    out << rows.dump(1) << "\n";
}

}  // namespace estuvane
