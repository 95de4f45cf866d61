/*
 * Holds the zones to expected offsets, day starts and texts; the named ones come from the system's
 * database, so those results depend on its 2026 rules. The two table-driven tests look a zone up
 * by name, end at the first name refused, then ask it about an instant or a day. Offsets count
 * positive to the west, so the ISO texts carry the opposite sign.
 */
#include "base/time_zone.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace estuvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

// The offsets of the system's database around its changes of daylight time (the rules
// as zdump lists them for 2026), west positive as the station file counts.
TEST(TideZone, OffsetsFollowTheDatabasesChanges) {
    struct Case {
        std::string_view zone;
        UtcHours instant;
        double hoursWest;
    };
    // Pairs straddle a change to show that the new offset holds from the very instant: 9.99 is
    // 09:59:24 UTC, still 8 h west, while 10.0 less 7 h is already 03:00.
    const std::vector<Case> cases{
        {"America/Los_Angeles", utcHoursOf(2026, 3, 8, 9.99), 8.0},  // 01:59 PST
        {"America/Los_Angeles", utcHoursOf(2026, 3, 8, 10.0), 7.0},  // 03:00 PDT
        {"America/Los_Angeles", utcHoursOf(2026, 11, 1, 8.99), 7.0},
        {"America/Los_Angeles", utcHoursOf(2026, 11, 1, 9.0), 8.0},
        {"Europe/London", utcHoursOf(2026, 3, 29, 0.99), 0.0},
        {"Europe/London", utcHoursOf(2026, 3, 29, 1.0), -1.0},
        {"Asia/Kolkata", utcHoursOf(2026, 7, 1), -5.5},
        {"Australia/Sydney", utcHoursOf(2026, 1, 1), -11.0},
        {"Australia/Sydney", utcHoursOf(2026, 7, 1), -10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.instant.hoursSince1900());
        const auto zone = TideZone::named(c.zone);
        ASSERT_TRUE(zone.has_value());
        EXPECT_DOUBLE_EQ(zone.value_or(TideZone{}).offsetAt(c.instant).westHours(), c.hoursWest);
    }
}

// A day begins at its 00:00; where a change skips midnight, when the change ends.
TEST(TideZone, DaysBeginAtMidnightOrWhenTheGapEnds) {
    struct Case {
        std::string_view zone;
        sys_days day;
        UtcHours start;
    };
    // Los Angeles loses an hour on 8 March, so its next day starts 23 h later, at 07:00 UTC.
    // Santiago's September midnight is skipped: 04:00 UTC is 01:00 at 3 h west.
    const std::vector<Case> cases{
        {"America/Los_Angeles", sys_days{2026y / 3 / 8}, utcHoursOf(2026, 3, 8, 8.0)},
        {"America/Los_Angeles", sys_days{2026y / 3 / 9}, utcHoursOf(2026, 3, 9, 7.0)},
        {"America/Santiago", sys_days{2026y / 9 / 6}, utcHoursOf(2026, 9, 6, 4.0)},  // 01:00
        {"America/Santiago", sys_days{2026y / 4 / 5}, utcHoursOf(2026, 4, 5, 4.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const auto zone = TideZone::named(c.zone);
        ASSERT_TRUE(zone.has_value());
        EXPECT_EQ(zone.value_or(TideZone{}).dayStart(c.day) - c.start, 0.0);
    }
    EXPECT_EQ(TideZone::fixed(ZoneOffset::fromWestHours(8.0)).dayStart(sys_days{2026y / 12 / 1}) -
                  utcHoursOf(2026, 12, 1, 8.0),
              0.0);
}

TEST(TideZone, NamesTheDatabaseLacksAreNone) {
    // A space is printable, so the names holding one must fail in the lookup itself; the escape
    // character already breaks the printable rule.
    for (std::string_view name : {"Mars/Olympus", "", "../../etc/passwd", "America/Los_Angeles ",
                                  "America/Los Angeles", "\x1b[2J"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TideZone::named(name).has_value());
    }
    EXPECT_EQ(TideZone::named("UTC").value_or(TideZone{}).databaseName(), "UTC");
    EXPECT_EQ(TideZone::fixed(ZoneOffset::fromWestHours(8.0)).databaseName(), "");
}

TEST(TideZone, OffsetTexts) {
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(8.0)), "-08:00");
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(-5.5)), "+05:30");
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(0.0)), "+00:00");
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(-12.75)), "+12:45");
    // Half a minute west rounds away from zero to a whole minute. Hours past 99 widen the text
    // instead of being cut.
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(0.5 / 60.0)), "-00:01");  // rounded
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(-(99.0 + 59.0 / 60.0))), "+99:59");
    EXPECT_EQ(isoOffsetText(ZoneOffset::fromWestHours(100.0)), "-100:00");
}

}  // namespace
}  // namespace estuvane
