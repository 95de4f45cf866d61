// The one time scale of the prediction: hours since 1900-01-01 00:00 UTC, and its
// conversion to and from calendar dates in UTC or in a station's zone time.
#pragma once

#include <cstdint>

#include "base/geo_convention.h"

namespace estuvane {

// Hours since 1900-01-01 00:00 UTC (no leap seconds: every day has 24 hours). A double
// holds it to better than a microsecond over 1900-2100.
using UtcHours = double;

// A calendar date and time of day, to the minute.
struct CivilMinute {
    int year = 1900;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59

    friend bool operator==(const CivilMinute&, const CivilMinute&) = default;
};

// Zone time is UTC less the hours west of the zone: UTC = zone.utcFromZone(zone time)
// (Pacific Standard Time is 8 h west).
UtcHours utcHoursOf(int year, int month, int day, double hourOfDay = 0.0);
UtcHours utcHoursOfZoneTime(const CivilMinute& zoneTime, ZoneOffset zone);

// 00:00 UTC on 1 January of the year.
UtcHours yearStartUtcHours(int year);
// The calendar year (UTC) that holds the instant.
int utcYearOf(UtcHours instant);

// The instant as a date and time in the zone (ZoneOffset{} for UTC), rounded to the
// nearest minute (a half minute rounds up), with the carry into the hour, day, month and
// year.
CivilMinute civilMinuteOf(UtcHours instant, ZoneOffset zone);

// Whether the instant, rounded to the nearest minute as civilMinuteOf lists it, falls in
// [from, to) (instants on whole minutes): a tide in a span's last half minute is listed
// under the next span, as its minute is.
// The minute of t is floor((t - from) 60 + 0.5) after from's, so no floor is needed.
inline bool listedWithin(UtcHours instant, UtcHours from, UtcHours to) {
    constexpr double minutesPerHour = 60.0;
    return (instant - from) * minutesPerHour >= -0.5 && (instant - to) * minutesPerHour < -0.5;
}

}  // namespace estuvane
