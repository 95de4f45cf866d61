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

// The columns in output order: file, station, longitude, time_zone, unit, the values of
// page one and page two, failed_steps, warnings.
std::span<const StationColumn> stationColumns();

// "semidiurnal", "mixed" or "diurnal": the tide type of the type ratio.
std::string_view tideTypeName(double typeRatio);

}  // namespace estuvane
