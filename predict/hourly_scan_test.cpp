#include "predict/hourly_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_support/prediction_stations.h"

namespace estuvane {
namespace {

// Every change of sign of the slope, by the direct slope every 20 seconds: two or three
// inside one hour included (a shoulder of a strong overtide, a small wiggle at low water).
std::vector<TideExtreme> signChanges(const PredictionStation& station, UtcHours from, UtcHours to) {
    constexpr double step = 20.0 / 3600.0;
    std::vector<TideExtreme> found;
    double before = directTide(station, from).slope;
    for (UtcHours t = from + step; t <= to; t += step) {
        const double slope = directTide(station, t).slope;
        if ((before > 0.0) != (slope > 0.0)) {
            found.push_back(TideExtreme{t - step / 2.0, directTide(station, t).height,
                                        before > 0.0 ? TideKind::high : TideKind::low,
                                        TideRank::single});
        }
        before = slope;
    }
    return found;
}

// The raw extrema of generated stations over four days: as many as the direct slope
// changes sign, of the same kinds, within a minute, and at each the slope is zero (to
// 0.0001 hour of time at the tide's curvature there).
TEST(HourlyScanTest, EveryExtremumIsFoundAndIsWhereTheSlopeIsZero) {
    int extremaInsideAnHour = 0;
    for (unsigned seed = 100; seed < 140; ++seed) {
        SCOPED_TRACE(seed);
        const PredictionStation station = generatedStation(seed);
        const UtcHours from = utcHoursOf(2026, 1, 1) + 24.0 * (seed % 50);
        std::vector<TideExtreme> fast;
        scanExtrema(station, from, from + 96.0, fast);
        const std::vector<TideExtreme> slow = signChanges(station, from, from + 96.0);
        ASSERT_EQ(fast.size(), slow.size());
        for (std::size_t i = 0; i < slow.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(fast[i].kind, slow[i].kind);
            EXPECT_NEAR(fast[i].time - slow[i].time, 0.0, 1.0 / 60.0);
            const DirectTide at = directTide(station, fast[i].time);
            EXPECT_LE(std::fabs(at.slope), 1e-4 * std::fabs(at.curvature) + 1e-12);
            EXPECT_NEAR(fast[i].height, at.height, 1e-6);
            if (i > 0 &&
                wholeHourAtOrBefore(fast[i].time) == wholeHourAtOrBefore(fast[i - 1].time)) {
                ++extremaInsideAnHour;
            }
        }
    }
    EXPECT_GT(extremaInsideAnHour, 0);  // the stations hold some
}

}  // namespace
}  // namespace estuvane
