#include "base/time_zone.h"

#include <date/tz.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace estuvane {

namespace {

constexpr std::size_t longestZoneName = 64;
constexpr double secondsPerHour = 3600.0;

// 1900-01-01 00:00 UTC, the origin of UtcHours.
const std::chrono::sys_days timeOrigin{std::chrono::year{1900} / 1 / 1};

std::chrono::sys_seconds sysSecondsOf(UtcHours instant) {
    return timeOrigin + std::chrono::seconds{std::llround(std::floor(instant * secondsPerHour))};
}

UtcHours utcHoursOfSys(std::chrono::sys_seconds instant) {
    return static_cast<double>((instant - timeOrigin).count()) / secondsPerHour;
}

bool plausibleZoneName(std::string_view name) {
    if (name.empty() || name.size() > longestZoneName) return false;
    for (char c : name) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

}  // namespace

TideZone TideZone::fixed(ZoneOffset offset) {
    TideZone zone;
    zone.fixed_ = offset;
    return zone;
}

std::optional<TideZone> TideZone::named(std::string_view name) {
    if (!plausibleZoneName(name)) return std::nullopt;
    // The database reader reports a missing name (or a database it cannot read) by
    // throwing; here that is simply no such zone.
    try {
        TideZone zone;
        zone.zone_ = date::locate_zone(name);
        zone.name_ = std::string(name);
        return zone;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ZoneOffset TideZone::offsetAt(UtcHours instant) const {
    if (zone_ == nullptr) return fixed_;
    const date::sys_info info = zone_->get_info(sysSecondsOf(instant));
    return ZoneOffset::fromEastHours(static_cast<double>(info.offset.count()) / secondsPerHour);
}

UtcHours TideZone::dayStart(std::chrono::sys_days civilDay) const {
    if (zone_ == nullptr) {
        return fixed_.utcFromZone(utcHoursOfSys(std::chrono::sys_seconds{civilDay}));
    }
    const date::local_seconds midnight{civilDay.time_since_epoch()};
    const date::local_info info = zone_->get_info(midnight);
    std::chrono::sys_seconds start{};
    switch (info.result) {
        case date::local_info::unique:
        case date::local_info::ambiguous:  // the earlier of the two midnights
            start = std::chrono::sys_seconds{(midnight - info.first.offset).time_since_epoch()};
            break;
        case date::local_info::nonexistent:  // the day begins when the gap ends
            start = info.second.begin;
            break;
    }
    return utcHoursOfSys(start);
}

std::string isoOffsetText(ZoneOffset offset) {
    const long offsetMinutes = std::lround(offset.eastHours() * 60.0);
    const long magnitude = std::labs(offsetMinutes);
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

}  // namespace estuvane
