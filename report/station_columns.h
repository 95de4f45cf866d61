// The columns of the batch output, one table that the CSV and the JSON Lines writers
// both walk: a column added here appears in both, in the manual's list and in the tests.
#pragma once

#include <span>
#include <string_view>

#include <optional>

#include "base/error_number.h"
#include "report/station_reduction.h"

namespace estuvane {

// What one column holds for one station.
struct ColumnValue {
    enum class Kind { missing, number, text };
    Kind kind = Kind::missing;
    double number = 0.0;
    std::string_view text;             // into the station's own strings
    std::optional<ErrorNumber> error;  // missing: the number of the step that failed, if one did
};

// The three kinds of value, for the functions of a column table: nothing (with the
// number of the step that failed, if one did), a number in the column's unit, a text
// that must outlive the value.
ColumnValue missingValue(std::optional<ErrorNumber> error);
ColumnValue numberValue(double number);
ColumnValue textValue(std::string_view text);

enum class ColumnKind {
    value,        // one number or text, or nothing
    failedSteps,  // the failed steps with their error numbers
    warnings,     // the station file check's warnings
};

struct StationColumn {
    std::string_view name;
    std::string_view unit;  // of a number: "hours", "degrees west", ... ; "" for a text
    ColumnKind kind = ColumnKind::value;
    ColumnValue (*value)(const StationReduction&) = nullptr;  // for ColumnKind::value
};

// The columns that name a station, first in every batch output: the file as given; the
// station's name alone (header item 1 before character 52, without its blanks) and
// header item 1 as read; the longitude in degrees east of Greenwich, in (-180, 180]; the
// zone's offset from UTC in hours, east positive as ISO 8601 has it; the unit, ft or m.
ColumnValue fileNameColumn(const StationReduction& reduction);
ColumnValue stationNameColumn(const StationReduction& reduction);
ColumnValue headerLine1Column(const StationReduction& reduction);
ColumnValue longitudeEastColumn(const StationReduction& reduction);
ColumnValue utcOffsetColumn(const StationReduction& reduction);
ColumnValue unitSymbolColumn(const StationReduction& reduction);

// clang-format off
#define ESTUVANE_STATION_IDENTITY_COLUMNS                                                      \
    StationColumn{"file", "", ColumnKind::value, fileNameColumn},                              \
    StationColumn{"station", "", ColumnKind::value, stationNameColumn},                        \
    StationColumn{"header_line_1", "", ColumnKind::value, headerLine1Column},                  \
    StationColumn{"longitude_east_deg", "degrees east", ColumnKind::value, longitudeEastColumn}, \
    StationColumn{"utc_offset_h", "hours east", ColumnKind::value, utcOffsetColumn},           \
    StationColumn{"unit", "", ColumnKind::value, unitSymbolColumn}
// clang-format on

// The columns in output order: the identity columns above, the values of page one and
// page two, failed_steps, warnings.
std::span<const StationColumn> stationColumns();

// "semidiurnal", "mixed" or "diurnal": the tide type of the type ratio.
std::string_view tideTypeName(double typeRatio);

}  // namespace estuvane
