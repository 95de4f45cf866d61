#include "report/tide_table.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/printable_text.h"
#include "report/station_csv.h"

namespace estuvane {

namespace {

// Header item 1 holds the longitude from character 52 on.
constexpr std::size_t longitudeColumn = 51;

struct TideColumn {
    std::string_view name;
    std::string (*value)(const TideHeading& heading, const TideSpan& span, const TideExtreme& tide);
};

// The CSV and JSON columns, in order.
const std::array<TideColumn, 6> tideColumns{{
    {"time_local",
     [](const TideHeading&, const TideSpan& span, const TideExtreme& tide) {
         return isoZoneTime(tide.time, span.timeZoneHours);
     }},
    {"time_utc", [](const TideHeading&, const TideSpan&,
                    const TideExtreme& tide) { return isoUtcTime(tide.time); }},
    {"type", [](const TideHeading&, const TideSpan&,
                const TideExtreme& tide) { return std::string(tideKindName(tide.kind)); }},
    {"height", [](const TideHeading&, const TideSpan&,
                  const TideExtreme& tide) { return formatTideHeight(tide.height); }},
    {"unit", [](const TideHeading& heading, const TideSpan&,
                const TideExtreme&) { return std::string(heightUnitSymbol(heading.unitLabel)); }},
    {"rank", [](const TideHeading&, const TideSpan&,
                const TideExtreme& tide) { return std::string(tideRankName(tide.rank)); }},
}};

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string printableStationName(std::string_view headerLine1) {
    std::string_view name = trimBlanks(headerLine1.substr(0, longitudeColumn));
    if (name.empty()) name = trimBlanks(headerLine1);
    return printableText(name, Unprintable::questionMark);
}

std::string_view heightUnitSymbol(std::string_view unitLabel) {
    return unitLabel == "METERS" ? "m" : "ft";
}

std::string_view heightUnitWord(std::string_view unitLabel) {
    return unitLabel == "METERS" ? "metres" : "feet";
}

std::string formatTideHeight(double height) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", height);
    std::string shown = text;
    if (shown == "-0.000") shown = "0.000";
    return shown;
}

std::string_view tideKindName(TideKind kind) {
    return kind == TideKind::high ? "high" : "low";
}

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

void writeTideTableText(std::ostream& out, const TideHeading& heading, const TideSpan& span,
                        std::span<const TideExtreme> tides) {
    out << "High and low waters at " << heading.stationName << "\n"
        << spanDaysText(span) << ", zone time " << zoneOffsetName(span.timeZoneHours)
        << ", heights in " << heightUnitWord(heading.unitLabel) << " above MLLW\n"
        << "\n"
        << "date        time     height  tide\n";
    for (const TideExtreme& tide : tides) {
        const std::string local = isoZoneTime(tide.time, span.timeZoneHours);
        char line[96];
        std::snprintf(line, sizeof line, "%s  %s  %9s  %s\n", local.substr(0, 10).c_str(),
                      local.substr(11, 5).c_str(), formatTideHeight(tide.height).c_str(),
                      tideName(tide.kind, tide.rank).c_str());
        out << line;
    }
}

void writeTideTableCsv(std::ostream& out, const TideHeading& heading, const TideSpan& span,
                       std::span<const TideExtreme> tides) {
    const char* separator = "";
    for (const TideColumn& column : tideColumns) {
        out << separator << column.name;
        separator = ",";
    }
    out << csvRowEnd;
    // No value holds a comma, a quote or a line end: none needs quoting.
    for (const TideExtreme& tide : tides) {
        separator = "";
        for (const TideColumn& column : tideColumns) {
            out << separator << column.value(heading, span, tide);
            separator = ",";
        }
        out << csvRowEnd;
    }
}

void writeTideTableJson(std::ostream& out, const TideHeading& heading, const TideSpan& span,
                        std::span<const TideExtreme> tides) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const TideExtreme& tide : tides) {
        nlohmann::ordered_json row;
        for (const TideColumn& column : tideColumns) {
            const std::string value = column.value(heading, span, tide);
            if (column.name == "height") {
                row[std::string(column.name)] = std::stod(value);
            } else if (column.name == "rank" && value.empty()) {
                row[std::string(column.name)] = nullptr;
            } else {
                row[std::string(column.name)] = value;
            }
        }
        rows.push_back(std::move(row));
    }
    out << rows.dump(1) << "\n";
}

}  // namespace estuvane
