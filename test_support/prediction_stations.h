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

// The extremes of [from, to) by direct evaluation of every constituent every 6 minutes,
// each change of slope's sign refined by Newton's method, the small pairs removed by
// the rule written plainly (repeat: drop the first high-low pair that is no tide and
// keep the more extreme of the two extrema around it).
std::vector<TideExtreme> referenceExtremes(const PredictionStation& station, UtcHours from,
                                           UtcHours to);

}  // namespace estuvane
