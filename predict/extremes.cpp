/*
 * Turns a station's predicted tide into lists of high and low waters. Each search checks its
 * input, scans a window of whole hours wider than the span asked for, then cuts the list back to
 * the span. What needs neighbours, the removal of small pairs and the ranking, runs before that
 * cut. predictTides builds on findExtremes, which wraps findExtremesInto; findEveryExtremum scans
 * by itself and removes no pair.
 */
#include "predict/extremes.h"

#include <algorithm>
#include <cmath>

#include "predict/hourly_scan.h"

namespace estuvane {

namespace {

// The tide rule's removals reach a cluster's neighbours only: a tidal day on each side
// holds two tides or more, and no removal inside the span is then judged differently.
constexpr double marginHours = tidalDayHours;

UtcHours predictionStart() {
    return yearStartUtcHours(firstPredictedYear);
}
// Exclusive end: a span may end exactly on this instant, the first of the year after the last.
UtcHours predictionEnd() {
    return yearStartUtcHours(lastPredictedYear + 1);
}

// An empty span passes; a reversed one fails, so the window lengths computed later are never
// negative.
bool insidePrediction(UtcHours from, UtcHours to) {
    return from >= predictionStart() && to <= predictionEnd() && from <= to;
}

}  // namespace

std::expected<std::vector<TideExtreme>, ErrorNumber> findExtremes(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to) {
    std::vector<TideExtreme> tides;
    if (auto found = findExtremesInto(station, from, to, tides); !found) {
        return std::unexpected(found.error());
    }
    return tides;
}

std::expected<void, ErrorNumber> findExtremesInto(const PredictionStation& station, UtcHours from,
                                                  UtcHours to, std::vector<TideExtreme>& tides) {
    if (auto checked = checkPredictionStation(station); !checked) {
        return std::unexpected(checked.error());
    }
    if (!insidePrediction(from, to)) return std::unexpected(ErrorNumber::yearOutOfRange);
    const UtcHours firstHour = std::max(predictionStart(), wholeHourAtOrBefore(from - marginHours));
    const UtcHours lastHour = std::min(predictionEnd(), wholeHourAtOrAfter(to + marginHours));
    // Cleared only after both checks, so a failed call leaves the caller's list as it was; clear
    // keeps the storage for reuse.
    tides.clear();
    tides.reserve(static_cast<std::size_t>((lastHour - firstHour) / 5.0) + 16);
    scanExtrema(station, firstHour, lastHour, tides);
    removeSmallPairs(tides, smallestTideRange(station.unit));
    // The cut goes by the rounded minute: a tide 10 seconds before `to` is left to the next span.
    std::erase_if(tides,
                  [from, to](const TideExtreme& e) { return !listedWithin(e.time, from, to); });
    return {};
}

std::expected<std::vector<TideExtreme>, ErrorNumber> predictTides(const PredictionStation& station,
                                                                  UtcHours from, UtcHours to,
                                                                  const TidalDays& days) {
    // Checked before the clamping below, which would otherwise turn a span starting in 1899 into a
    // valid one.
    if (!insidePrediction(from, to)) return std::unexpected(ErrorNumber::yearOutOfRange);
    UtcHours wideFrom = from, wideTo = to;
    // Highs and lows have tidal days of their own phase, so the span grows to the earliest start
    // and the latest end of either.
    for (const TidalDayPhase phase : {days.highs, days.lows}) {
        wideFrom = std::min(wideFrom, tidalDayStart(tidalDayIndex(from, phase), phase));
        wideTo = std::max(wideTo, tidalDayStart(tidalDayIndex(to, phase) + 1, phase));
    }
    auto tides = findExtremes(station, std::max(predictionStart(), wideFrom),
                              std::min(predictionEnd(), wideTo));
    if (!tides) return tides;
    // Ranked before the cut: a high whose partner lies just outside the span would otherwise count
    // as single.
    rankWithinTidalDays(*tides, days);
    std::erase_if(*tides,
                  [from, to](const TideExtreme& e) { return !listedWithin(e.time, from, to); });
    return tides;
}

std::expected<std::vector<TideExtreme>, ErrorNumber> findEveryExtremum(
    const PredictionStation& station, UtcHours from, UtcHours to) {
    if (auto checked = checkPredictionStation(station); !checked) {
        return std::unexpected(checked.error());
    }
    if (!insidePrediction(from, to)) return std::unexpected(ErrorNumber::yearOutOfRange);
    // The scan tells a turn by the slopes of two hours: an hour either side more.
    const UtcHours firstHour = std::max(predictionStart(), wholeHourAtOrBefore(from) - 1.0);
    const UtcHours lastHour = std::min(predictionEnd(), wholeHourAtOrAfter(to) + 1.0);
    std::vector<TideExtreme> every;
    // A guess at one extremum per five hours: 722 hours reserve 144 + 16 = 160 places.
    every.reserve(static_cast<std::size_t>((lastHour - firstHour) / 5.0) + 16);
    scanExtrema(station, firstHour, lastHour, every);
    std::erase_if(every,
                  [from, to](const TideExtreme& e) { return !listedWithin(e.time, from, to); });
    return every;
}

}  // namespace estuvane
