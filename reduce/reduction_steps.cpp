/*
 * Records, for each step of the reductions, the field it stores and the stored fields it reads.
 * Each input in the table is the target of an earlier row, so one pass from top to bottom is
 * enough to follow a bad value to all it touches: a bad sumK1O1 spoils typeRatio, then
 * springNeapTerm, then springRange. A field may be built by several steps, and each later one also
 * lists that field as an input, so a bad first value carries through to the last. An empty input
 * set means the step reads no stored value. The table is checked while compiling, then offered
 * whole or row by row.
 */
#include "reduce/reduction_steps.h"

namespace estuvane {
namespace {

using F = ResultField;
using S = ReductionStep;

// clang-format off
constexpr std::array<ReductionStepRow, reductionStepCount> stepTable = {{
    {S::phaseAge, F::phaseAge, {}},
    {S::parallaxAge, F::parallaxAge, {}},
    {S::diurnalAge, F::diurnalAge, {}},

    {S::phaseM4, F::phaseM4, {}},
    {S::phaseM6, F::phaseM6, {}},
    {S::ratioM4, F::ratioM4, {}},
    {S::ratioM6, F::ratioM6, {}},
    {S::ratioS2, F::ratioS2, {}},
    {S::sumK1O1, F::sumK1O1, {}},
    {S::typeRatio, F::typeRatio, {F::sumK1O1}},
    {S::ratioO1K1, F::ratioO1K1, {}},
    {S::ratioO1K1Inverted, F::ratioO1K1, {F::ratioO1K1}},
    {S::ratioN2, F::ratioN2, {}},

    {S::highWaterPhaseM4, F::highWaterPhaseM4, {F::ratioM4, F::phaseM4}},
    {S::lowWaterPhaseM4, F::lowWaterPhaseM4, {F::ratioM4, F::phaseM4}},
    {S::highWaterCorrectionM6, F::highWaterCorrectionM6, {F::phaseM6, F::ratioM6, F::highWaterPhaseM4}},
    {S::highWaterPhase, F::highWaterPhase, {F::highWaterPhaseM4, F::highWaterCorrectionM6}},
    {S::zoneMeridianHighInterval, F::zoneMeridianHighInterval, {F::highWaterPhase}},
    {S::lowWaterCorrectionM6, F::lowWaterCorrectionM6, {F::phaseM6, F::ratioM6, F::lowWaterPhaseM4}},
    {S::lowWaterPhase, F::lowWaterPhase, {F::lowWaterPhaseM4, F::lowWaterCorrectionM6}},
    {S::zoneMeridianLowInterval, F::zoneMeridianLowInterval, {F::lowWaterPhase}},

    {S::highWaterM2, F::highWaterHeight, {F::highWaterPhase}},
    {S::highWaterS2Allowance, F::highWaterHeight, {F::highWaterHeight, F::ratioS2}},
    {S::highWaterDiurnalAllowance, F::highWaterHeight, {F::highWaterHeight, F::typeRatio}},
    {S::highWaterM4, F::highWaterHeight, {F::highWaterHeight, F::phaseM4, F::highWaterPhase}},
    {S::highWaterM6, F::highWaterHeight, {F::highWaterHeight, F::phaseM6, F::highWaterPhase}},
    {S::lowWaterM2, F::lowWaterHeight, {F::lowWaterPhase}},
    {S::lowWaterS2Allowance, F::lowWaterHeight, {F::lowWaterHeight, F::ratioS2}},
    {S::lowWaterDiurnalAllowance, F::lowWaterHeight, {F::lowWaterHeight, F::typeRatio}},
    {S::lowWaterM4, F::lowWaterHeight, {F::lowWaterHeight, F::phaseM4, F::lowWaterPhase}},
    {S::lowWaterM6, F::lowWaterHeight, {F::lowWaterHeight, F::phaseM6, F::lowWaterPhase}},
    {S::meanRange, F::meanRange, {F::highWaterHeight, F::lowWaterHeight}},

    {S::springNeapTerm, F::springNeapTerm, {F::typeRatio}},
    {S::springRange, F::springRange, {F::meanRange, F::ratioS2, F::springNeapTerm}},
    {S::neapRange, F::neapRange, {F::meanRange, F::ratioS2, F::springNeapTerm}},
    {S::perigeeRange, F::perigeeRange, {F::ratioN2, F::meanRange}},
    {S::apogeeRange, F::apogeeRange, {F::ratioN2, F::meanRange}},

    {S::diurnalPhaseAngleTo720, F::diurnalPhaseAngle, {}},
    {S::diurnalPhaseAngle, F::diurnalPhaseAngle, {F::diurnalPhaseAngle}},
    {S::diurnalHalfAngle, F::diurnalHalfAngle, {F::diurnalPhaseAngle}},
    {S::mtlMinusMwlHalfSum, F::mtlMinusMwl, {F::highWaterHeight, F::lowWaterHeight}},
    {S::diurnalCorrection, F::diurnalCorrection, {F::ratioO1K1, F::typeRatio, F::diurnalHalfAngle}},
    {S::meanHighWater, F::meanHighWater, {F::highWaterHeight, F::diurnalCorrection}},
    {S::meanLowWater, F::meanLowWater, {F::lowWaterHeight, F::diurnalCorrection}},
    {S::mtlMinusMwl, F::mtlMinusMwl, {F::mtlMinusMwl, F::diurnalCorrection}},

    {S::highWaterDiurnalAngle, F::highWaterDiurnalAngle, {F::diurnalHalfAngle, F::highWaterPhase}},
    {S::mhhwMinusMhw, F::mhhwMinusMhw, {F::highWaterDiurnalAngle, F::ratioO1K1, F::sumK1O1}},
    {S::lowWaterDiurnalAngle, F::lowWaterDiurnalAngle, {F::diurnalHalfAngle, F::lowWaterPhase}},
    {S::mlwMinusMllw, F::mlwMinusMllw, {F::lowWaterDiurnalAngle, F::ratioO1K1, F::sumK1O1}},
    {S::mwlMinusMllw, F::mwlMinusMllw, {F::mlwMinusMllw, F::meanLowWater}},

    {S::stationLongitude, F::stationLongitude, {}},
    {S::ltiModification, F::ltiModification, {F::stationLongitude}, true},
    {S::demodifiedHighInterval, F::demodifiedHighInterval, {F::zoneMeridianHighInterval, F::ltiModification}},
    {S::demodifiedLowInterval, F::demodifiedLowInterval, {F::zoneMeridianLowInterval, F::ltiModification}},
    {S::highWaterTolerance, F::highWaterTolerance, {}},
    {S::highWaterTimeLunar, F::highWaterTime, {F::zoneMeridianHighInterval, F::highWaterTolerance}},
    {S::meanLocalInterval, F::meanLocalInterval, {F::highWaterTime, F::ltiModification}},
    {S::fullChangeAngle, F::fullChangeAngle, {F::highWaterTime}},
    {S::fullChangeShift, F::fullChangeShift, {F::fullChangeAngle}},
    {S::highWaterTimeShifted, F::highWaterTime, {F::fullChangeShift, F::highWaterTime}},
    {S::highWaterTimeSolar, F::highWaterTime, {F::highWaterTime, F::highWaterTolerance}},
    {S::highWaterFullAndChange, F::highWaterFullAndChange, {F::highWaterTime, F::ltiModification}},
}};
// clang-format on

constexpr bool rowsInStepOrder() {
    // Compares each row's step with its index, because the lookup below goes by position and does
    // not search.
    for (std::size_t i = 0; i < stepTable.size(); ++i) {
        // With the phaseM4 and phaseM6 rows swapped, index 3 would hold step 4 and the check
        // fails. A row left off the end fails too: the array fills the gap with a default row
        // whose step is 0, not 61.
        if (static_cast<std::size_t>(stepTable[i].step) != i) return false;
    }
    // Only the step column has been proved here. The target and inputs are not compared with the
    // code that computes the values, so a change to what a step reads must also be made in its
    // row.
    return true;
}
// Stops the build when the enum or the table is reordered without the other.
static_assert(rowsInStepOrder(), "row i of the step table is step i");

}  // namespace

// A constant copy, ready before any run-time initialization, so static objects elsewhere can read
// it.
const std::array<ReductionStepRow, reductionStepCount> reductionSteps = stepTable;

// The reference is to an element of stepTable, not of the reductionSteps copy, so its address must
// not be used to work out an index in reductionSteps. It stays valid for the whole program.
const ReductionStepRow& reductionStepRow(ReductionStep step) {
    // There is no range check: step must be one of the named enumerators.
    return stepTable[static_cast<std::size_t>(step)];
}

}  // namespace estuvane
