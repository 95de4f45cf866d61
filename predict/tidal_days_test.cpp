#include "predict/tidal_days.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "predict/extremes.h"
#include "test_support/prediction_stations.h"

namespace estuvane {
namespace {

// The phase of the highs' tidal days leaves as few days without a high or with three
// highs as any other phase, and the lows' phase as few days without a low or with three:
// every phase on a grid of a minute is counted by hand.
TEST(TidalDaysTest, EachKindsPhaseHasTheFewestBadDaysOfThatKind) {
    const PredictionStation stations[] = {
        stationOf({{"M2", 0.6}, {"K1", 1.6}, {"O1", 1.2}}),
        stationOf({{"M2", 8.0}, {"S2", 1.5}, {"N2", 1.6}, {"K1", 0.5}, {"O1", 0.4}, {"M4", 0.3}}),
    };
    for (const PredictionStation& station : stations) {
        const UtcHours from = utcHoursOf(1990, 5, 1);
        const UtcHours to = from + 24.0 * 120;
        const auto extremes = findExtremes(station, from, to);
        ASSERT_TRUE(extremes.has_value());
        const UtcHours anchor = tidalDayStart(0, TidalDayPhase{0.0});
        const auto firstDay = static_cast<long>(std::ceil((from - anchor) / tidalDayHours));
        const auto lastDay = static_cast<long>(std::floor((to - anchor) / tidalDayHours)) - 2;
        for (const TideKind kind : {TideKind::high, TideKind::low}) {
            SCOPED_TRACE(kind == TideKind::high ? "highs" : "lows");
            auto badDays = [&](TidalDayPhase phase) {
                std::map<long, int> found;
                for (long day = firstDay; day <= lastDay; ++day) found[day] = 0;
                for (const TideExtreme& e : *extremes) {
                    const auto day = found.find(tidalDayIndex(e.time, phase));
                    if (e.kind == kind && day != found.end()) ++day->second;
                }
                return std::ranges::count_if(
                    found, [](const auto& d) { return d.second != 1 && d.second != 2; });
            };
            const long chosen = badDays(chooseTidalDays(*extremes, from, to).of(kind));
            long fewest = chosen, most = chosen;
            const auto minutesPerDay = static_cast<int>(tidalDayHours * 60.0);
            for (int phaseMinute = 0; phaseMinute < minutesPerDay; ++phaseMinute) {
                const long bad = badDays(TidalDayPhase{phaseMinute / 60.0});
                fewest = std::min(fewest, bad);
                most = std::max(most, bad);
            }
            EXPECT_EQ(chosen, fewest);
            EXPECT_GT(most, fewest);  // the phase matters for this tide
        }
    }
}

// Each kind is ranked in its own days: with the lows' days half a day from the highs',
// a day of the lows holds two lows where the highs' day around them holds one.
TEST(TidalDaysTest, LowsAreRankedInTheirOwnDays) {
    const PredictionStation station = stationOf({{"M2", 3.0}, {"K1", 0.4}, {"O1", 0.3}});
    const UtcHours from = utcHoursOf(2005, 3, 1);
    const auto extremes = findExtremes(station, from, from + 24.0 * 30);
    ASSERT_TRUE(extremes.has_value());
    const TidalDays days = chooseTidalDays(*extremes, from, from + 24.0 * 30);
    std::vector<TideExtreme> ranked = *extremes;
    rankWithinTidalDays(ranked, days);
    std::map<long, std::vector<const TideExtreme*>> lowsByDay;
    for (const TideExtreme& e : ranked) {
        if (e.kind == TideKind::low) lowsByDay[tidalDayIndex(e.time, days.lows)].push_back(&e);
    }
    for (const auto& [day, lows] : lowsByDay) {
        SCOPED_TRACE(day);
        if (lows.size() != 2) continue;
        const bool firstLower = lows[0]->height < lows[1]->height;
        EXPECT_EQ(lows[0]->rank, firstLower ? TideRank::lower : TideRank::higher);
        EXPECT_EQ(lows[1]->rank, firstLower ? TideRank::higher : TideRank::lower);
    }
}

}  // namespace
}  // namespace estuvane
