// Every high and low water of a span of whole hours, found from the tide's slope at each
// whole UTC hour and refined: the raw extrema before the tide counting rule.
#pragma once

#include <vector>

#include "predict/tide_extreme.h"
#include "predict/tide_prediction.h"

namespace estuvane {

// Appends to `out`, in time order, every extremum of the tide between the whole hours
// firstHour and lastHour (firstHour <= lastHour, inside 1900..2100),
// two or more inside one hour included; each located with the arguments of the UTC year
// it falls in. The station passes checkPredictionStation.
void scanExtrema(const PredictionStation& station, UtcHours firstHour, UtcHours lastHour,
                 std::vector<TideExtreme>& out);

}  // namespace estuvane
