// The tide counting rule: a high and the low next to it that are too close in time or
// in height are no tide, whatever span of the prediction they are seen in.
#pragma once

#include <vector>

#include "base/height_unit.h"
#include "predict/tide_extreme.h"

namespace estuvane {

// A high and the low next to it closer than this in time, or in height than
// smallestTideRange, are no tide: neither is counted.
inline constexpr double shortestTideHours = 2.0;
double smallestTideRange(HeightUnit unit);  // 0.1 foot, or 0.03 metre

// Whether two neighbouring extrema of other kinds are too close to be a tide.
bool tooCloseForATide(const TideExtreme& a, const TideExtreme& b, double smallestRange);

// The extrema (in time order) without the pairs that are no tide: of all neighbouring
// pairs too close for a tide the one of the smallest range goes first (the earlier on
// a tie), and again until none is left, each time keeping the higher high and the lower
// low of those around the pair. Neighbours of one kind are first taken as the more
// extreme of them. The result alternates; it depends on the extrema alone, not on the
// order they were found in, and changes near the ends of the list only.
std::vector<TideExtreme> withoutSmallPairs(std::vector<TideExtreme> raw, double smallestRange);
// The same in place on `list`; its working lists are kept from call to call on each thread.
void removeSmallPairs(std::vector<TideExtreme>& list, double smallestRange);

}  // namespace estuvane
