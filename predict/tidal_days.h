// Tidal days: lunar days of 24.8412 hours, with a phase chosen per station for its highs
// and another for its lows, and the rank of each high and low within its day.
#pragma once

#include <span>

#include "base/tide_time.h"
#include "predict/tide_extreme.h"

namespace estuvane {

// The period of the mean moon's hour angle T + h - s: 24.8412 hours.
inline constexpr double tidalDayHours = 360.0 / (15.0 + (36000.768925 - 481267.8831) / 876600.0);

// Tidal days are lunar days of tidalDayHours that begin hoursAfterTransit (0 up to
// tidalDayHours) after an upper transit of the mean moon at Greenwich.
struct TidalDayPhase {
    double hoursAfterTransit = 0.0;
};
// The index of the tidal day holding the instant (day 0 begins near 1900-01-01).
long tidalDayIndex(UtcHours instant, TidalDayPhase phase);
UtcHours tidalDayStart(long dayIndex, TidalDayPhase phase);

// A station's tidal days: the highs are counted in days of one phase, the lows in days
// of their own (chooseTidalDays), used for every span of the station.
struct TidalDays {
    TidalDayPhase highs;
    TidalDayPhase lows;

    TidalDayPhase of(TideKind kind) const { return kind == TideKind::high ? highs : lows; }
};

// For each kind, the phase that leaves the fewest tidal days holding none or three or more
// of the extremes of that kind, counted over the days that lie wholly inside [from, to);
// ties go to the middle of the widest run of best phases. The extremes' times lie in
// 1900..2100. A list of more than 2^25 extremes (ten an hour over 1900..2100; fewer days
// counted leave room for more) gets the middle phase.
TidalDays chooseTidalDays(std::span<const TideExtreme> extremes, UtcHours from, UtcHours to);

// Sets the rank of every extreme within its tidal day (the highs' days for a high, the
// lows' for a low). A day's ranks are right only when every extreme of that kind and day
// is in the list, which is in time order.
void rankWithinTidalDays(std::span<TideExtreme> extremes, const TidalDays& days);

}  // namespace estuvane
