// Every high and low water of the predicted tide over a span, ranked within tidal days:
// the same extremes serve the datums, the tide table and the plot.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "base/tide_time.h"
#include "predict/tide_prediction.h"

namespace estuvane {

enum class TideKind { high, low };

// Within its tidal day: a high is the higher or lower high, a low the lower or higher
// low; `single` when the day holds only one of its kind (it then is the day's higher
// high, or lower low, for the datums).
enum class TideRank { single, higher, lower };

struct TideExtreme {
    UtcHours time = 0.0;  // located to better than a minute
    double height = 0.0;  // station's unit from the mean water level, to 0.001 of the unit
    TideKind kind = TideKind::high;
    TideRank rank = TideRank::single;
};

// A high and the low next to it closer than this in time, or in height than
// smallestTideRange, are no tide: neither is counted.
inline constexpr double shortestTideHours = 2.0;
double smallestTideRange(HeightUnit unit);  // 0.1 foot, or 0.03 metre

// The period of the mean moon's hour angle T + h - s: 24.8412 hours.
inline constexpr double tidalDayHours = 360.0 / (15.0 + (36000.768925 - 481267.8831) / 876600.0);

// Tidal days are lunar days of tidalDayHours that begin hoursAfterTransit (0 up to
// tidalDayHours) after an upper transit of the mean moon at Greenwich. The phase is
// chosen per station (chooseTidalDayPhase) and then used for every span of it.
struct TidalDayPhase {
    double hoursAfterTransit = 0.0;
};
// The index of the tidal day holding the instant (day 0 begins near 1900-01-01).
long tidalDayIndex(UtcHours instant, TidalDayPhase phase);
UtcHours tidalDayStart(long dayIndex, TidalDayPhase phase);

// Every high and low water with its time in [from, to), alternating high and low, in
// time order; small pairs (see shortestTideHours) removed, judged with the neighbours
// outside the span too. Unranked (rank single). Fails with 92 outside 1900..2100 and as
// checkPredictionStation.
std::expected<std::vector<TideExtreme>, ErrorNumber> findExtremes(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to);

// Every high and low water with its time in [from, to), in time order, as the tide
// turns: no pair removed, so a high and a low may stand minutes or millimetres apart.
// Unranked. Fails as findExtremes.
std::expected<std::vector<TideExtreme>, ErrorNumber> findEveryExtremum(
    const PredictionStation& station, UtcHours from, UtcHours to);

// The phase that leaves the fewest tidal days holding no high or three highs or more,
// counted over the days that lie wholly inside [from, to); ties go to the middle of the
// widest run of best phases.
TidalDayPhase chooseTidalDayPhase(std::span<const TideExtreme> extremes, UtcHours from,
                                  UtcHours to);

// Sets the rank of every extreme within its tidal day. A day's ranks are right only when
// every extreme of that day is in the list.
void rankWithinTidalDays(std::span<TideExtreme> extremes, TidalDayPhase phase);

// The tide table of [from, to): findExtremes ranked with `phase`, the edge days ranked
// with their extremes outside the span, so a month's ranks are those of the epoch.
std::expected<std::vector<TideExtreme>, ErrorNumber> predictTides(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to,
                                                                  TidalDayPhase phase);

}  // namespace estuvane
