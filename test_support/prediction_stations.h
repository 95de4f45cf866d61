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

// A made-up station of feet, the same for the same seed: from a tide of a few
// hundredths of a foot to metres, semidiurnal to diurnal, with overtides up to a third
// of M2 (shallow rivers and bays), long-period terms, epochs at random.
PredictionStation generatedStation(unsigned seed);

// The tide's height, slope and curvature at an instant by every constituent's own cosine,
// with the arguments of the UTC year the instant falls in (unit, per hour, per hour^2).
struct DirectTide {
    double height = 0.0, slope = 0.0, curvature = 0.0;
};
DirectTide directTide(const PredictionStation& station, UtcHours instant);
// The same with the arguments of a given year (at 1 January midnight, the old year's).
DirectTide directTideOfYear(const PredictionStation& station, int year, UtcHours instant);

// The extremes listed in [from, to), independently of the fast scan: the slope by every
// constituent's own sine every stepHours (and at each 1 January midnight with both
// years' arguments), each change of sign refined by Newton's method on the exact slope
// inside its bracket, the small pairs removed by the rule written plainly (repeat: the
// neighbouring pair of the smallest range that is no tide goes, the higher high and the
// lower low around it staying). Slow: for spans of days to months.
std::vector<TideExtreme> referenceExtremes(const PredictionStation& station, UtcHours from,
                                           UtcHours to, double stepHours = 0.05);

}  // namespace estuvane
