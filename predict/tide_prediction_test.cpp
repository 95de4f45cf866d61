#include "predict/tide_prediction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_support/prediction_stations.h"

namespace estuvane {
namespace {

// Heights every 6 minutes over a New Year, each against the direct sum of cosines with
// the arguments of its own year.
TEST(TidePredictionTest, HeightsOfASpanAreTheDirectSumWithEachYearsArguments) {
    for (const std::string& name : exampleStationNames()) {
        SCOPED_TRACE(name);
        const PredictionStation station = exampleStation(name);
        const UtcHours first = yearStartUtcHours(1996) - 50.0;
        const auto heights = predictHeights(station, first, 0.1, 1000);
        ASSERT_TRUE(heights.has_value());
        ASSERT_EQ(heights->size(), 1000u);
        for (std::size_t i = 0; i < heights->size(); ++i) {
            const UtcHours t = first + 0.1 * static_cast<double>(i);
            EXPECT_NEAR((*heights)[i], heightAt(station, yearArgumentsOf(utcYearOf(t)), t), 1e-9);
        }
    }
}

// With kappa' referred to the zone meridian, a high water predicted in zone hours is the
// same instant whatever the zone: G = kappa' + a * TZ.
TEST(TidePredictionTest, ZoneEpochsReferToTheZoneMeridian) {
    PredictionStation greenwich = stationOf({{"M2", 1.0}});
    greenwich.zoneEpochDegrees[0] = 100.0 + 5.0 * 28.9841042341;
    PredictionStation eastern = stationOf({{"M2", 1.0}});
    eastern.zoneEpochDegrees[0] = 100.0;
    eastern.zone = ZoneOffset::fromWestHours(5.0);
    const YearArguments year = yearArgumentsOf(2000);
    for (int step = 0; step < 30; ++step) {
        const UtcHours t = year.startUtcHours + 1.7 * step;
        EXPECT_NEAR(heightAt(greenwich, year, t), heightAt(eastern, year, t), 1e-12);
    }
}

TEST(TidePredictionTest, BadSpansGiveTheirErrorNumbers) {
    const PredictionStation station = stationOf({{"M2", 1.0}});
    const struct {
        const char* what = "";
        UtcHours first;
        double step = 0.0;
        std::size_t count = 0;
        ErrorNumber error = ErrorNumber::overflow;
    } cases[] = {
        {"before 1900", UtcHours{} - 1.0, 1.0, 10, ErrorNumber::yearOutOfRange},
        {"ending after 2100", utcHoursOf(2100, 12, 31), 1.0, 26, ErrorNumber::yearOutOfRange},
        {"a step of zero", UtcHours{}, 0.0, 10, ErrorNumber::overflow},
        {"a step not a number", UtcHours{}, std::nan(""), 10, ErrorNumber::overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = predictHeights(station, c.first, c.step, c.count);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_TRUE(predictHeights(station, utcHoursOf(2100, 12, 31), 1.0, 25).has_value());
}

}  // namespace
}  // namespace estuvane
