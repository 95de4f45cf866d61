#include "base/tide_time.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace estuvane {
namespace {

// An instant is a double in all but name: no conversion slips an hour count or a
// duration in where an instant belongs, and it costs what a double costs.
static_assert(!std::is_convertible_v<double, UtcHours>);
static_assert(!std::is_convertible_v<UtcHours, double>);
static_assert(!std::is_constructible_v<UtcHours, double>);
static_assert(std::is_trivially_copyable_v<UtcHours>);
static_assert(sizeof(UtcHours) == sizeof(double));
static_assert(std::is_same_v<decltype(UtcHours{} - UtcHours{}), double>);
static_assert(std::is_same_v<decltype(UtcHours{} + 1.0), UtcHours>);

// The whole hours the scans start and end on, on both sides of the origin and on an
// hour itself.
TEST(TideTime, WholeHoursAroundAnInstant) {
    struct Case {
        double instant, before, after;
    };
    for (const Case& c : std::vector<Case>{{-0.5, -1.0, 0.0},
                                           {0.0, 0.0, 0.0},
                                           {7.25, 7.0, 8.0},
                                           {876'600.0 - 1e-6, 876'599.0, 876'600.0}}) {
        SCOPED_TRACE(c.instant);
        const UtcHours instant = UtcHours::fromHoursSince1900(c.instant);
        EXPECT_EQ(wholeHourAtOrBefore(instant).hoursSince1900(), c.before);
        EXPECT_EQ(wholeHourAtOrAfter(instant).hoursSince1900(), c.after);
    }
}

// The middle of a calendar year, where the prediction takes f and u: noon on 2 July in
// a common year, midnight starting 2 July in a leap year.
TEST(TideTime, TheMiddleOfAYear) {
    EXPECT_EQ(
        midpointOf(yearStartUtcHours(1999), yearStartUtcHours(2000)) - utcHoursOf(1999, 7, 2, 12.0),
        0.0);
    EXPECT_EQ(midpointOf(yearStartUtcHours(2000), yearStartUtcHours(2001)) - utcHoursOf(2000, 7, 2),
              0.0);
    const UtcHours noon = utcHoursOf(2026, 12, 1, 12.0);
    EXPECT_EQ(noon + 36.0 - noon, 36.0);
    EXPECT_EQ((noon - 12.0) - utcHoursOf(2026, 12, 1), 0.0);
    EXPECT_LT(noon - 1e-6, noon);
}

}  // namespace
}  // namespace estuvane
