// Heights of high and low water of the compound semidiurnal tide, the ranges, mean
// high and low water and mean tide level minus mean water level.
#pragma once

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

// The mean range: highWaterHeight, lowWaterHeight, meanRange.
void computeMeanRange(const HarmonicConstants& constants, ReductionResults& results,
                      ErrorTrap& trap);
// The spring and neap ranges: springNeapTerm, springRange, neapRange.
void computeSpringNeapRanges(const HarmonicConstants& constants, ReductionResults& results,
                             ErrorTrap& trap);
// The perigean and apogean ranges: perigeeRange, apogeeRange.
void computePerigeeApogeeRanges(ReductionResults& results, ErrorTrap& trap);
// The mean waters: the diurnal phase angles and allowance, meanHighWater, meanLowWater,
// mtlMinusMwl.
void computeMeanWaters(const HarmonicConstants& constants, ReductionResults& results,
                       ErrorTrap& trap);

// The angle brought to a magnitude of at most 720 by whole multiples of 720 towards 0
// (720 and -720 themselves stay), in closed form so that no angle can hang it.
double reduceTo720(double angleDegrees);

}  // namespace estuvane
