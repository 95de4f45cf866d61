/*
 * Converts between calendar dates and the hour count of UtcHours, going through the number of
 * whole days since 1900-01-01. Zone offsets are applied to the hour count and not to the date
 * fields, so a shift across midnight or a year's end needs no calendar rules of its own.
 */
#include "base/tide_time.h"

#include <chrono>
#include <cmath>

namespace estuvane {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr double hoursPerDay = 24.0;
constexpr double minutesPerHour = 60.0;

const sys_days referenceDay = sys_days{std::chrono::year{1900} / 1 / 1};

// Negative for dates before 1900.
double daysSinceReference(const year_month_day& date) {
    return static_cast<double>((sys_days{date} - referenceDay).count());
}

// Hours since 1900-01-01 00:00 of the date and hour on any clock (UTC or a zone's).
double hoursSinceReference(int year, int month, int day, double hourOfDay) {
    const year_month_day date{std::chrono::year{year},
                              std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    return daysSinceReference(date) * hoursPerDay + hourOfDay;
}

}  // namespace

UtcHours utcHoursOf(int year, int month, int day, double hourOfDay) {
    return UtcHours::fromHoursSince1900(hoursSinceReference(year, month, day, hourOfDay));
}

UtcHours utcHoursOfZoneTime(const CivilMinute& zoneTime, ZoneOffset zone) {
    return UtcHours::fromHoursSince1900(
        zone.utcFromZone(hoursSinceReference(zoneTime.year, zoneTime.month, zoneTime.day,
                                             zoneTime.hour + zoneTime.minute / minutesPerHour)));
}

UtcHours yearStartUtcHours(int year) {
    return utcHoursOf(year, 1, 1);
}

int utcYearOf(UtcHours instant) {
    // The floor matters before 1900, where a plain cast would round towards zero: -0.5 hours must
    // give day -1, which lies in 1899, and not day 0.
    const auto dayNumber =
        static_cast<std::int64_t>(std::floor(instant.hoursSince1900() / hoursPerDay));
    const year_month_day date{referenceDay + days{dayNumber}};
    return static_cast<int>(date.year());
}

CivilMinute civilMinuteOf(UtcHours instant, ZoneOffset zone) {
    // Rounds once, before the split into fields, so that 23:59:40 becomes 00:00 of the next day
    // and never minute 60.
    const double zoneMinutes =
        std::floor(zone.zoneFromUtc(instant.hoursSince1900()) * minutesPerHour + 0.5);
    const auto totalMinutes = static_cast<std::int64_t>(zoneMinutes);
    constexpr std::int64_t minutesPerDay = std::int64_t{24} * 60;
    std::int64_t dayNumber = totalMinutes / minutesPerDay;
    std::int64_t minuteOfDay = totalMinutes % minutesPerDay;
    // Division truncates towards zero, so a negative total leaves a negative remainder: -1 minute
    // gives day 0 and minute -1, corrected here to day -1 and minute 1439, that is 1899-12-31
    // 23:59.
    if (minuteOfDay < 0) {
        minuteOfDay += minutesPerDay;
        --dayNumber;
    }
    const year_month_day date{referenceDay + days{dayNumber}};
    return CivilMinute{static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                       static_cast<int>(unsigned{date.day()}), static_cast<int>(minuteOfDay / 60),
                       static_cast<int>(minuteOfDay % 60)};
}

}  // namespace estuvane
