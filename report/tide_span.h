// The span of a tide table or plot, whole days of the station's zone time, and the
// ISO 8601 texts of its instants.
#pragma once

#include <chrono>
#include <string>

#include "base/tide_time.h"
#include "base/time_zone.h"

namespace estuvane {

struct TideSpan {
    std::chrono::sys_days firstDay{};  // the civil date of the first day in zone time
    int days = 0;                      // 1 to 400
    TideZone zone;                     // whose days these are and whose times are shown
};

// The first instant (00:00 in the zone) of the first day, and of the day after the last,
// as UTC hours.
UtcHours spanStart(const TideSpan& span);
UtcHours spanEnd(const TideSpan& span);

// "2026-12-01T04:32" (years 0 to 9999).
std::string isoMinuteText(const CivilMinute& minute);
// The instant rounded to the minute in the zone, "2026-12-01T04:32"; in UTC with the
// designator, "2026-12-01T12:32Z".
std::string isoZoneTime(UtcHours instant, ZoneOffset zone);
std::string isoUtcTime(UtcHours instant);
// The instant rounded to the minute in the zone with the zone's offset at that instant,
// "2026-12-01T04:32-08:00", "2026-07-01T05:32-07:00".
std::string isoZoneTimeWithOffset(UtcHours instant, const TideZone& zone);
// The civil date and time in the zone, to the minute.
CivilMinute zoneMinuteOf(UtcHours instant, const TideZone& zone);
// "2026-12-01" (years 0 to 9999).
std::string isoDate(std::chrono::sys_days day);
// The span's days for a heading: "2026-12-01 to 2026-12-30", or "2026-12-01" for one day.
std::string spanDaysText(const TideSpan& span);

// The zone as an offset from UTC, "UTC-08:00" for 8 hours west, "UTC+05:30" for 5.5 hours
// east, "UTC" for 0; rounded to the minute.
std::string zoneOffsetName(ZoneOffset zone);
// The zone as a heading names it: "zone time UTC-08:00" for a fixed zone (the station's
// standard zone, "zone time UTC" for UTC), "local time America/Los_Angeles" for a zone of
// the database.
std::string zoneHeadingName(const TideZone& zone);

}  // namespace estuvane
