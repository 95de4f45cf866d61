// The one time scale of the prediction: hours since 1900-01-01 00:00 UTC, and its
// conversion to and from calendar dates in UTC or in a station's zone time.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

#include "base/geo_convention.h"

namespace estuvane {

// UtcHours: an instant on the prediction's one time scale, held as hours since
// 1900-01-01 00:00 UTC (no leap seconds: every day has 24 hours; a double holds it to
// better than a microsecond over 1900-2100). A duration is a plain double of hours:
// instant + hours is an instant, instant - instant is hours. Nothing converts to or
// from double implicitly. Callers give fromHoursSince1900, + and - only finite hours
// whose results stay finite, so that no NaN or infinity is ever held: every instant the
// program makes comes from a date, a checked clock reading or another instant moved by a
// finite duration.
class UtcHours {
  public:
    constexpr UtcHours() = default;  // 1900-01-01 00:00 UTC
    static constexpr UtcHours fromHoursSince1900(double hours) { return UtcHours(hours); }
    constexpr double hoursSince1900() const { return hours_; }

    friend constexpr auto operator<=>(UtcHours, UtcHours) = default;

    friend constexpr UtcHours operator+(UtcHours instant, double hours) {
        return UtcHours(instant.hours_ + hours);
    }
    friend constexpr UtcHours operator+(double hours, UtcHours instant) {
        return UtcHours(hours + instant.hours_);
    }
    friend constexpr UtcHours operator-(UtcHours instant, double hours) {
        return UtcHours(instant.hours_ - hours);
    }
    // The hours from earlier to later (negative when later is the earlier).
    friend constexpr double operator-(UtcHours later, UtcHours earlier) {
        return later.hours_ - earlier.hours_;
    }
    constexpr UtcHours& operator+=(double hours) {
        hours_ += hours;
        return *this;
    }
    constexpr UtcHours& operator-=(double hours) {
        hours_ -= hours;
        return *this;
    }

  private:
    constexpr explicit UtcHours(double hours) : hours_(hours) {}
    double hours_ = 0.0;
};

// The whole hour (UTC) at or before, and at or after, the instant.
inline UtcHours wholeHourAtOrBefore(UtcHours instant) {
    return UtcHours::fromHoursSince1900(std::floor(instant.hoursSince1900()));
}
inline UtcHours wholeHourAtOrAfter(UtcHours instant) {
    return UtcHours::fromHoursSince1900(std::ceil(instant.hoursSince1900()));
}

// The instant halfway between a and b, rounded as 0.5 (a + b) of their hours since 1900
// (not as a + (b - a) / 2), the middle of a year the node factors are taken at.
inline UtcHours midpointOf(UtcHours a, UtcHours b) {
    return UtcHours::fromHoursSince1900(0.5 * (a.hoursSince1900() + b.hoursSince1900()));
}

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
