// A gauge record read from a CSV of times and heights: the plain `time,height` table and
// the water-level CSV of the CO-OPS data service, checked before any fit.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "base/height_unit.h"
#include "base/tide_time.h"
#include "station/published_constants.h"

namespace estuvane {

struct SeriesOptions {
    // The offset of times written without one, hours east of UTC (0 for UTC, -10 for
    // Hawaii); none: such a time is refused.
    std::optional<double> utcOffsetHours;
    std::optional<HeightUnit> unit;  // the user's; refused when the heading says another
};

struct GaugeSeries {
    std::vector<UtcHours> times;  // of the heights present, strictly ascending
    std::vector<double> heights;  // finite, in `unit`
    HeightUnit unit = HeightUnit::metres;
    std::size_t missingCount = 0;  // rows with an empty or NaN height
    double stepMinutes = 0.0;      // the sample interval, 1..60
};

// The larger inputs are refused: 19 years of 6-minute heights are some 50 megabytes.
inline constexpr std::size_t longestSeriesInput = std::size_t{1} << 30;

// A table whose first row (after blank lines and lines beginning with #) heads its
// columns; the first column is the time (ISO 8601: 2010-01-01T00:00, a space for the T,
// seconds optional, Z or +hh:mm or -hhmm after it), the second the height (empty or NaN
// when missing; further columns ignored). A unit in the height's heading (height_m,
// "Height (ft)", feet, metres) gives the unit when the options do not. Fails, with the
// line, on a time that does not read or lacks an offset and none is given, times out of
// order or repeated, a height that is not a number, a sample interval outside 1..60
// minutes or one that changes (gaps of whole intervals are missing samples), a unit
// other than feet or metres, a heading's unit the options contradict, no unit at all,
// fewer than two heights.
std::expected<GaugeSeries, InputError> readGaugeSeries(std::string_view text,
                                                       const SeriesOptions& options);

}  // namespace estuvane
