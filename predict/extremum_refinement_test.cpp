#include "predict/extremum_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "predict/hourly_scan.h"
#include "test_support/prediction_stations.h"

namespace estuvane {
namespace {

// A flat top: M2 with a strong M4 (1.0, 0.2, 0.1, 0.08 and 0.3 foot of M2, S2, K1, O1
// and M4), its high water a shoulder where the slope stays near zero for most of an
// hour; and the same tide a million times and a billion times larger. Over a year every
// high and low is where the slope is zero and its height is the tide's there, to 0.001
// of the unit (1e-12 of the tide for the largest, beyond a double's reach otherwise).
TEST(ExtremumRefinementTest, EveryExtremumIsWhereTheSlopeIsZeroAndHasTheTidesHeight) {
    for (const double size : {1.0, 1e6, 1e9}) {
        SCOPED_TRACE(size);
        for (const double m4Epoch : {0.0, 60.0, 150.0, 250.0}) {
            SCOPED_TRACE(m4Epoch);
            PredictionStation station = stationOf({{"M2", 1.0 * size},
                                                   {"S2", 0.2 * size},
                                                   {"K1", 0.1 * size},
                                                   {"O1", 0.08 * size},
                                                   {"M4", 0.3 * size}});
            station.zoneEpochDegrees[4] = m4Epoch;  // M4
            const UtcHours from = utcHoursOf(2026, 1, 1);
            std::vector<TideExtreme> extrema;
            scanExtrema(station, from, from + 24.0 * 365, extrema);
            ASSERT_GT(extrema.size(), 1000U);
            double worstTime = 0.0, worstHeight = 0.0;
            for (const TideExtreme& e : extrema) {
                const DirectTide at = directTide(station, e.time);
                worstTime = std::max(worstTime, std::fabs(at.slope / at.curvature));
                worstHeight = std::max(worstHeight, std::fabs(e.height - at.height));
            }
            EXPECT_LT(worstTime, 1e-4);  // hours
            EXPECT_LT(worstHeight, std::max(0.001, 1e-12 * 1.68 * size));
        }
    }
}

}  // namespace
}  // namespace estuvane
