// Local lunitidal intervals of report page two: the modification for longitude and
// time zone, the demodified intervals, the mean local lunitidal interval and high
// water full and change.
#pragma once

#include <expected>

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

inline constexpr int highWaterRefinementPassLimit = 100;

// Newton's method on the tide curve from timeHours until the slope is within
// toleranceHeightPerHour; returns the time one step beyond the first point that passed.
// Fails with 11 (second derivative 0, slope not 0) or 6 (both 0, a time not finite,
// or no convergence within highWaterRefinementPassLimit passes).
std::expected<double, ErrorNumber> refineHighWater(const HarmonicConstants& constants,
                                                   double timeHours, int includeSolarTerms,
                                                   double toleranceHeightPerHour);

// The refined time together with the number of passes it took (1..100), for checking
// how quickly Newton's method settles; fails as refineHighWater does.
struct HighWaterRefinement {
    double timeHours = 0.0;
    int passes = 0;
};
std::expected<HighWaterRefinement, ErrorNumber> refineHighWaterCountingPasses(
    const HarmonicConstants& constants, double timeHours, int includeSolarTerms,
    double toleranceHeightPerHour);

// The station's longitude in degrees west, moved by a whole turn when that brings its
// difference from the zone's meridian (15 x zoneHoursWest) into (-180, 180]; done only
// for a longitude within [-180, 180] and a zone within [-14, 12] h west (UTC-12 to
// UTC+14), where one turn always suffices. Any other value, NaN included, is returned as is.
double longitudeNearZoneMeridian(double westDegrees, double zoneHoursWest);

// The modification: stationLongitude (the header's longitude, as the reader took it),
// ltiModification (from the longitude near the zone's meridian).
void computeLtiModification(const StationHeader& header, ReductionResults& results,
                            ErrorTrap& trap);
// The demodified intervals: demodifiedHighInterval, demodifiedLowInterval.
void computeDemodifiedIntervals(ReductionResults& results, ErrorTrap& trap);
// The mean local interval: highWaterTolerance, highWaterTime (lunar curve), meanLocalInterval.
void computeMeanLocalInterval(const HarmonicConstants& constants, ReductionResults& results,
                              ErrorTrap& trap);
// High water full and change: fullChangeAngle, fullChangeShift, highWaterTime (moved, then refined
// with the solar terms), highWaterFullAndChange.
void computeHighWaterFullAndChange(const HarmonicConstants& constants, ReductionResults& results,
                                   ErrorTrap& trap);

}  // namespace estuvane
