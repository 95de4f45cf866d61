// Every high and low water of the predicted tide over a span, ranked within tidal days:
// the same extremes serve the datums, the tide table and the plot.
#pragma once

#include <expected>
#include <vector>

#include "base/tide_time.h"
#include "predict/tidal_days.h"
#include "predict/tide_extreme.h"
#include "predict/tide_prediction.h"
#include "predict/tide_rule.h"

namespace estuvane {

// Every high and low water listed in [from, to) (by its time rounded to the minute,
// listedWithin), alternating high and low, in time order; small pairs (see
// shortestTideHours) removed, judged with the neighbours outside the span too, so that
// a tide is listed alike in every span that holds it. Unranked (rank single). Fails with
// 92 outside 1900..2100 and as checkPredictionStation.
std::expected<std::vector<TideExtreme>, ErrorNumber> findExtremes(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to);
// The same into `tides` (its old contents replaced), whose storage a caller may keep.
std::expected<void, ErrorNumber> findExtremesInto(const PredictionStation& station, UtcHours from,
                                                  UtcHours to, std::vector<TideExtreme>& tides);

// Every high and low water with its time in [from, to), in time order, as the tide
// turns: no pair removed, so a high and a low may stand minutes or millimetres apart.
// Unranked. Fails as findExtremes.
std::expected<std::vector<TideExtreme>, ErrorNumber> findEveryExtremum(
    const PredictionStation& station, UtcHours from, UtcHours to);

// The tide table of [from, to): findExtremes ranked with `days`, the edge days ranked
// with their extremes outside the span, so a month's ranks are those of the epoch.
std::expected<std::vector<TideExtreme>, ErrorNumber> predictTides(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to,
                                                                  const TidalDays& days);

}  // namespace estuvane
