// The zone a tide table's times are told in: a fixed offset from UTC (the station's
// standard zone, or UTC itself) or a zone of the system's time-zone database, with its
// daylight time, as the C library reads it. A named zone sets the process's TZ while it
// is asked: only the single-threaded tide commands ask it, and nothing after them reads
// local time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/tide_time.h"

namespace estuvane {

class TideZone {
  public:
    TideZone() = default;  // UTC
    // A fixed zone (Pacific Standard Time is 8 h west), finite.
    static TideZone fixed(ZoneOffset offset);
    // A zone of the system's database by its name ("America/Los_Angeles", "UTC"); none for
    // a name the database does not hold (or a name that is not printable ASCII of at most
    // 64 characters).
    static std::optional<TideZone> named(std::string_view name);

    // The zone's offset from UTC at the instant.
    ZoneOffset offsetAt(UtcHours instant) const;
    // The first instant of the civil day in the zone: its 00:00, or the end of a
    // daylight-saving gap that swallows its midnight.
    UtcHours dayStart(std::chrono::sys_days civilDay) const;
    // The database's name of the zone; empty for a fixed zone.
    const std::string& databaseName() const { return name_; }

  private:
    ZoneOffset fixed_;
    std::string name_;  // empty for a fixed zone
};

// "+05:30", "-08:00", "+00:00": the offset east of UTC, rounded to the minute, as ISO
// 8601 writes it after a time.
std::string isoOffsetText(ZoneOffset offset);

}  // namespace estuvane
