#include "reduce/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace estuvane {
namespace {

constexpr double largest = std::numeric_limits<double>::max();
constexpr double smallestSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double pi = 3.141592653589793;

struct AngleCase {
    double angleDegrees;
    double expected;
};

TEST(NormalizeDegreesTest, ReducesToOneTurn) {
    const AngleCase cases[] = {
        {360.0, 0.0},
        {-360.0, 0.0},
        {-10.0, 350.0},
        {725.0, 5.0},
        {0.0, 0.0},
        {359.5, 359.5},
        {std::nextafter(360.0, 0.0), std::nextafter(360.0, 0.0)},
        {std::nextafter(720.0, 0.0), 359.9999999999999},
        {123456789.125, 189.125},
        {-359999999999999.75, 0.25},
        // Just below the limit where the quotient times 360 stops being exact.
        {999999999999999.875, 279.875},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.angleDegrees);
        EXPECT_EQ(normalizeDegrees(c.angleDegrees), c.expected);
    }
}

// A negative angle closer below a whole turn than the spacing of doubles near 360:
// 360 - 1E-20 rounds to 360, so the one-turn reduction gives 360, not 0.
TEST(NormalizeDegreesTest, TinyNegativeAnglesGiveAFullTurn) {
    const double cases[] = {-1e-20, -1e-300, -smallestSubnormal, -100 * smallestSubnormal,
                            -200 * smallestSubnormal};
    for (double angle : cases) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(normalizeDegrees(angle), 360.0);
    }
}

// From 1E15 on, floor(angle / 360) * 360 is no longer exact; the exact remainder is
// given, in [0, 360). Expected values are the exact remainders.
TEST(NormalizeDegreesTest, HugeAnglesGiveTheExactRemainder) {
    const AngleCase cases[] = {
        {1e15, 280.0},
        {-1e15, 80.0},
        {1e300, 0.0},
        {-1e300, 0.0},
        {largest, 128.0},
        {-largest, 232.0},
        {1152921504606846976.0, 136.0},   // 2^60
        {-1152921504606846976.0, 224.0},  // -2^60
        {9007199254740994.0, 34.0},       // 2^53 + 2
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.angleDegrees);
        const double reduced = normalizeDegrees(c.angleDegrees);
        EXPECT_EQ(reduced, c.expected);
        EXPECT_FALSE(std::signbit(reduced));  // never -0, which would print with a sign
    }
}

TEST(NormalizeDegreesTest, CheckedFormPassesFailuresOn) {
    EXPECT_EQ(normalizeDegrees(Checked(725.0)).value, 5.0);
    EXPECT_EQ(normalizeDegrees(Checked(largest) * 2.0).error, ErrorNumber::overflow);
    EXPECT_EQ(normalizeDegrees(Checked(1.0) / 0.0).error, ErrorNumber::divisionByZero);
}

// The angle is multiplied by pi/180 and handed to the library as it is: no reduction to
// one turn first, so sinDeg(180) is the sine of the double nearest pi, not 0.
TEST(CosSinDegTest, NoReductionBeforehand) {
    const double angles[] = {0.0, 30.0, 90.0, 180.0, 360.0, -720.0, 1e6, 1e300};
    for (double angle : angles) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(cosDeg(angle), std::cos(angle * 0.017453292519943295));
        EXPECT_EQ(sinDeg(angle), std::sin(angle * 0.017453292519943295));
    }
    EXPECT_NE(sinDeg(180.0), 0.0);
    EXPECT_NEAR(cosDeg(60.0), 0.5, 1e-15);
    EXPECT_NEAR(sinDeg(30.0), 0.5, 1e-15);
}

TEST(QuadrantArctangentTest, PlacesTheAngleInTheQuadrantOfThePoint) {
    const struct {
        double y;
        double x;
        double expectedRadians;
    } cases[] = {
        {0.0, 0.0, 0.0},
        {1.0, 0.0, pi / 2},
        {-1.0, 0.0, -pi / 2},
        {1.0, 1.0, pi / 4},
        {-1.0, 1.0, -pi / 4},
        {0.0, -1.0, pi},
        {1.0, -1.0, 3 * pi / 4},
        {-1.0, -1.0, 5 * pi / 4},
        {-1e-3, -1.0, pi + std::atan(1e-3)},
        {1e-30, 0.0, std::atan(1e-30 / static_cast<double>(2E-35f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
        const std::expected<double, ErrorNumber> angle = quadrantArctangent(c.y, c.x);
        ASSERT_TRUE(angle.has_value());
        EXPECT_NEAR(*angle, c.expectedRadians, 1e-15);
        EXPECT_GE(*angle, -pi / 2);
        EXPECT_LT(*angle, 3 * pi / 2);
    }
    // On the negative x axis the result is pi exactly.
    EXPECT_EQ(quadrantArctangent(0.0, -1.0).value(), pi);
}

// y / x overflowing must be reported, not hidden by the arctangent as pi/2.
TEST(QuadrantArctangentTest, OverflowOfTheQuotientFails) {
    const struct {
        double y;
        double x;
    } cases[] = {{1e300, 0.0}, {-1e300, 0.0}, {1e300, 1e-300}, {1e300, -1e-300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
        const std::expected<double, ErrorNumber> angle = quadrantArctangent(c.y, c.x);
        ASSERT_FALSE(angle.has_value());
        EXPECT_EQ(angle.error(), ErrorNumber::overflow);
    }
    EXPECT_EQ(quadrantArctangent(Checked(1.0) / 0.0, Checked(1.0)).error,
              ErrorNumber::divisionByZero);
}

}  // namespace
}  // namespace estuvane
