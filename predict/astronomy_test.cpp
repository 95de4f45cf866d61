/*
 * Checks the constituents' node factors, corrections and equilibrium arguments against tabulated
 * values, then the table's speeds against its own coefficients and the factors' range over two
 * centuries. A constituent's place in constituentTable is also its index in the arrays that
 * instantArgumentsAt and yearArgumentsOf return, so the tests look a name up once and read those
 * arrays with it. The last test covers the calendar conversions that supply the instants. The
 * tests share no state and can run in any order.
 */
#include "predict/astronomy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace estuvane {
namespace {

// An unknown name records a failure but does not stop the test: index 0 comes back, so the
// comparisons that follow are made against the table's first constituent.
std::size_t indexOf(std::string_view name) {
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (constituentTable[j].name == name) return j;
    }
    ADD_FAILURE() << "no constituent " << name;
    return 0;
}

// The published test values of the astronomy: f, u and V0 all taken at one instant.
TEST(AstronomyTest, InstantArgumentsMatchThePublishedTestValues) {
    // The rows can be checked against each other: M4 is M2 doubled, so on 1983-01-01 its u is 2 *
    // -2.131 = -4.262 and its V0 is 2 * 321.213 - 360 = 282.426.
    const struct {
        int year, month, day, hour;
        std::string_view name;
        double f, uDegrees, v0Degrees;
    } cases[] = {
        {1983, 1, 1, 0, "M2", 1.0027, -2.131, 321.213},
        {1983, 1, 1, 0, "S2", 1.0000, 0.000, 0.000},
        {1983, 1, 1, 0, "N2", 1.0027, -2.131, 313.323},
        {1983, 1, 1, 0, "K1", 1.0070, -8.867, 10.089},
        {1983, 1, 1, 0, "O1", 1.0109, 10.763, 311.124},
        {1983, 1, 1, 0, "M4", 1.0054, -4.262, 282.426},
        {1983, 1, 1, 0, "L2", 1.2541, 1.895, 149.102},
        {1983, 1, 1, 0, "M1", 0.9892, 108.545, 250.606},
        {1992, 7, 2, 12, "M2", 1.0001, 2.137, 305.223},
        {1992, 7, 2, 12, "S2", 1.0000, 0.000, 0.000},
        {1992, 7, 2, 12, "N2", 1.0001, 2.137, 315.276},
        {1992, 7, 2, 12, "K1", 1.0149, 8.794, 10.778},
        {1992, 7, 2, 12, "O1", 1.0236, -10.607, 294.445},
        {1992, 7, 2, 12, "M4", 1.0002, 4.274, 250.446},
        {1992, 7, 2, 12, "L2", 0.8969, 17.327, 115.170},
        {1992, 7, 2, 12, "M1", 1.7797, 165.424, 242.612},
        {2001, 12, 31, 0, "M2", 0.9978, -2.134, 337.997},
        {2001, 12, 31, 0, "S2", 1.0000, 0.000, 0.000},
        {2001, 12, 31, 0, "N2", 0.9978, -2.134, 32.121},
        {2001, 12, 31, 0, "K1", 1.0218, -8.697, 9.496},
        {2001, 12, 31, 0, "O1", 1.0346, 10.432, 328.501},
        {2001, 12, 31, 0, "M4", 0.9957, -4.269, 315.993},
        {2001, 12, 31, 0, "L2", 0.8634, 12.879, 103.872},
        {2001, 12, 31, 0, "M1", 1.8388, 165.178, 258.998},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day) + " " + std::string(c.name));
        const InstantArguments arguments =
            instantArgumentsAt(utcHoursOf(c.year, c.month, c.day, c.hour));
        const std::size_t j = indexOf(c.name);
        // The last digit shown, within one unit of rounding.
        EXPECT_NEAR(arguments.node[j].f, c.f, 0.00011);
        // A plain difference is enough for u, since no tabulated value lies near the jump at 180
        // degrees; the largest is 165.424.
        EXPECT_NEAR(arguments.node[j].uDegrees, c.uDegrees, 0.0011);
        // V0 wraps at 360, so the difference is folded first: 359.9995 against an expected 0.000
        // counts as -0.0005, not as almost a full turn.
        EXPECT_NEAR(signedDegrees(arguments.equilibriumDegrees[j] - c.v0Degrees), 0.0, 0.0011);
    }
}

// The year convention: f and u at mid-year, V0 at 00:00 UTC on 1 January.
TEST(AstronomyTest, YearArgumentsMatchThePublishedTestValues) {
    const struct {
        std::string_view name;
        double f, v0PlusU;
    } cases[] = {
        {"M2", 1.0001, 101.365}, {"S2", 1.0000, 0.000},   {"N2", 1.0001, 348.844},
        {"K1", 1.0150, 18.705},  {"O1", 1.0237, 78.711},  {"M4", 1.0002, 202.731},
        {"L2", 0.8974, 49.088},  {"M1", 1.7791, 305.004},
    };
    const YearArguments year = yearArgumentsOf(1992);
    EXPECT_EQ(year.startUtcHours, utcHoursOf(1992, 1, 1));
    // 1992 is a leap year. Whole hours are exact in a double, so equality needs no tolerance.
    EXPECT_EQ(year.endUtcHours - year.startUtcHours, 366.0 * 24.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::size_t j = indexOf(c.name);
        EXPECT_NEAR(year.nodeFactor[j], c.f, 0.00011);
        EXPECT_NEAR(signedDegrees(year.equilibriumPlusNodeDegrees[j] - c.v0PlusU), 0.0, 0.0011);
    }
}

