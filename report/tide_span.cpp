/*
 * Turns a span's days into UTC instants and instants into ISO texts. A time is first resolved to
 * the zone's offset, then to civil fields, and those go through one formatter that the dates
 * share, so the texts have one layout. The headings for days and zones are built on the same
 * pieces.
 */
#include "report/tide_span.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace estuvane {

namespace {

CivilMinute midnightOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), 0, 0};
}

}  // namespace

UtcHours spanStart(const TideSpan& span) {
    return span.zone.dayStart(span.firstDay);
}

UtcHours spanEnd(const TideSpan& span) {
    // The end is the start of the day after the last, not 24 hours times the days, so a span in
    // which the zone changes its clocks gets its true length.
    return span.zone.dayStart(span.firstDay + std::chrono::days{span.days});
}

std::string isoMinuteText(const CivilMinute& minute) {
    // The digits themselves where every field has its usual width (a tide table writes
    // two or three of these a row, and printf costs a thousand instructions each).
    const auto inRange = [](int value, int most) { return value >= 0 && value <= most; };
    if (inRange(minute.year, 9999) && inRange(minute.month, 99) && inRange(minute.day, 99) &&
        inRange(minute.hour, 99) && inRange(minute.minute, 99)) {
        std::string text = "0000-00-00T00:00";
        // Fills digits from the right, ending at index last: put(6, 12, 2) sets '2' at 6 and '1'
        // at 5. The loop runs by digits, not by value, so year 7 becomes "0007".
        const auto put = [&text](std::size_t last, int value, int digits) {
            for (int i = 0; i < digits; ++i, value /= 10) {
                text[last - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            }
        };
        put(3, minute.year, 4);
        put(6, minute.month, 2);
        put(9, minute.day, 2);
        put(12, minute.hour, 2);
        put(15, minute.minute, 2);
        return text;
    }
    // Negative or wider fields come here and may lengthen the text, as year 10000 does.
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", minute.year, minute.month,
                  minute.day, minute.hour, minute.minute);
    return text;
}

std::string isoZoneTime(UtcHours instant, ZoneOffset zone) {
    return isoMinuteText(civilMinuteOf(instant, zone));
}

std::string isoUtcTime(UtcHours instant) {
    return isoMinuteText(civilMinuteOf(instant, ZoneOffset{})) + "Z";
}

CivilMinute zoneMinuteOf(UtcHours instant, const TideZone& zone) {
    return civilMinuteOf(instant, zone.offsetAt(instant));
}

std::string isoZoneTimeWithOffset(UtcHours instant, const TideZone& zone) {
    // One offset serves both the digits and the suffix, so the two cannot disagree.
    const ZoneOffset offset = zone.offsetAt(instant);
    return isoMinuteText(civilMinuteOf(instant, offset)) + isoOffsetText(offset);
}

std::string isoDate(std::chrono::sys_days day) {
    // The cut at 10 characters fits a four-digit year only.
    return isoMinuteText(midnightOf(day)).substr(0, 10);
}

std::string spanDaysText(const TideSpan& span) {
    std::string text = isoDate(span.firstDay);
    if (span.days > 1) {
        text.append(" to ").append(isoDate(span.firstDay + std::chrono::days{span.days - 1}));
    }
    return text;
}

std::string zoneOffsetName(ZoneOffset zone) {
    // Rounding comes before the test for zero, so -0.0 and offsets under half a minute read "UTC".
    // An offset of 5.5 hours east gives 330 minutes, then "UTC+05:30".
    const long offsetMinutes = std::lround(zone.eastHours() * 60.0);
    if (offsetMinutes == 0) return "UTC";
    const long magnitude = std::labs(offsetMinutes);
    char text[48];
    std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

std::string zoneHeadingName(const TideZone& zone) {
    if (!zone.databaseName().empty()) return "local time " + zone.databaseName();
    // A zone without a database name has one fixed offset, so any instant will do to ask for it.
    return "zone time " + zoneOffsetName(zone.offsetAt(UtcHours{}));
}

}  // namespace estuvane
