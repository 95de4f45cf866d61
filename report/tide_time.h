// The times of tide tables and plots: a span of whole days of the station's zone time,
// and the ISO 8601 texts of an instant in that zone and in UTC.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace estuvane {

// Whole days of the station's standard (zone) time. Instants within it are counted in
// hours of zone time from 00:00 of the first day.
struct TideSpan {
    std::chrono::sys_days firstDay{};  // the civil date of the first day in zone time
    int days = 0;                      // 1 to 400
    double timeZoneHours = 0.0;        // west positive: UTC = zone time + timeZoneHours
};

// Hours of the span, 24 a day.
double spanHours(const TideSpan& span);

// The instant hoursFromStart rounded to the nearest minute, as minutes from 1970-01-01
// 00:00: in zone time, and in UTC (the zone time plus the zone's hours).
std::int64_t zoneMinute(const TideSpan& span, double hoursFromStart);
std::int64_t utcMinute(const TideSpan& span, double hoursFromStart);

// "2026-12-01T04:32" for minutes from 1970-01-01 00:00 (years 0 to 9999).
std::string isoMinute(std::int64_t minutes);
// "2026-12-01" (years 0 to 9999).
std::string isoDate(std::chrono::sys_days day);

// The zone as an offset from UTC, "UTC-08:00" for 8 hours west, "UTC+05:30" for 5.5 hours
// east, "UTC" for 0; rounded to the minute.
std::string zoneOffsetName(double timeZoneHours);

}  // namespace estuvane
