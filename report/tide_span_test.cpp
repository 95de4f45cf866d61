/*
 * Checks the span's limits and its ISO texts against literal strings, mostly as tables of cases
 * run in a loop with the case named on failure. Zones are built from hours west, so positive
 * numbers lie behind UTC. The cases gather where a date can slip: rounding over midnight, zones on
 * either side of UTC, month and year ends, and fields wider than their usual digits.
 */
#include "report/tide_span.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace estuvane {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using namespace std::chrono_literals;

constexpr sys_days december2026{2026y / 12 / 1};

TEST(TideDays, AnInstantInZoneTimeAndInUtc) {
    struct Case {
        double timeZoneHours;
        double hoursFromStart;  // zone hours from 00:00 of 2026-12-01
        std::string_view local;
        std::string_view utc;
    };
    // The minute is rounded before the date is formed: 23:59.6 becomes 00:00 of the next day,
    // while 29.4 minutes stay 29. In the last case 23:59 on 31 December, ten hours west, is 09:59
    // UTC in the new year.
    const std::vector<Case> cases{
        {8.0, 4.0 + 32.0 / 60.0, "2026-12-01T04:32", "2026-12-01T12:32Z"},
        {8.0, 16.5, "2026-12-01T16:30", "2026-12-02T00:30Z"},  // UTC on the next day
        {-9.0, 3.0, "2026-12-01T03:00", "2026-11-30T18:00Z"},  // east of Greenwich
        {-5.5, 0.25, "2026-12-01T00:15", "2026-11-30T18:45Z"},
        {0.0, 23.0 + 59.6 / 60.0, "2026-12-02T00:00", "2026-12-02T00:00Z"},  // rounds up
        {0.0, 29.4 / 60.0, "2026-12-01T00:29", "2026-12-01T00:29Z"},         // rounds down
        {10.0, 31 * 24.0 - 1.0 / 60.0, "2026-12-31T23:59", "2027-01-01T09:59Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "zone " << c.timeZoneHours << " hours " << c.hoursFromStart);
        const TideSpan span{december2026, 31,
                            TideZone::fixed(ZoneOffset::fromWestHours(c.timeZoneHours))};
        // Zone hours can be added straight to the start because a fixed offset has no clock
        // changes.
        const UtcHours instant = spanStart(span) + c.hoursFromStart;
        EXPECT_EQ(isoZoneTime(instant, ZoneOffset::fromWestHours(c.timeZoneHours)), c.local);
        EXPECT_EQ(isoUtcTime(instant), c.utc);
    }
}

TEST(TideDays, SpanDaysForAHeading) {
    EXPECT_EQ(spanDaysText({december2026, 30, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}),
              "2026-12-01 to 2026-12-30");
    EXPECT_EQ(spanDaysText({december2026, 31, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}),
              "2026-12-01 to 2026-12-31");
    EXPECT_EQ(spanDaysText({december2026, 1, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}),
              "2026-12-01");
    // The last day named is 31 days after the first, which crosses into the new year.
    EXPECT_EQ(spanDaysText({december2026, 32, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}),
              "2026-12-01 to 2027-01-01");
}

TEST(TideDays, SpanStartsAndEndsAtZoneMidnight) {
    const TideSpan seattle{december2026, 30, TideZone::fixed(ZoneOffset::fromWestHours(8.0))};
    EXPECT_EQ(isoUtcTime(spanStart(seattle)), "2026-12-01T08:00Z");
    EXPECT_EQ(isoUtcTime(spanEnd(seattle)), "2026-12-31T08:00Z");
    // Thirty days of 24 hours, as the zone is fixed.
    EXPECT_DOUBLE_EQ(spanEnd(seattle) - spanStart(seattle), 720.0);
    // Midnight nine hours east of UTC is 15:00 UTC on the day before, here also in the year before
    // and ahead of the 1970 epoch.
    const TideSpan tokyo{sys_days{1900y / 1 / 1}, 1,
                         TideZone::fixed(ZoneOffset::fromWestHours(-9.0))};
    EXPECT_EQ(isoUtcTime(spanStart(tokyo)), "1899-12-31T15:00Z");
}

TEST(TideDays, IsoDatesAcrossTheCalendar) {
    struct Case {
        sys_days day;
        std::string_view text;
    };
    // The ends of February are reached by stepping back from 1 March, so the calendar arithmetic
    // decides whether there is a 29th.
    const std::vector<Case> cases{
        {sys_days{1900y / 1 / 1}, "1900-01-01"},
        {sys_days{1900y / 3 / 1} - days{1}, "1900-02-28"},  // 1900 is no leap year
        {sys_days{2000y / 3 / 1} - days{1}, "2000-02-29"},  // 2000 is one
        {sys_days{1969y / 12 / 31}, "1969-12-31"},
        {sys_days{2100y / 12 / 31}, "2100-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isoDate(c.day), c.text);
    }
}

// The fields at and past the widths of "YYYY-MM-DDThh:mm": written as printf's
// "%04d-%02d-%02dT%02d:%02d" writes them.
TEST(TideDays, MinuteTextsAsPrintfWritesThem) {
    struct Case {
        CivilMinute minute;
        std::string_view text;
    };
    // The fields need not form a real date, since the formatter does not check them. All nines are
    // the largest values that take the direct digit path; 24:60 takes it too. Year 10000, month
    // 100 and the negative fields go to printf, where the sign counts towards the width: -1 gives
    // "-001", and day -3 follows its separator as "--3".
    const std::vector<Case> cases{
        {{2026, 12, 1, 4, 32}, "2026-12-01T04:32"},  {{0, 1, 1, 0, 0}, "0000-01-01T00:00"},
        {{7, 9, 9, 9, 9}, "0007-09-09T09:09"},       {{9999, 99, 99, 99, 99}, "9999-99-99T99:99"},
        {{10000, 1, 1, 0, 0}, "10000-01-01T00:00"},  {{-1, 1, 1, 0, 0}, "-001-01-01T00:00"},
        {{2026, 100, 1, 0, 0}, "2026-100-01T00:00"}, {{2026, 1, -3, 0, 0}, "2026-01--3T00:00"},
        {{2026, 1, 1, 24, 60}, "2026-01-01T24:60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isoMinuteText(c.minute), c.text);
    }
}

TEST(TideDays, ZoneOffsetsAreEastPositive) {
    struct Case {
        double timeZoneHours;
        std::string_view name;
    };
    // Negative zero must read plain "UTC". For -12.75 hours west the offset is 765 minutes east,
    // split into 12 and 45.
    const std::vector<Case> cases{
        {8.0, "UTC-08:00"}, {5.0, "UTC-05:00"}, {-9.0, "UTC+09:00"}, {-5.5, "UTC+05:30"},
        {0.0, "UTC"},       {-0.0, "UTC"},      {3.5, "UTC-03:30"},  {-12.75, "UTC+12:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.timeZoneHours);
        EXPECT_EQ(zoneOffsetName(ZoneOffset::fromWestHours(c.timeZoneHours)), c.name);
    }
}

}  // namespace
}  // namespace estuvane
