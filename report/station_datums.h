// The datums of a station by a 19-year prediction beside those of the reductions: the
// quantities both methods give with their difference and a flag, the columns of
// `estuvane datums` and of `estuvane reduce --predict`, and the lines of the report.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/station_columns.h"
#include "report/station_reduction.h"

namespace estuvane {

// The step a failed prediction is recorded under.
inline constexpr char predictionStep[] = "prediction";

// Predicts the datums of the 19 years from firstYear for the read station (nothing when
// the file did not open); a station that cannot be predicted records its error number
// as the step "prediction".
void predictStationDatums(StationReduction& reduction, int firstYear);

// How far apart the two methods may be before the difference is flagged: 0.1 foot
// (0.03 metre) for heights, a quarter of an hour for intervals.
inline constexpr double flaggedIntervalHours = 0.25;
double flaggedHeight(HeightUnit unit);

// One quantity both methods give, for one station. Heights in the station's unit above
// the predicted MLLW (differences of heights as they are), intervals in hours; the tide
// type as the class names of the type ratio and of the form factor.
struct DatumComparison {
    std::string_view key;    // "mhw": the columns emp_mhw, diff_mhw and flag_mhw
    std::string_view label;  // "MEAN HIGH WATER": the report's words
    bool interval = false;   // hours rather than a height
    ColumnValue empirical;
    ColumnValue predicted;
    ColumnValue difference;  // empirical - predicted; intervals on the 12.42-hour circle
    ColumnValue flagged;     // 1 when past the flag's bound (or the types differ), else 0
};

// Every compared quantity in report order: MHW, MLW, MHHW-MHW, MLW-MLLW, Z0, mean range,
// the Greenwich high and low water intervals, the tide type.
std::vector<DatumComparison> compareDatums(const StationReduction& reduction);

// `estuvane datums` as csv and json: the station identity columns, the predicted columns, then
// emp_X, diff_X and flag_X of each compared quantity, then failed_steps and warnings.
std::span<const StationColumn> datumColumns();
// The columns only the prediction gives: pred_mhhw ... pred_lwi_h, form_factor and
// tide_class, which `reduce --predict` adds.
std::span<const StationColumn> predictedColumns();

// The lines of the comparison as the report shows it (at most 72 characters each, no
// line ends): the epoch and reference, the compared quantities with their flags, then
// the quantities only the prediction gives; or one line with the prediction's error.
std::vector<std::string> datumReportLines(const StationReduction& reduction);

}  // namespace estuvane
