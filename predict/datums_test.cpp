#include "predict/datums.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "predict/extremes.h"
#include "test_support/prediction_stations.h"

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

// The published datums of the sample stations (1983-2001, metres above MLLW, intervals in
// hours) are means of observed water, with river flow, weather and the shallow-water mean
// that no set of constants carries: the prediction differs from them by centimetres, by
// decimetres at Anchorage. These are the differences measured with the lows counted in tidal days
// of their own; the test fails if any grows by more than 2 mm (0.002 hour for an interval).
TEST(DatumsTest, DifferencesFromThePublishedDatumsDoNotGrow) {
    constexpr double none = -1.0;  // not published
    constexpr std::size_t quantities = 14;
    const std::array<std::string, quantities> columns{"MHHW_m", "MHW_m", "DTL_m", "MTL_m", "MSL_m",
                                                      "MLW_m",  "GT_m",  "MN_m",  "DHQ_m", "DLQ_m",
                                                      "HWI_h",  "LWI_h", "LAT_m", "HAT_m"};
    const std::map<std::string, std::array<double, quantities>> measured{
        // clang-format off
        {"thebattery.txt", {0.027, 0.020, 0.014, 0.021, 0.024, 0.021, 0.028, 0.001, 0.007, 0.021, 0.140, 0.095, 0.008, 0.058}},
        {"eastport.txt", {0.009, 0.007, 0.005, 0.007, 0.009, 0.007, 0.009, 0.000, 0.003, 0.007, 0.002, 0.029, 0.105, 0.099}},
        {"anchorage.txt", {0.387, 0.370, 0.194, 0.201, 0.334, 0.031, 0.387, 0.339, 0.017, 0.031, 0.113, 0.155, 0.282, 0.024}},
        {"sanfrancisco.txt", {0.002, 0.008, 0.001, 0.006, 0.004, 0.004, 0.002, 0.004, 0.010, 0.004, 0.056, 0.021, 0.043, 0.020}},
        {"seattle.txt", {0.010, 0.008, 0.004, 0.004, 0.002, 0.000, 0.011, 0.008, 0.002, 0.001, 0.012, 0.019, 0.012, 0.019}},
        {"honolulu.txt", {0.031, 0.021, 0.015, 0.012, 0.013, 0.004, 0.031, 0.017, 0.010, 0.004, 0.056, 0.053, 0.010, 0.035}},
        {"pensacola.txt", {0.046, 0.045, 0.022, 0.023, 0.022, 0.001, 0.046, 0.044, 0.000, 0.002, none, none, 0.025, 0.026}},
        // clang-format on
    };
    std::ifstream file(std::filesystem::path(ESTUVANE_SOURCE_DIR) /
                       "examples/published-datums.csv");
    ASSERT_TRUE(file.good());
    std::string line;
    auto nextLine = [&file, &line] {
        if (!std::getline(file, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    ASSERT_TRUE(nextLine());
    std::vector<std::string> header;
    for (std::stringstream cells(line); std::getline(cells, line, ',');) header.push_back(line);
    std::size_t stations = 0;
    while (nextLine()) {
        std::vector<std::string> cells;
        for (std::stringstream row(line); std::getline(row, line, ',');) cells.push_back(line);
        cells.resize(header.size());
        const std::string& name = cells[0];
        SCOPED_TRACE(name);
        ASSERT_TRUE(measured.contains(name));
        const PredictionStation station = exampleStation(name);
        const auto datums = predictDatums(station);
        ASSERT_TRUE(datums.has_value());
        const double metres = station.unit == HeightUnit::feet ? 0.3048 : 1.0;
        const std::array<double, quantities> predicted{datums->mhhw * metres,
                                                       datums->mhw * metres,
                                                       datums->dtl * metres,
                                                       datums->mtl * metres,
                                                       datums->msl * metres,
                                                       datums->mlw * metres,
                                                       datums->gt * metres,
                                                       datums->mn * metres,
                                                       datums->dhq * metres,
                                                       datums->dlq * metres,
                                                       datums->highWaterIntervalHours,
                                                       datums->lowWaterIntervalHours,
                                                       datums->lat * metres,
                                                       datums->hat * metres};
        for (std::size_t q = 0; q < quantities; ++q) {
            SCOPED_TRACE(columns[q]);
            const auto column =
                static_cast<std::size_t>(std::ranges::find(header, columns[q]) - header.begin());
            ASSERT_LT(column, header.size());
            const std::string& published = cells[column];
            if (measured.at(name)[q] == none) {
                EXPECT_TRUE(published.empty());
                continue;
            }
            double difference = predicted[q] - std::stod(published);
            if (columns[q].ends_with("_h"))
                difference = std::remainder(difference, tidalDayHours / 2.0);
            EXPECT_LE(std::fabs(difference), measured.at(name)[q] + 0.002);
        }
        ++stations;
    }
    EXPECT_EQ(stations, measured.size());
}

// A large semidiurnal tide with a few percent of diurnal: its lows fall near the
// boundaries of the highs' tidal days, so those days hold one low or three. MLLW is the
// mean of the lower low of each of the lows' own days (the phase with the fewest days
// holding no low or three, at least as good as any on a grid of 10 minutes), counted by
// hand from the listed tides, and not the count in the highs' days.
TEST(DatumsTest, LowerLowsAreCountedInTheLowsOwnTidalDays) {
    const PredictionStation station =
        stationOf({{"M2", 8.0}, {"S2", 1.3}, {"N2", 1.7}, {"K1", 0.45}, {"O1", 0.3}, {"M4", 0.1}});
    const auto datums = predictDatums(station, 2000);
    ASSERT_TRUE(datums.has_value());
    const UtcHours from = yearStartUtcHours(2000);
    const UtcHours to = yearStartUtcHours(2019);
    const auto tides = findExtremes(station, from, to + tidalDayHours);
    ASSERT_TRUE(tides.has_value());
    // Per tidal day of a phase: the count of lows and the lowest one.
    struct Day {
        int lows = 0;
        double lowest = 0.0;
    };
    auto lowsByDay = [&](double phaseHours) {
        std::map<long, Day> days;
        for (const TideExtreme& e : *tides) {
            if (e.kind != TideKind::low) continue;
            const long day = tidalDayIndex(e.time, TidalDayPhase{phaseHours});
            Day& d = days[day];
            d.lowest = d.lows == 0 ? e.height : std::min(d.lowest, e.height);
            ++d.lows;
        }
        return days;
    };
    // The days that begin inside the epoch, but the last (its lows reach past the list).
    auto badDays = [&](const std::map<long, Day>& days, double phaseHours) {
        const TidalDayPhase phase{phaseHours};
        long bad = 0;
        for (long day = tidalDayIndex(from, phase) + 1; tidalDayStart(day + 1, phase) < to; ++day) {
            const auto d = days.find(day);
            if (d == days.end() || d->second.lows == 0 || d->second.lows >= 3) ++bad;
        }
        return bad;
    };
    long fewest = -1;
    for (int minute = 0; minute < static_cast<int>(tidalDayHours * 60.0); minute += 10) {
        const double phase = minute / 60.0;
        const long bad = badDays(lowsByDay(phase), phase);
        if (fewest < 0 || bad < fewest) fewest = bad;
    }
    auto mllwOf = [&](double phaseHours) {
        const std::map<long, Day> days = lowsByDay(phaseHours);
        double sum = 0.0;
        long count = 0;
        for (const auto& [day, d] : days) {
            if (tidalDayStart(day, TidalDayPhase{phaseHours}) < from ||
                tidalDayStart(day, TidalDayPhase{phaseHours}) >= to) {
                continue;
            }
            sum += d.lowest;
            ++count;
        }
        return sum / static_cast<double>(count);
    };
    // The lows' phase is as good as the best of the grid, and MLLW is counted in its days.
    const double lowsPhase = datums->tidalDays.lows.hoursAfterTransit;
    EXPECT_LE(badDays(lowsByDay(lowsPhase), lowsPhase), fewest);
    EXPECT_LE(datums->daysWithoutLow + datums->daysWithThreeLows, fewest);
    EXPECT_NEAR(datums->mllwFromMeanLevel, mllwOf(lowsPhase), 1e-9);
    // The highs' days hold lone lows and threes: counted there MLLW is another.
    const double highsPhase = datums->tidalDays.highs.hoursAfterTransit;
    EXPECT_GT(badDays(lowsByDay(highsPhase), highsPhase), fewest + 100);
    EXPECT_GT(std::fabs(mllwOf(highsPhase) - datums->mllwFromMeanLevel), 0.005);
}

// The prediction keeps its working lists from station to station on a thread: a
// station's datums and tides are the same to the bit after any other station as on a
// thread of their own. The stations before are of other sizes (a diurnal tide with half
// the extremes, made-up ones whose overtides leave small pairs to the tide rule, and
// every constituent).
TEST(DatumsTest, AStationsDatumsDoNotDependOnTheStationBefore) {
    std::vector<PredictionStation> stations{exampleStation("thebattery.txt"),
                                            exampleStation("pensacola.txt"), generatedStation(3),
                                            exampleStation("seattle.txt"), generatedStation(11)};
    PredictionStation every = exampleStation("thebattery.txt");
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (every.amplitude[j] == 0.0) every.amplitude[j] = 0.02;
    }
    stations.push_back(every);
    auto summary = [](const PredictionStation& station) {
        std::vector<double> values;
        const auto datums = predictDatums(station);
        if (!datums) return values;
        for (const double v :
             {datums->mhhw, datums->mhw, datums->msl, datums->mlw, datums->lat, datums->hat,
              datums->mllwFromMeanLevel, datums->highWaterIntervalHours,
              datums->lowWaterIntervalHours, datums->tidalDays.highs.hoursAfterTransit,
              datums->tidalDays.lows.hoursAfterTransit}) {
            values.push_back(v);
        }
        values.push_back(static_cast<double>(datums->highCount));
        values.push_back(static_cast<double>(datums->daysWithThreeLows));
        const UtcHours from = yearStartUtcHours(1990);
        const auto tides = predictTides(station, from, from + 24.0 * 40, datums->tidalDays);
        if (!tides) return values;
        for (const TideExtreme& e : *tides) {
            values.insert(values.end(),
                          {e.time.hoursSince1900(), e.height, static_cast<double>(e.rank)});
        }
        return values;
    };
    std::vector<std::vector<double>> alone(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        std::thread([&, i] { alone[i] = summary(stations[i]); }).join();
    }
    for (const std::size_t i : std::to_array<std::size_t>({0, 1, 2, 3, 4, 5, 0, 2, 1, 5, 3})) {
        SCOPED_TRACE(i);
        const std::vector<double> after = summary(stations[i]);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after, alone[i]);
    }
}

}  // namespace
}  // namespace estuvane
