// The diurnal inequalities of high and low water from the table of diurnal factors,
// and mean water level above mean lower low water (Z0).
#pragma once

#include <array>

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

// T(i, j): rows for the ratio of the smaller to the larger of H(K1), H(O1) in steps of
// 0.1 from 0, columns for the angle in steps of 10 degrees from 0.
inline constexpr int diurnalFactorRows = 11;
inline constexpr int diurnalFactorColumns = 10;
extern const std::array<std::array<double, diurnalFactorColumns>, diurnalFactorRows>
    DiurnalFactorTable;

// Second-order interpolation in DiurnalFactorTable at an angle in degrees (expected in
// [0, 360)) and a ratio (expected in [0, 1]); the indexes are clamped to the table
// whatever the arguments. Fails with 6 only when the arithmetic overflows.
std::expected<double, ErrorNumber> diurnalInequalityFactor(double angleDegrees, double ratio);

// The high-water inequality: highWaterDiurnalAngle, mhhwMinusMhw.
void computeHighWaterInequality(ReductionResults& results, ErrorTrap& trap);
// The low-water inequality and Z0: lowWaterDiurnalAngle, mlwMinusMllw, mwlMinusMllw.
void computeLowWaterInequalities(ReductionResults& results, ErrorTrap& trap);

}  // namespace estuvane
