#include "predict/extremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "test_support/prediction_stations.h"

namespace estuvane {
namespace {

constexpr double minute = 1.0 / 60.0;

// The fast scan against the slow direct one, extremum by extremum, over two years
// around a 1 January: every example, to 0.0001 of the unit and a minute.
class ExampleExtremesTest : public testing::TestWithParam<std::string> {};

TEST_P(ExampleExtremesTest, FastScanAgreesWithDirectEvaluation) {
    const PredictionStation station = exampleStation(GetParam());
    const UtcHours from = utcHoursOf(1991, 7, 1);
    const UtcHours to = utcHoursOf(1993, 1, 31);
    const auto fast = findExtremes(station, from, to);
    ASSERT_TRUE(fast.has_value());
    const std::vector<TideExtreme> slow = referenceExtremes(station, from, to);
    ASSERT_EQ(fast->size(), slow.size());
    double worstHeight = 0.0, worstTime = 0.0;
    for (std::size_t i = 0; i < slow.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ((*fast)[i].kind, slow[i].kind);
        worstTime = std::max(worstTime, std::fabs((*fast)[i].time - slow[i].time));
        worstHeight = std::max(worstHeight, std::fabs((*fast)[i].height - slow[i].height));
    }
    EXPECT_LT(worstTime, minute);
    EXPECT_LT(worstHeight, 0.0001);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleExtremesTest, testing::ValuesIn(exampleStationNames()),
                         [](const testing::TestParamInfo<std::string>& station) {
                             std::string name = station.param.substr(0, station.param.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

// A tide near 1 January: each extremum once, none lost, on both sides of the jump of
// the yearly arguments, whatever the hour of the extremum.
TEST(ExtremesTest, NoExtremumIsLostOrDoubledAtTheNewYear) {
    for (int step = 0; step < 48; ++step) {
        const double epoch = 7.5 * step;
        SCOPED_TRACE(epoch);
        PredictionStation station = stationOf({{"M2", 3.0}, {"K1", 1.0}, {"M1", 0.5}, {"L2", 0.4}});
        station.zoneEpochDegrees[0] = epoch;
        const UtcHours newYear = yearStartUtcHours(1995);
        const auto fast = findExtremes(station, newYear - 48.0, newYear + 48.0);
        ASSERT_TRUE(fast.has_value());
        const auto slow = referenceExtremes(station, newYear - 48.0, newYear + 48.0);
        ASSERT_EQ(fast->size(), slow.size());
        for (std::size_t i = 0; i < slow.size(); ++i) {
            EXPECT_EQ((*fast)[i].kind, slow[i].kind);
            EXPECT_NEAR((*fast)[i].time - slow[i].time, 0.0, minute);
            EXPECT_NEAR((*fast)[i].height, slow[i].height, 0.001);
        }
    }
}

// The hourly scan works in single precision, scaled by the station's tide: a tide far
// beyond the range of a float gives the reference's extremes all the same (heights
// compared relative to the tide's size).
TEST(ExtremesTest, TidesOfAnySizeGiveTheReferenceExtremes) {
    for (const double size : {1.0, 1e45, 1e95}) {
        SCOPED_TRACE(size);
        PredictionStation station = stationOf(
            {{"M2", 2.0 * size}, {"S2", 0.5 * size}, {"K1", 0.9 * size}, {"M4", 0.3 * size}});
        station.zoneEpochDegrees[4] = 75.0;  // M4
        const UtcHours from = utcHoursOf(2003, 12, 20);
        const UtcHours to = from + 24.0 * 20;
        const auto fast = findExtremes(station, from, to);
        ASSERT_TRUE(fast.has_value());
        const std::vector<TideExtreme> slow = referenceExtremes(station, from, to);
        ASSERT_EQ(fast->size(), slow.size());
        for (std::size_t i = 0; i < slow.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((*fast)[i].kind, slow[i].kind);
            EXPECT_NEAR((*fast)[i].time - slow[i].time, 0.0, minute);
            EXPECT_NEAR((*fast)[i].height / size, slow[i].height / size, 1e-6);
        }
    }
}

// A high or low that falls on a whole hour, where the hourly slope is zero and its sign
// is a matter of rounding, is found once and at that hour.
TEST(ExtremesTest, AnExtremumOnAWholeHourIsFoundOnceAtThatHour) {
    PredictionStation station = stationOf({{"M2", 3.0}, {"K1", 1.0}, {"M4", 0.2}});
    const UtcHours from = utcHoursOf(2010, 6, 1);
    const auto before = findExtremes(station, from, from + 48.0);
    ASSERT_TRUE(before.has_value());
    ASSERT_FALSE(before->empty());
    // Every constituent moved later by the same time puts the third extremum on the hour.
    const TideExtreme target = (*before)[2];
    const double shiftHours = wholeHourAtOrAfter(target.time) - target.time;
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        station.zoneEpochDegrees[j] += constituentTable[j].speedDegreesPerHour * shiftHours;
    }
    const auto after = findExtremes(station, from, from + 48.0);
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->size(), before->size());
    EXPECT_EQ((*after)[2].kind, target.kind);
    EXPECT_NEAR((*after)[2].time - wholeHourAtOrAfter(target.time), 0.0, 1.0 / 3600.0);
    EXPECT_NEAR((*after)[2].height, target.height, 1e-6);
}

// A small wiggle of a strong overtide on the rise is no tide: its high and low go, and
// the tide table keeps alternating highs and lows; a span's edges are judged with the
// neighbours outside it.
TEST(ExtremesTest, SmallPairsAreNotCountedAndTheListAlternates) {
    PredictionStation station = stationOf({{"M2", 1.0}, {"M4", 0.22}, {"M6", 0.1}});
    station.zoneEpochDegrees[4] = 40.0;
    const UtcHours from = utcHoursOf(2000, 3, 1);
    const auto month = findExtremes(station, from, from + 30 * 24.0);
    ASSERT_TRUE(month.has_value());
    ASSERT_FALSE(month->empty());
    for (std::size_t i = 1; i < month->size(); ++i) {
        SCOPED_TRACE(i);
        const TideExtreme& a = (*month)[i - 1];
        const TideExtreme& b = (*month)[i];
        EXPECT_NE(a.kind, b.kind);
        EXPECT_GE(b.time - a.time, shortestTideHours);
        EXPECT_GE(std::fabs(b.height - a.height), smallestTideRange(HeightUnit::feet));
    }
    const auto slow = referenceExtremes(station, from, from + 30 * 24.0);
    EXPECT_EQ(month->size(), slow.size());
    // A day cut out of the month holds the month's extremes of that day.
    const auto day = findExtremes(station, from + 240.0, from + 264.0);
    ASSERT_TRUE(day.has_value());
    std::size_t matched = 0;
    for (const TideExtreme& e : *month) {
        if (e.time < from + 240.0 || e.time >= from + 264.0) continue;
        ASSERT_LT(matched, day->size());
        EXPECT_NEAR((*day)[matched].time - e.time, 0.0, 1e-6);
        ++matched;
    }
    EXPECT_EQ(matched, day->size());
}

TEST(ExtremesTest, BadStationsAndSpansGiveTheirErrorNumbers) {
    const UtcHours from = utcHoursOf(2000, 1, 1);
    const struct {
        const char* what = "";
        PredictionStation station;
        UtcHours from, to;
        ErrorNumber error = ErrorNumber::overflow;
    } cases[] = {
        {"every amplitude zero", PredictionStation{}, from, from + 24.0, ErrorNumber::noTideToTell},
        {"long-period constituents alone", stationOf({{"MF", 1.0}, {"SA", 0.5}, {"MM", 0.2}}), from,
         from + 24.0, ErrorNumber::nothingToPredict},
        {"a span before 1900", stationOf({{"M2", 1.0}}), utcHoursOf(1899, 12, 31), from,
         ErrorNumber::yearOutOfRange},
        {"a span after 2100", stationOf({{"M2", 1.0}}), from, utcHoursOf(2101, 1, 2),
         ErrorNumber::yearOutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = findExtremes(c.station, c.from, c.to);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_TRUE(
        findExtremes(stationOf({{"M2", 1.0}}), utcHoursOf(2100, 12, 1), utcHoursOf(2101, 1, 1))
            .has_value());
}

// Ranks: in a day with two highs one is the higher, the other the lower; a day with one
// high gives it no rank of its own. The month's ranks are those of a longer span.
TEST(ExtremesTest, TidesOfASpanAreRankedAsInALongerOne) {
    const PredictionStation station = stationOf({{"M2", 0.6}, {"K1", 1.6}, {"O1", 1.2}});
    const UtcHours from = utcHoursOf(1990, 5, 1);
    const auto year = findExtremes(station, from - 24.0 * 60, from + 24.0 * 120);
    ASSERT_TRUE(year.has_value());
    const TidalDays days = chooseTidalDays(*year, from - 24.0 * 60, from + 24.0 * 120);
    std::vector<TideExtreme> ranked = *year;
    rankWithinTidalDays(ranked, days);
    const auto month = predictTides(station, from, from + 24.0 * 30, days);
    ASSERT_TRUE(month.has_value());
    std::size_t i = 0;
    while (ranked[i].time < from) ++i;
    for (const TideExtreme& e : *month) {
        EXPECT_NEAR(e.time - ranked[i].time, 0.0, 1e-6);
        EXPECT_EQ(e.rank, ranked[i].rank);
        ++i;
    }
    int higher = 0, single = 0;
    for (const TideExtreme& e : *month) {
        if (e.kind != TideKind::high) continue;
        higher += e.rank == TideRank::higher ? 1 : 0;
        single += e.rank == TideRank::single ? 1 : 0;
    }
    EXPECT_GT(higher, 0);
    EXPECT_GT(single, 0);  // near the moon's greatest declination one high a day
}

// The tides of a day are the tide's own: the same from any span that holds the day,
// and with the station's zone moved by half an hour and its epochs with it (the same
// tide instant by instant); and they are the direct evaluation's, at a minute and 0.001
// foot. Over generated stations from small river tides to large ones with overtides.
TEST(ExtremesTest, TheTidesOfADayAreTheSameFromAnySpanAndZone) {
    for (unsigned seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        const PredictionStation station = generatedStation(seed);
        const UtcHours day = utcHoursOf(2026, 1, 1) + 24.0 * (seed * 37 % 360) + 5.0;
        const auto alone = findExtremes(station, day, day + 24.0);
        ASSERT_TRUE(alone.has_value());
        PredictionStation moved = station;
        moved.zone = ZoneOffset::fromWestHours(moved.zone.westHours() + 0.5);
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            moved.zoneEpochDegrees[j] -= constituentTable[j].speedDegreesPerHour * 0.5;
        }
        const struct {
            const char* what = "";
            const PredictionStation& station;
            UtcHours from, to;
        } spans[] = {
            {"from the day before", station, day - 24.0, day + 24.0},
            {"a week with the day in it", station, day - 24.0 * 4 - 0.5, day + 24.0 * 3},
            {"from the day to three days later", station, day, day + 72.0},
            {"a month", station, day - 24.0 * 20, day + 24.0 * 10},
            {"the zone half an hour later", moved, day, day + 24.0},
        };
        for (const auto& span : spans) {
            SCOPED_TRACE(span.what);
            const auto wide = findExtremes(span.station, span.from, span.to);
            ASSERT_TRUE(wide.has_value());
            std::vector<TideExtreme> inDay;
            for (const TideExtreme& e : *wide) {
                if (listedWithin(e.time, day, day + 24.0)) inDay.push_back(e);
            }
            ASSERT_EQ(inDay.size(), alone->size());
            for (std::size_t i = 0; i < inDay.size(); ++i) {
                EXPECT_EQ(inDay[i].kind, (*alone)[i].kind);
                EXPECT_NEAR(inDay[i].time - (*alone)[i].time, 0.0, 1e-6);
                EXPECT_NEAR(inDay[i].height, (*alone)[i].height, 1e-6);
            }
        }
        const std::vector<TideExtreme> slow = referenceExtremes(station, day, day + 24.0);
        ASSERT_EQ(alone->size(), slow.size());
        for (std::size_t i = 0; i < slow.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((*alone)[i].kind, slow[i].kind);
            EXPECT_NEAR((*alone)[i].time - slow[i].time, 0.0, minute);
            EXPECT_NEAR((*alone)[i].height, slow[i].height, 0.001);
        }
    }
}

// A low in the last minutes of a year is the old year's, placed before midnight with
// the old year's arguments, at Seattle at the end of 1996 and of 2015.
TEST(ExtremesTest, ALowBeforeMidnightOnTheLastDayIsTheOldYears) {
    const PredictionStation station = exampleStation("seattle.txt");
    for (const int year : {1997, 2016}) {
        SCOPED_TRACE(year);
        const UtcHours newYear = yearStartUtcHours(year);
        const auto fast = findExtremes(station, newYear - 12.0, newYear + 12.0);
        ASSERT_TRUE(fast.has_value());
        const auto slow = referenceExtremes(station, newYear - 12.0, newYear + 12.0);
        ASSERT_EQ(fast->size(), slow.size());
        bool lowNearMidnight = false;
        for (std::size_t i = 0; i < slow.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ((*fast)[i].kind, slow[i].kind);
            EXPECT_NEAR((*fast)[i].time - slow[i].time, 0.0, minute);
            EXPECT_NEAR((*fast)[i].height, slow[i].height, 0.001);
            if (std::fabs(slow[i].time - newYear) < 0.25 && slow[i].kind == TideKind::low) {
                lowNearMidnight = true;
                EXPECT_LT((*fast)[i].time, newYear);
                const YearArguments old = yearArgumentsOf(year - 1);
                EXPECT_NEAR((*fast)[i].height, heightAt(station, old, (*fast)[i].time), 0.001);
            }
        }
        EXPECT_TRUE(lowNearMidnight);
    }
}

// A tide in the last half minute of a span is listed under the minute it rounds to:
// in the next span, and there only.
TEST(ExtremesTest, ATideIsListedInTheSpanOfItsRoundedMinute) {
    PredictionStation station = stationOf({{"M2", 1.0}, {"K1", 0.8}, {"O1", 0.6}});
    const UtcHours from = utcHoursOf(2001, 2, 28);
    const auto before = findExtremes(station, from, from + 48.0);
    ASSERT_TRUE(before.has_value());
    ASSERT_GT(before->size(), 2U);
    // Every constituent moved so that the second tide falls 10 seconds before midnight.
    const double shiftHours = (from + 24.0 - 10.0 / 3600.0) - (*before)[1].time;
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        station.zoneEpochDegrees[j] += constituentTable[j].speedDegreesPerHour * shiftHours;
    }
    const auto first = findExtremes(station, from, from + 24.0);
    const auto second = findExtremes(station, from + 24.0, from + 48.0);
    ASSERT_TRUE(first.has_value() && second.has_value());
    ASSERT_FALSE(second->empty());
    EXPECT_NEAR(second->front().time - (from + 24.0 - 10.0 / 3600.0), 0.0, 1e-4);
    for (const TideExtreme& e : *first) {
        const CivilMinute shown = civilMinuteOf(e.time, ZoneOffset{});
        EXPECT_EQ(shown.day, 28);
    }
}

}  // namespace
}  // namespace estuvane
