// The M2 phase of high and low water when the overtides M4 and M6 join M2, and the
// modified Greenwich lunitidal intervals that follow from them.
#pragma once

#include <expected>

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

// The stationary point of cos X + sense * ratio * cos(order * X - phase) found by a scan
// from X = -90 in steps of 10 and a damped Newton refinement. sense is +1 (high water)
// or -1 (low water), order 2 (M4) or 3 (M6), phase in degrees. Returns X in degrees,
// not reduced. Fails with 6 or 11 at the first failed operation, and with 6 when the
// scan finds no sign change by X = 260.
std::expected<double, ErrorNumber> compoundExtremumPhase(int sense, int order, double ratio,
                                                         double phaseDegrees);

// The eight interval steps, in order: highWaterPhaseM4, lowWaterPhaseM4,
// highWaterCorrectionM6, highWaterPhase, zoneMeridianHighInterval, lowWaterCorrectionM6,
// lowWaterPhase, zoneMeridianLowInterval. Each failed step reports and keeps its target.
void computeGreenwichIntervals(const HarmonicConstants& constants, ReductionResults& results,
                               ErrorTrap& trap);

}  // namespace estuvane
