#include "base/time_zone.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace estuvane {

namespace {

constexpr std::size_t longestZoneName = 64;
constexpr double secondsPerHour = 3600.0;
constexpr long long secondsPerDay = 86'400;
// Seconds from 1900-01-01 00:00 UTC, the origin of UtcHours, to the C library's epoch.
constexpr long long secondsBefore1970 = 2'208'988'800;

long long epochSecondsOf(UtcHours instant) {
    return std::llround(std::floor(instant.hoursSince1900() * secondsPerHour)) - secondsBefore1970;
}

// Hours since 1900-01-01 00:00 of seconds since 1970-01-01 00:00, on any clock.
double hoursSince1900Of(long long epochSeconds) {
    return static_cast<double>(epochSeconds + secondsBefore1970) / secondsPerHour;
}

UtcHours utcHoursOf(long long epochSeconds) {
    return UtcHours::fromHoursSince1900(hoursSince1900Of(epochSeconds));
}

bool plausibleZoneName(std::string_view name) {
    if (name.empty() || name.size() > longestZoneName || name.front() == '/') return false;
    if (name.find("..") != std::string_view::npos) return false;  // never outside the database
    for (char c : name) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::string databaseDirectory() {
    const char* given = std::getenv("TZDIR");
    return given != nullptr && *given != '\0' ? given : "/usr/share/zoneinfo";
}

// A file of the database begins with the magic "TZif"; any other name the C library would
// take silently as UTC.
bool databaseHolds(std::string_view name) {
    std::ifstream file(databaseDirectory() + "/" + std::string(name), std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && std::string_view(magic, sizeof magic) == "TZif";
}

// The offset east of UTC, in seconds, of the named zone at the instant.
long long offsetEastSeconds(const std::string& name, long long epochSeconds) {
    // The C library caches the rules of the TZ it last read: set it only when it changes.
    static std::string current;
    if (current != name) {
        const std::string rule = ":" + name;
        setenv("TZ", rule.c_str(), 1);
        tzset();
        current = name;
    }
    const auto instant = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace

TideZone TideZone::fixed(ZoneOffset offset) {
    TideZone zone;
    zone.fixed_ = offset;
    return zone;
}

std::optional<TideZone> TideZone::named(std::string_view name) {
    if (!plausibleZoneName(name) || !databaseHolds(name)) return std::nullopt;
    TideZone zone;
    zone.name_ = std::string(name);
    return zone;
}

ZoneOffset TideZone::offsetAt(UtcHours instant) const {
    if (name_.empty()) return fixed_;
    return ZoneOffset::fromEastHours(
        static_cast<double>(offsetEastSeconds(name_, epochSecondsOf(instant))) / secondsPerHour);
}

/*
 * Local midnight L (seconds of the civil day, counted as if in UTC) is the instant t with
 * t + offset(t) = L. The offsets a day from either side bound every offset that can hold
 * at L; each gives a candidate t = L - offset, good when the zone has that offset at t.
 * Two good ones: the clock passed midnight twice, and the day begins at the first. None:
 * a change of the clock skipped midnight, and the day begins when the change ends, found
 * by halving the seconds between the two candidates (at most 18 halvings for a day).
 */
UtcHours TideZone::dayStart(std::chrono::sys_days civilDay) const {
    const long long midnight =
        static_cast<long long>(civilDay.time_since_epoch().count()) * secondsPerDay;
    if (name_.empty()) {
        return UtcHours::fromHoursSince1900(fixed_.utcFromZone(hoursSince1900Of(midnight)));
    }
    const long long before = offsetEastSeconds(name_, midnight - secondsPerDay);
    const long long after = offsetEastSeconds(name_, midnight + secondsPerDay);
    const long long early = midnight - std::max(before, after);
    const long long late = midnight - std::min(before, after);
    const bool earlyHolds = offsetEastSeconds(name_, early) == midnight - early;
    const bool lateHolds = offsetEastSeconds(name_, late) == midnight - late;
    if (earlyHolds) return utcHoursOf(early);
    if (lateHolds) return utcHoursOf(late);
    // The gap: the first second whose offset is the later day's.
    long long low = std::min(early, late), high = std::max(early, late);
    while (high - low > 1) {
        const long long middle = low + (high - low) / 2;
        if (offsetEastSeconds(name_, middle) == after) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return utcHoursOf(high);
}

std::string isoOffsetText(ZoneOffset offset) {
    const long offsetMinutes = std::lround(offset.eastHours() * 60.0);
    const long magnitude = std::labs(offsetMinutes);
    constexpr long twoDigitHours = 100L * 60;  // minutes
    if (magnitude < twoDigitHours) {  // the digits themselves: printf costs a thousand instructions
        std::string text = "+00:00";
        if (offsetMinutes < 0) text[0] = '-';
        const long hours = magnitude / 60, minutes = magnitude % 60;
        text[1] = static_cast<char>('0' + hours / 10);
        text[2] = static_cast<char>('0' + hours % 10);
        text[4] = static_cast<char>('0' + minutes / 10);
        text[5] = static_cast<char>('0' + minutes % 10);
        return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

}  // namespace estuvane
