#include "report/prediction_station.h"

#include <gtest/gtest.h>

#include <string>

#include "base/constituents.h"
#include "predict/astronomy.h"

namespace estuvane {
namespace {

// The reductions and the prediction number the constituents each in their own table:
// both must list the same names in the same order.
TEST(PredictionStationTest, BothConstituentTablesListTheSameNamesInOrder) {
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        EXPECT_EQ(constituentTable[j].name, ConstituentNames[j + 1]) << j;
    }
}

TEST(PredictionStationTest, TakesEveryConstantTheZoneAndTheUnit) {
    for (const HeightUnit unit : {HeightUnit::feet, HeightUnit::metres}) {
        SCOPED_TRACE(unit == HeightUnit::metres ? "metres" : "feet");
        Station station;
        station.header.unit = unit;
        station.header.zone = ZoneOffset::fromWestHours(-9.5);
        for (std::size_t n = 1; n <= constituentCount; ++n) {
            station.constants.amplitude[n] = 0.01 * static_cast<double>(n);
            station.constants.epoch[n] = 10.0 * static_cast<double>(n);
        }
        const PredictionStation prediction = predictionStationOf(station);
        EXPECT_EQ(prediction.unit, unit);
        EXPECT_EQ(prediction.zone.westHours(), -9.5);
        EXPECT_EQ(prediction.amplitude[0], 0.01);           // M2
        EXPECT_EQ(prediction.zoneEpochDegrees[36], 370.0);  // MS4
    }
}

}  // namespace
}  // namespace estuvane
