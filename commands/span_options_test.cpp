/*
 * Feeds tables of option values and fixed instants to the span functions and expects either an
 * exact span or an exact error. Each call of makeTideSpan is given its own clock value, so the
 * results do not depend on the day the tests run. Zones are written in hours west of Greenwich:
 * 8.0 is UTC-8 and -9.0 is UTC+9. Before a test of makeTideSpan reads a result, it asserts that
 * the call succeeded or failed as expected.
 */
#include "commands/span_options.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace estuvane {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

TEST(ParseIsoDate, TakesExactlyADayOfTheCalendar) {
    struct Case {
        std::string_view text;
        std::expected<sys_days, SpanError> expected;
    };
    // Holds only the error; each row that uses it converts it to the expected type of the table.
    const auto notADate = std::unexpected(SpanError::notADate);
    const auto outside = std::unexpected(SpanError::dateOutOfRange);
    // The refused texts fail at different steps. "2026-1-01" has the wrong length, "+026-12-01"
    // has ten characters but no digit in front, and "2026-04-31" fits the pattern but is no day.
    // "0000-01-01" is a day of the calendar, so it counts as out of range and not as a bad date.
    const std::vector<Case> cases{
        {"2026-12-01", sys_days{2026y / 12 / 1}},
        {"1900-01-01", sys_days{1900y / 1 / 1}},
        {"2100-12-31", sys_days{2100y / 12 / 31}},
        {"2000-02-29", sys_days{2000y / 2 / 29}},
        {"1899-12-31", outside},
        {"2101-01-01", outside},
        {"0000-01-01", outside},
        {"1900-02-29", notADate},  // no leap day in 1900
        {"2026-13-01", notADate},
        {"2026-00-10", notADate},
        {"2026-04-31", notADate},
        {"2026-12-00", notADate},
        {"2026-1-01", notADate},
        {"2026/12/01", notADate},
        {"20261201", notADate},
        {" 2026-12-01", notADate},
        {"2026-12-01 ", notADate},
        {"2026-12-01T00:00", notADate},
        {"+026-12-01", notADate},
        {"2026-12-0x", notADate},
        {"", notADate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing the whole expected covers both sides: an error never equals a date, and two
        // errors are equal only when they are the same one.
        EXPECT_EQ(parseIsoDate(c.text), c.expected);
    }
}

TEST(MakeTideSpan, ChecksTheDaysAndTheYearsPredicted) {
    struct Case {
        std::optional<std::string> from;
        // A plain int, so each row gives --days; the default is left to a later test.
        int days;
        double timeZoneHours;
        std::expected<TideSpan, SpanError> expected;
    };
    // Each row names --from, so this instant is never used and only fills the parameter.
    const auto now = std::chrono::system_clock::time_point{};
    // The rows come in pairs around each limit: 400 days pass and 401 do not, 1 passes and 0 does
    // not. For a zone nine hours east, 1900-01-01 begins at 15:00 UTC on the last day of 1899 and
    // is refused, while 1900-01-02 begins at 15:00 UTC on 1 January and passes.
    const std::vector<Case> cases{
        {"2026-12-01", 30, 8.0,
         TideSpan{sys_days{2026y / 12 / 1}, 30, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}},
        {"2026-12-01", 1, 8.0,
         TideSpan{sys_days{2026y / 12 / 1}, 1, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}},
        {"2026-12-01", 400, -9.0,
         TideSpan{sys_days{2026y / 12 / 1}, 400, TideZone::fixed(ZoneOffset::fromWestHours(-9.0))}},
        {"2100-12-02", 30, 0.0,
         TideSpan{sys_days{2100y / 12 / 2}, 30,
                  TideZone::fixed(ZoneOffset::fromWestHours(0.0))}},  // ends 12-31
        {"2100-12-03", 30, 0.0, std::unexpected(SpanError::spanPastEnd)},
        {"2100-12-31", 1, 0.0,
         TideSpan{sys_days{2100y / 12 / 31}, 1, TideZone::fixed(ZoneOffset::fromWestHours(0.0))}},
        // The predicted years are UTC's: a zone west of Greenwich ends them early, one
        // east of it begins them late.
        {"2100-12-31", 1, 8.0, std::unexpected(SpanError::spanPastEnd)},
        {"2100-12-31", 1, -9.0,
         TideSpan{sys_days{2100y / 12 / 31}, 1, TideZone::fixed(ZoneOffset::fromWestHours(-9.0))}},
        {"1900-01-01", 1, -9.0, std::unexpected(SpanError::spanBeforeStart)},
        {"1900-01-01", 1, 8.0,
         TideSpan{sys_days{1900y / 1 / 1}, 1, TideZone::fixed(ZoneOffset::fromWestHours(8.0))}},
        {"1900-01-02", 1, -9.0,
         TideSpan{sys_days{1900y / 1 / 2}, 1, TideZone::fixed(ZoneOffset::fromWestHours(-9.0))}},
        {"2026-12-01", 0, 8.0, std::unexpected(SpanError::daysOutOfRange)},
        {"2026-12-01", -3, 8.0, std::unexpected(SpanError::daysOutOfRange)},
        {"2026-12-01", 401, 8.0, std::unexpected(SpanError::daysOutOfRange)},
        {"2026-12-1", 30, 8.0, std::unexpected(SpanError::notADate)},
        {"1899-12-31", 30, 8.0, std::unexpected(SpanError::dateOutOfRange)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.value_or("(none)") << " " << c.days);
        const auto span =
            makeTideSpan({c.from, std::nullopt, c.days},
                         TideZone::fixed(ZoneOffset::fromWestHours(c.timeZoneHours)), now);
        // Has to stop the test on a mismatch, since the branches below read the value or the error
        // of both results, and the one not held must not be read.
        ASSERT_EQ(span.has_value(), c.expected.has_value());
        if (span) {
            EXPECT_EQ(span->firstDay, c.expected->firstDay);
            EXPECT_EQ(span->days, c.expected->days);
            // Checks the zone through its effect: a wrong offset would move the instant at which
            // the first day begins.
            EXPECT_EQ(spanStart(*span), spanStart(*c.expected));
        } else {
            EXPECT_EQ(span.error(), c.expected.error());
        }
    }
}

TEST(CheckStationZone, RefusesAZoneBeyondADayOrNotFinite) {
    EXPECT_TRUE(checkStationZone(8.0).has_value());
    // The limit itself is allowed, and the sign does not matter.
    EXPECT_TRUE(checkStationZone(-24.0).has_value());
    EXPECT_EQ(checkStationZone(24.5).error(), SpanError::zoneOutOfRange);
    // NaN has a case of its own because a check of the size alone would let it through.
    EXPECT_EQ(checkStationZone(std::numeric_limits<double>::quiet_NaN()).error(),
              SpanError::zoneOutOfRange);
}

// Without --from the span is today and the next six days of the zone, which near
// midnight differs from the day in UTC; in a zone with daylight time, the day of its
// own offset that day.
TEST(MakeTideSpan, DefaultsToTodayAndSixDaysMoreInTheZone) {
    struct Case {
        // In whole seconds, which convert to the clock's own time point without loss.
        std::chrono::sys_seconds now;
        std::optional<TideZone> zone;
        sys_days expected;
    };
    const auto fixed = [](double hoursWest) {
        return TideZone::fixed(ZoneOffset::fromWestHours(hoursWest));
    };
    // The first rows step over midnight at UTC-8: 07:00 UTC is still the day before, 08:00 is the
    // new day. In the half-hour zone 14:29 UTC is 23:59, the last minute of the 31st. In the last
    // row 07:30 UTC is 00:30 on 4 July at -7, but would be 23:30 on the 3rd at -8, so it passes
    // only with the daylight offset.
    const std::vector<Case> cases{
        {sys_days{2026y / 12 / 30} + 8h, fixed(8.0), sys_days{2026y / 12 / 30}},
        {sys_days{2027y / 1 / 1} + 7h, fixed(8.0), sys_days{2026y / 12 / 31}},  // 23:00
        {sys_days{2027y / 1 / 1} + 8h, fixed(8.0), sys_days{2027y / 1 / 1}},
        {sys_days{2026y / 12 / 31} + 15h, fixed(-9.0), sys_days{2027y / 1 / 1}},  // Tokyo
        {sys_days{2026y / 12 / 31} + 14h + 29min, fixed(-9.5), sys_days{2026y / 12 / 31}},
        // 06:30 UTC: 23:30 of the day before in PDT (-7), not yet midnight as PST would say.
        {sys_days{2026y / 7 / 4} + 6h + 30min, TideZone::named("America/Los_Angeles"),
         sys_days{2026y / 7 / 3}},
        {sys_days{2026y / 7 / 4} + 7h + 30min, TideZone::named("America/Los_Angeles"),
         sys_days{2026y / 7 / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now.time_since_epoch().count());
        // A row without a zone stops here, so the default zone in value_or is never the one
        // tested.
        ASSERT_TRUE(c.zone.has_value());
        // The empty request leaves out all three options, so both the first day and the length
        // come from defaults.
        const auto span = makeTideSpan({}, c.zone.value_or(TideZone{}), c.now);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->firstDay, c.expected);
        EXPECT_EQ(span->days, defaultSpanDays);
        // Ties the constant to the seven days in the test's name; the check before it would follow
        // a changed default.
        EXPECT_EQ(defaultSpanDays, 7);
    }
}

// --to is inclusive; it and --days are one or the other.
TEST(MakeTideSpan, ToNamesTheLastDay) {
    struct Case {
        SpanRequest request;
        // The number of days the span must have, or the error.
        std::expected<int, SpanError> days;
    };
    // 2026-01-01 to 2027-02-04 is 365 + 34 days apart, which makes 400 with both ends counted; one
    // day more is refused. In the last row --to and --days agree on five days and are still
    // refused together.
    const std::vector<Case> cases{
        {{"2026-12-01", "2026-12-01", std::nullopt}, 1},
        {{"2026-12-01", "2026-12-31", std::nullopt}, 31},
        {{"2026-01-01", "2027-02-04", std::nullopt}, 400},
        {{"2026-01-01", "2027-02-05", std::nullopt}, std::unexpected(SpanError::daysOutOfRange)},
        {{"2026-12-02", "2026-12-01", std::nullopt}, std::unexpected(SpanError::toBeforeFrom)},
        {{"2026-12-01", "2026-12-32", std::nullopt}, std::unexpected(SpanError::toNotADate)},
        {{"2026-12-01", "2101-01-01", std::nullopt}, std::unexpected(SpanError::toOutOfRange)},
        {{"2026-12-01", "2026-12-05", 5}, std::unexpected(SpanError::toWithDays)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.to.value_or(""));
        const auto span =
            makeTideSpan(c.request, TideZone::fixed(ZoneOffset::fromWestHours(8.0)), {});
        ASSERT_EQ(span.has_value(), c.days.has_value());
        if (span) {
            EXPECT_EQ(span->days, *c.days);
        } else {
            EXPECT_EQ(span.error(), c.days.error());
        }
    }
}

// The errors are passed in by hand and makeTideSpan is not run, so a request needs only the fields
// its message quotes.
TEST(DescribeSpanError, NamesWhatWasGivenAndWhatIsAllowed) {
    const std::string_view zone = "zone time UTC-08:00";
    EXPECT_EQ(describeSpanError(SpanError::notADate, {"12/01/2026", {}, 30}, zone),
              "--from \"12/01/2026\" is not a date written YYYY-MM-DD");
    EXPECT_EQ(describeSpanError(SpanError::daysOutOfRange, {{}, {}, 401}, zone),
              "--days 401 is outside 1 to 400 days");
    EXPECT_EQ(describeSpanError(SpanError::spanPastEnd, {"2100-12-15", {}, 30}, zone),
              "30 days from \"2100-12-15\" in zone time UTC-08:00 end after 2100-12-31 24:00 "
              "UTC, the end of the predicted years");
    // Only the escape character is replaced; the printable rest of the sequence stays, so the user
    // can still recognise the input.
    EXPECT_EQ(describeSpanError(SpanError::notADate, {"\x1b[2J", {}, 30}, zone),
              "--from \"?[2J\" is not a date written YYYY-MM-DD");
    // The request lists the first day before the last, while the message names --to first; swapped
    // arguments would show here.
    EXPECT_EQ(describeSpanError(SpanError::toBeforeFrom, {"2026-12-02", "2026-12-01", {}}, zone),
              "--to \"2026-12-01\" is before the first day \"2026-12-02\"");
}

}  // namespace
}  // namespace estuvane
