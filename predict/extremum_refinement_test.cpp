#include "predict/extremum_refinement.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

// The Newton steps side by side against the one-point step, to the bit: located and not,
// h'' of the wrong sign, zero and huge, steps landing outside the hour, a high and a
// low; seven points, so that the last vector is part full.
TEST(ExtremumRefinementTest, StepsSideBySideAreTheOnePointStepsToTheBit) {
    const PredictionStation station = stationOf({{"M2", 1.0}, {"K1", 0.3}});
    const ExtremumRefiner refiner(station);
    const YearArguments year = yearArgumentsOf(2026);
    std::vector<double> re(refiner.count()), im(refiner.count());
    refiner.phasorsOfYear(year, year.startUtcHours, re.data(), im.data());
    const HourPhasors at{re.data(), im.data(), 5};
    struct Row {
        LocalTide local;
        int minutesBack;
        TideKind kind;
    };
    const std::vector<Row> rows{
        {{1.2, 0.01, -0.8, 0.05}, 30, TideKind::high},  // located
        {{-1.1, -0.02, 0.7, -0.1}, 12, TideKind::low},  // located
        {{1.0, 0.01, 0.8, 0.05}, 30, TideKind::high},   // h'' of a low
        {{1.0, 0.5, -0.001, 0.0}, 0, TideKind::high},   // a step of hours
        {{0.3, -0.3, -0.4, 2.0}, 60, TideKind::high},   // lands after the hour
        {{0.3, 0.0, 0.0, 0.0}, 45, TideKind::low},      // flat: h'' zero
        {{-0.9, 1e-9, 3e2, -1e3}, 59, TideKind::low},   // located at a whole minute
    };
    NewtonPoints points;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        points.local[i] = rows[i].local;
        points.minutesBack[i] = rows[i].minutesBack;
        points.sign[i] = rows[i].kind == TideKind::high ? -1.0 : 1.0;
    }
    refiner.takeNewtonSteps(points, rows.size());
    std::size_t inHour = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        NewtonPoint point;
        point.minutesBack = rows[i].minutesBack;
        point.local = rows[i].local;
        refiner.takeNewtonStep(point, rows[i].kind);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(points.step[i]),
                  std::bit_cast<std::uint64_t>(point.step));
        EXPECT_EQ(points.curved[i] != 0, point.curved);
        EXPECT_EQ(points.located[i] != 0, point.located);
        const UtcHours hour = year.startUtcHours + 5.0;
        const ExtremumRefiner::Refined refined =
            refiner.refine(hour, at, rows[i].kind, point, 0, minutesPerHour);
        if (points.inHour[i] == 0) continue;  // refined further
        ++inHour;
        EXPECT_EQ(hour + points.offset[i], refined.extreme.time);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(points.height[i]),
                  std::bit_cast<std::uint64_t>(refined.extreme.height));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(points.curvature[i]),
                  std::bit_cast<std::uint64_t>(refined.curvature));
    }
    EXPECT_EQ(inHour, 3U);  // the located rows
}

}  // namespace
}  // namespace estuvane
