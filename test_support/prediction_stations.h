// Test support of the prediction: the sample stations, and a slow, obvious prediction of
// the highs and lows to hold the fast one against.
#pragma once

#include <string>
#include <vector>

#include "predict/extremes.h"
#include "predict/tide_prediction.h"

namespace estuvane {

// The file names of the sample stations in examples/ ("seattle.txt", ...).
std::vector<std::string> exampleStationNames();

// A sample station as the station file reader takes it; throws when it reads with errors.
PredictionStation exampleStation(const std::string& fileName);

// One constituent alone (or a few), every other amplitude zero.
PredictionStation stationOf(std::initializer_list<std::pair<const char*, double>> amplitudes,
                            HeightUnit unit = HeightUnit::feet);

// The extremes listed in [from, to), independently of the fast scan: the slope by every
// constituent's own sine every stepHours (and at each 1 January midnight with both
// years' arguments), each change of sign refined by Newton's method on the exact slope
// inside its bracket, the small pairs removed by the rule written plainly (repeat: the
// neighbouring pair of the smallest range that is no tide goes, the higher high and the
// lower low around it staying). Slow: for spans of days to months.
std::vector<TideExtreme> referenceExtremes(const PredictionStation& station, UtcHours from,
                                           UtcHours to, double stepHours = 0.05);

}  // namespace estuvane
