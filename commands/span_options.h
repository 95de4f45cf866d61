// The span of a tide table or plot from the command line: --from DATE and --days N,
// checked against the years the prediction covers.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "report/tide_span.h"

namespace estuvane {

inline constexpr int fewestSpanDays = 1;
inline constexpr int mostSpanDays = 400;
inline constexpr int defaultSpanDays = 30;
// The first and last day --from may name, in zone time. The whole span must also lie
// within the years 1900 to 2100 of UTC, which the prediction covers.
inline constexpr std::chrono::year_month_day firstPredictedDay{
    std::chrono::year{1900}, std::chrono::January, std::chrono::day{1}};
inline constexpr std::chrono::year_month_day lastPredictedDay{
    std::chrono::year{2100}, std::chrono::December, std::chrono::day{31}};
// A station's zone is at most a day from UTC.
inline constexpr double widestTimeZoneHours = 24.0;

enum class SpanError {
    notADate,         // --from is not YYYY-MM-DD or names no day of the calendar
    dateOutOfRange,   // --from before 1900-01-01 or after 2100-12-31
    daysOutOfRange,   // --days outside 1 to 400
    spanPastEnd,      // the span ends after 2101-01-01 00:00 UTC (or after 2100-12-31)
    spanBeforeStart,  // the span begins before 1900-01-01 00:00 UTC
    zoneOutOfRange,   // the station's time zone is not a finite number of at most 24 hours
};

// A date written YYYY-MM-DD (exactly ten characters, a day of the Gregorian calendar,
// years 1900 to 2100). Fails with notADate or dateOutOfRange.
std::expected<std::chrono::sys_days, SpanError> parseIsoDate(std::string_view text);

// The span of days from the --from text (when absent: the first day of the month that
// holds the instant now, in the station's zone time) for the given days, inside the
// years 1900 to 2100 of UTC.
std::expected<TideSpan, SpanError> makeTideSpan(const std::optional<std::string>& fromText,
                                                int days, double timeZoneHours,
                                                std::chrono::system_clock::time_point now);

// One line without the program's prefix, naming what was given and what is allowed.
std::string describeSpanError(SpanError error, const std::optional<std::string>& fromText, int days,
                              double timeZoneHours);

}  // namespace estuvane