// The speed of each constituent is the rate of its V0 (M1 also gains the perigee's turn
// through its u): the table's speeds and coefficients must tell the same story.
TEST(AstronomyTest, SpeedsAreTheRatesOfTheEquilibriumArguments) {
    // Rates of T, s, h, p, N and p1, in the order of the coefficients. All but the first are
    // degrees per Julian century over its 36525 * 24 = 876600 hours; the node's is negative
    // because it moves backwards. Coefficients 2, -2, 2, 0, 0, 0 give 30 - 1.0980 + 0.0821 =
    // 28.9841 degrees per hour.
    constexpr std::array<double, 6> ratesDegreesPerHour{15.0,
                                                        481267.8831 / 876600.0,
                                                        36000.768925 / 876600.0,
                                                        4069.034033 / 876600.0,
                                                        -1934.142008 / 876600.0,
                                                        1.719175 / 876600.0};
    for (const ConstituentAstronomy& c : constituentTable) {
        SCOPED_TRACE(std::string(c.name));
        double rate = 0.0;
        for (std::size_t k = 0; k < 6; ++k) rate += c.coefficients[k] * ratesDegreesPerHour[k];
        // Index 3 is the rate of p, one whole turn of which M1's coefficients leave to its u.
        if (c.name == "M1") rate += ratesDegreesPerHour[3];
        EXPECT_NEAR(c.speedDegreesPerHour, rate, 1e-9);
        EXPECT_GE(c.species(), 0);
        EXPECT_LE(c.species(), 8);
    }
}

// Over two node cycles every factor stays finite and near one, and every correction in
// [-180, 180): no formula divides by zero or leaves its range at some node.
TEST(AstronomyTest, NodeFactorsStayBoundedOverTheCentury) {
    // Steps of three years end at 2098 and fall at shifting phases of the 18.6-year node cycle.
    for (int year = 1900; year <= 2100; year += 3) {
        const YearArguments arguments = yearArgumentsOf(year);
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            SCOPED_TRACE(std::to_string(year) + " " + std::string(constituentTable[j].name));
            EXPECT_TRUE(std::isfinite(arguments.nodeFactor[j]));
            EXPECT_GT(arguments.nodeFactor[j], 0.4);
            EXPECT_LT(arguments.nodeFactor[j], 2.5);
            EXPECT_GE(arguments.equilibriumPlusNodeDegrees[j], 0.0);
            EXPECT_LT(arguments.equilibriumPlusNodeDegrees[j], 360.0);
        }
    }
}

TEST(TideTimeTest, CalendarConversionsRoundToTheMinuteWithTheirCarry) {
    EXPECT_EQ(utcHoursOf(1900, 1, 1).hoursSince1900(), 0.0);
    EXPECT_EQ(utcHoursOf(1900, 3, 1).hoursSince1900(),
              (31.0 + 28.0) * 24.0);  // 1900 is not a leap year
    // 2000 is divisible by 400 and so a leap year, unlike 1900.
    EXPECT_EQ(yearStartUtcHours(2001) - yearStartUtcHours(2000), 366.0 * 24.0);
    // Zones count hours west: 07:30 on 1 March less 8 is 23:30 on 29 February, and -9 moves 20:00
    // forward to 05:00 the next day. Half a minute rounds up and carries into the year; 59.49
    // minutes stays at 23:59.
    const struct {
        UtcHours instant;
        double zone = 0.0;
        CivilMinute expected;
    } cases[] = {
        {utcHoursOf(1999, 12, 31, 23.0 + 59.5 / 60.0), 0.0, {2000, 1, 1, 0, 0}},
        {utcHoursOf(1999, 12, 31, 23.0 + 59.49 / 60.0), 0.0, {1999, 12, 31, 23, 59}},
        {utcHoursOf(1992, 3, 1, 7.5), 8.0, {1992, 2, 29, 23, 30}},
        {utcHoursOf(1992, 2, 29, 20.0), -9.0, {1992, 3, 1, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instant.hoursSince1900());
        EXPECT_EQ(civilMinuteOf(c.instant, ZoneOffset::fromWestHours(c.zone)), c.expected);
        // Going back can miss by the half minute lost in rounding, which the first case reaches in
        // full, hence the small extra allowance.
        EXPECT_NEAR(utcHoursOfZoneTime(c.expected, ZoneOffset::fromWestHours(c.zone)) - c.instant,
                    0.0, 0.5 / 60.0 + 1e-9);
    }
    EXPECT_EQ(utcYearOf(yearStartUtcHours(1983)), 1983);
    // The year is taken without rounding to the minute: 3.6 milliseconds before midnight still
    // belongs to 1982.
    EXPECT_EQ(utcYearOf(yearStartUtcHours(1983) - 1e-6), 1982);
}

}  // namespace
}  // namespace estuvane
