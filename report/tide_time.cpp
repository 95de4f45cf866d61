/*
 * Turns hours counted from a span's first midnight into whole minutes from 1970, and those minutes
 * into ISO 8601 texts. zoneMinute and utcMinute round to the minute, so isoMinute works on
 * integers alone and a time rounded up to midnight moves to the next date by itself. isoDate goes
 * through isoMinute, so both share one calendar conversion.
 */
#include "tide_time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace estuvane {

namespace {

std::int64_t minutesSinceUnixEpoch(std::chrono::sys_days day) {
    return std::int64_t{day.time_since_epoch().count()} * 1440;
}

// Floor division for minutes before 1970.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Division truncates toward zero, so a negative value with a remainder needs one less: -1 /
    // 1440 gives 0, corrected to -1, the day 1969-12-31.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

double spanHours(const TideSpan& span) {
    return 24.0 * span.days;
}

std::int64_t zoneMinute(const TideSpan& span, double hoursFromStart) {
    return minutesSinceUnixEpoch(span.firstDay) +
           static_cast<std::int64_t>(std::llround(hoursFromStart * 60.0));
}

std::int64_t utcMinute(const TideSpan& span, double hoursFromStart) {
    return minutesSinceUnixEpoch(span.firstDay) +
           static_cast<std::int64_t>(std::llround((hoursFromStart + span.timeZoneHours) * 60.0));
}

std::string isoMinute(std::int64_t minutes) {
    const std::int64_t day = floorDivide(minutes, 1440);
    // Lies in 0 to 1439 because day was rounded down: minute -1 gives 1439, which is 23:59.
    const std::int64_t minuteOfDay = minutes - day * 1440;
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{static_cast<int>(day)}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(minuteOfDay / 60), static_cast<int>(minuteOfDay % 60));
    return text;
}

std::string isoDate(std::chrono::sys_days day) {
    // Ten characters are the whole date only while the year has four digits.
    return isoMinute(minutesSinceUnixEpoch(day)).substr(0, 10);
}

std::string zoneOffsetName(double timeZoneHours) {
    // West positive in the station file; ISO offsets are east positive.
    const long offsetMinutes = std::lround(-timeZoneHours * 60.0);
    // Tested after rounding, so an offset below half a minute also reads "UTC".
    if (offsetMinutes == 0) return "UTC";
    const long magnitude = std::labs(offsetMinutes);
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

}  // namespace estuvane
