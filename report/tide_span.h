// The span of a tide table or plot, whole days of the station's zone time, and the
// ISO 8601 texts of its instants.
#pragma once

#include <chrono>
#include <string>

#include "base/tide_time.h"

namespace estuvane {

struct TideSpan {
    std::chrono::sys_days firstDay{};  // the civil date of the first day in zone time
    int days = 0;                      // 1 to 400
    double timeZoneHours = 0.0;        // west positive: UTC = zone time + timeZoneHours
};

// 00:00 zone time of the first day, and of the day after the last, as UTC hours.
UtcHours spanStart(const TideSpan& span);
UtcHours spanEnd(const TideSpan& span);

// "2026-12-01T04:32" (years 0 to 9999).
std::string isoMinuteText(const CivilMinute& minute);
// The instant rounded to the minute in the zone, "2026-12-01T04:32"; in UTC with the
// designator, "2026-12-01T12:32Z".
std::string isoZoneTime(UtcHours instant, double timeZoneHours);
std::string isoUtcTime(UtcHours instant);
// "2026-12-01" (years 0 to 9999).
std::string isoDate(std::chrono::sys_days day);
// The span's days for a heading: "2026-12-01 to 2026-12-30", or "2026-12-01" for one day.
std::string spanDaysText(const TideSpan& span);

// The zone as an offset from UTC, "UTC-08:00" for 8 hours west, "UTC+05:30" for 5.5 hours
// east, "UTC" for 0; rounded to the minute.
std::string zoneOffsetName(double timeZoneHours);

}  // namespace estuvane
