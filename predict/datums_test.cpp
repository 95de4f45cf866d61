#include "datums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "prediction_stations.h"

namespace estuvane {
namespace {

// Pure M2 of amplitude A: highs A above mean sea level and lows A below, two equal
// highs every tidal day and no inequality at all.
TEST(DatumsTest, PureSemidiurnalTideHasNoInequality) {
    constexpr double amplitude = 2.0;
    const auto datums = predictDatums(stationOf({{"M2", amplitude}}));
    ASSERT_TRUE(datums.has_value());
    // f(M2) averages to within 0.1 % of 1 over the node cycle.
    EXPECT_NEAR(datums->mhw - datums->msl, amplitude, 0.002 * amplitude);
    EXPECT_NEAR(datums->mlw - datums->msl, -amplitude, 0.002 * amplitude);
    EXPECT_NEAR(datums->msl, amplitude, 0.002 * amplitude);  // Z0: MSL above MLLW
    // Only the days across a 1 January, where f changes, hold two unequal highs.
    EXPECT_NEAR(datums->dhq, 0.0, 1e-4);
    EXPECT_NEAR(datums->dlq, 0.0, 1e-4);
    EXPECT_NEAR(datums->mtl, datums->msl, 1e-6);
    EXPECT_EQ(datums->daysWithoutHigh, 0);
    EXPECT_EQ(datums->daysWithThreeHighs, 0);
    EXPECT_EQ(datums->highCount, 2 * datums->tidalDayCount);
    EXPECT_EQ(datums->tideClass, TideClass::semidiurnal);
}

// Pure K1: one high in most tidal days (two in one day of about 27), none without, and
// the one high is the day's higher high.
TEST(DatumsTest, PureDiurnalTideHasOneHighPerTidalDay) {
    constexpr double amplitude = 1.5;
    const auto datums = predictDatums(stationOf({{"K1", amplitude}}));
    ASSERT_TRUE(datums.has_value());
    EXPECT_EQ(datums->daysWithoutHigh, 0);
    EXPECT_EQ(datums->daysWithThreeHighs, 0);
    const double epochHours = yearStartUtcHours(2002) - yearStartUtcHours(1983);
    const double k1PeriodHours = 360.0 / 15.0410686390;
    EXPECT_NEAR(static_cast<double>(datums->highCount), epochHours / k1PeriodHours, 2.0);
    EXPECT_NEAR(datums->dhq, 0.0, 0.002 * amplitude);
    EXPECT_NEAR(datums->dlq, 0.0, 0.002 * amplitude);
    EXPECT_NEAR(datums->mhhw - datums->msl, amplitude, 0.02 * amplitude);
    EXPECT_FALSE(datums->formFactor.has_value());
    EXPECT_EQ(datums->tideClass, TideClass::diurnal);
}

// The Greenwich high water interval of M2 is G / (2 x 14.492 degrees per hour): a
// circular mean, so intervals just after and just before a transit average near zero,
// not to half the period.
TEST(DatumsTest, GreenwichIntervalsAreCircularMeans) {
    const struct {
        double greenwichDegrees;
        double highIntervalHours;
    } cases[] = {{0.0, 0.0}, {10.0, 0.345}, {180.0, 6.21}, {350.0, 12.076}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.greenwichDegrees);
        PredictionStation station = stationOf({{"M2", 1.0}});
        station.zoneEpochDegrees[0] = c.greenwichDegrees;
        const auto datums = predictDatums(station);
        ASSERT_TRUE(datums.has_value());
        const double halfDay = tidalDayHours / 2.0;
        auto circularDistance = [halfDay](double a, double b) {
            const double d = std::fmod(std::fabs(a - b), halfDay);
            return std::min(d, halfDay - d);
        };
        EXPECT_LT(circularDistance(datums->highWaterIntervalHours, c.highIntervalHours), 0.02);
        EXPECT_LT(
            circularDistance(datums->lowWaterIntervalHours, c.highIntervalHours + halfDay / 2.0),
            0.02);
    }
}

TEST(DatumsTest, BadStationsAndEpochsGiveTheirErrorNumbers) {
    const struct {
        const char* what = "";
        PredictionStation station;
        int firstYear = 0;
        ErrorNumber error = ErrorNumber::overflow;
    } cases[] = {
        {"every amplitude zero", PredictionStation{}, 1983, ErrorNumber::noTideToTell},
        {"no M2 and no K1", stationOf({{"S2", 1.0}, {"O1", 0.5}}), 1983,
         ErrorNumber::nothingToPredict},
        {"an epoch from 1899", stationOf({{"M2", 1.0}}), 1899, ErrorNumber::yearOutOfRange},
        {"an epoch to 2101", stationOf({{"M2", 1.0}}), 2083, ErrorNumber::yearOutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = predictDatums(c.station, c.firstYear);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_TRUE(predictDatums(stationOf({{"M2", 1.0}}), 1900).has_value());
    EXPECT_TRUE(predictDatums(stationOf({{"M2", 1.0}}), 2082).has_value());
}

TEST(DatumsTest, FormFactorClasses) {
    const struct {
        std::optional<double> formFactor;
        TideClass expected = TideClass::semidiurnal;
    } cases[] = {
        {0.0, TideClass::semidiurnal},       {0.2499, TideClass::semidiurnal},
        {0.25, TideClass::mixedSemidiurnal}, {1.5, TideClass::mixedSemidiurnal},
        {1.5001, TideClass::mixedDiurnal},   {3.0, TideClass::mixedDiurnal},
        {3.0001, TideClass::diurnal},        {std::nullopt, TideClass::diurnal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formFactor.value_or(-1.0));
        EXPECT_EQ(tideClassOf(c.formFactor), c.expected);
    }
    const PredictionStation station =
        stationOf({{"M2", 1.0}, {"S2", 0.5}, {"K1", 0.9}, {"O1", 0.6}});
    EXPECT_DOUBLE_EQ(formFactorOf(station).value_or(-1.0), 1.0);
}

}  // namespace
}  // namespace estuvane
