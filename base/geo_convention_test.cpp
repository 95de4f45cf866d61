/*
 * Checks that a longitude or zone offset is the same value whether given from the east or the
 * west, and that the two clock conversions undo each other.
 */
#include "base/geo_convention.h"

#include <gtest/gtest.h>

#include <vector>

namespace estuvane {
namespace {

TEST(GeoConvention, EastAndWestAreOneValueSeenFromEitherSide) {
    EXPECT_EQ(Longitude::fromEastDegrees(139.77), Longitude::fromWestDegrees(-139.77));
    EXPECT_EQ(ZoneOffset::fromEastHours(9.0), ZoneOffset::fromWestHours(-9.0));
    struct Case {
        ZoneOffset zone;
        double zoneHours;
        double utcHours;
    };
    // Pacific Standard Time (8 h west): 04:00 there is 12:00 UTC; Tokyo (9 h east):
    // 21:00 there is 12:00 UTC.
    for (const Case& c : std::vector<Case>{{ZoneOffset::fromWestHours(8.0), 4.0, 12.0},
                                           {ZoneOffset::fromEastHours(9.0), 21.0, 12.0},
                                           {ZoneOffset{}, 12.0, 12.0}}) {
        SCOPED_TRACE(c.zone.westHours());
        // For 9 h east the stored west hours are -9: 21 + (-9) = 12, and back 12 - (-9) = 21.
        EXPECT_EQ(c.zone.utcFromZone(c.zoneHours), c.utcHours);
        EXPECT_EQ(c.zone.zoneFromUtc(c.utcHours), c.zoneHours);
        // The UTC row compares 0.0 with -0.0, which are equal.
        EXPECT_EQ(c.zone.eastHours(), -c.zone.westHours());
    }
}

}  // namespace
}  // namespace estuvane
