// The span of a tide table or plot from the command line: --from DATE, --to DATE and
// --days N, checked against the years the prediction covers.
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
// Today and the next six days.
inline constexpr int defaultSpanDays = 7;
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
    toNotADate,       // --to is not YYYY-MM-DD or names no day of the calendar
    toOutOfRange,     // --to before 1900-01-01 or after 2100-12-31
    toBeforeFrom,     // --to names a day before the first
    toWithDays,       // both --to and --days
    daysOutOfRange,   // --days outside 1 to 400, or --from to --to more than 400 days
    spanPastEnd,      // the span ends after 2101-01-01 00:00 UTC (or after 2100-12-31)
    spanBeforeStart,  // the span begins before 1900-01-01 00:00 UTC
    zoneOutOfRange,   // the station's time zone is not a finite number of at most 24 hours
};

// A date written YYYY-MM-DD (exactly ten characters, a day of the Gregorian calendar,
// years 1900 to 2100). Fails with notADate or dateOutOfRange.
std::expected<std::chrono::sys_days, SpanError> parseIsoDate(std::string_view text);

// What the command line asks: each option as given, absent when not.
struct SpanRequest {
    std::optional<std::string> from;
    std::optional<std::string> to;  // the last day, inclusive
    std::optional<int> days;
};

// The days the request names: from --from (when absent: the day that holds the instant
// now in the zone) to --to, or for --days (default 7) days, inside the years 1900 to
// 2100 of UTC, the days being those of the zone.
std::expected<TideSpan, SpanError> makeTideSpan(const SpanRequest& request, const TideZone& zone,
                                                std::chrono::system_clock::time_point now);

// Whether a station's standard zone is finite and at most widestTimeZoneHours from UTC
// (else zoneOutOfRange).
std::expected<void, SpanError> checkStationZone(double timeZoneHours);

// One line without the program's prefix, naming what was given and what is allowed;
// zoneName as zoneHeadingName gives it, stationZoneHours for zoneOutOfRange.
std::string describeSpanError(SpanError error, const SpanRequest& request,
                              std::string_view zoneName, double stationZoneHours = 0.0);

}  // namespace estuvane
