// Tidal ages (phase, parallax, diurnal), the amplitude ratios and overtide phases the
// later reductions use, and the tide type from (K1+O1)/M2.
#pragma once

#include <string_view>

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

enum class TideType { semidiurnal, mixed, diurnal };

// semidiurnal below 2, mixed from 2 to below 4, diurnal from 4.
TideType tideTypeOf(double typeRatio);
// "TIDES SEMIDIURNAL", "TIDES MIXED" or "TIDES DIURNAL - FOLLOWING VALUES QUESTIONABLE".
std::string_view tideTypeText(TideType type);

// The ages: phaseAge, parallaxAge, diurnalAge (hours). Fail only with 6 (epochs so
// large that their differences overflow).
void computeAges(const HarmonicConstants& constants, ReductionResults& results, ErrorTrap& trap);
// The ratios: phaseM4, phaseM6, the ratios, sumK1O1, typeRatio. With H(M2) = 0 the five
// divisions by H(M2) fail (11, or 6 when the other amplitude is 0 too), in step order.
void computeRatios(const HarmonicConstants& constants, ReductionResults& results, ErrorTrap& trap);

}  // namespace estuvane
