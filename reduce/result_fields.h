// Every value the reductions store, by name: the field a failed step leaves unknown and
// the name a batch output gives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reduce/station.h"

namespace estuvane {

// One per field of ReductionResults, in the order of the structure.
enum class ResultField : std::uint8_t {
    // Numbering starts at 0 and has no gaps. The number is both the row index in resultFields and
    // the bit position in a ResultFieldSet, so a field added in the middle needs its row at the
    // same place.
    phaseAge,
    parallaxAge,
    diurnalAge,
    phaseM4,
    phaseM6,
    ratioM4,
    ratioM6,
    ratioS2,
    sumK1O1,
    typeRatio,
    // Stored by the ratioO1K1 step and again by ratioO1K1Inverted, which reads the first value
    // back. Later readers get whatever the second step left.
    ratioO1K1,
    ratioN2,
    highWaterPhaseM4,
    lowWaterPhaseM4,
    highWaterCorrectionM6,
    highWaterPhase,
    zoneMeridianHighInterval,
    lowWaterCorrectionM6,
    lowWaterPhase,
    zoneMeridianLowInterval,
    // Built up by five steps, from highWaterM2 to highWaterM6. Each after the first reads the
    // running value, so their order matters and the height is complete only after the last.
    highWaterHeight,
    lowWaterHeight,
    meanRange,
    springNeapTerm,
    springRange,
    neapRange,
    perigeeRange,
    apogeeRange,
    // Stored twice in a row: diurnalPhaseAngle reads what diurnalPhaseAngleTo720 left here, and
    // diurnalHalfAngle then reads the second value.
    diurnalPhaseAngle,
    diurnalHalfAngle,
    diurnalCorrection,
    meanHighWater,
    meanLowWater,
    // Holds a half sum first; the final value is stored only once diurnalCorrection is known.
    mtlMinusMwl,
    highWaterDiurnalAngle,
    mhhwMinusMhw,
    lowWaterDiurnalAngle,
    mlwMinusMllw,
    mwlMinusMllw,
    stationLongitude,
    // The one field whose step also reads the station's time zone, besides stationLongitude.
    ltiModification,
    demodifiedHighInterval,
    demodifiedLowInterval,
    highWaterTolerance,
    // Changes meaning during a run, as three steps store it. meanLocalInterval and fullChangeAngle
    // read the first, lunar value; highWaterFullAndChange reads the last, solar one.
    highWaterTime,
    meanLocalInterval,
    fullChangeAngle,
    fullChangeShift,
    // Must stay last, because resultFieldCount is taken from it.
    highWaterFullAndChange,
};

// The last field is number 48, so the count is 49, which fits the 64 bits of a ResultFieldSet with
// 15 to spare.
inline constexpr std::size_t resultFieldCount =
    static_cast<std::size_t>(ResultField::highWaterFullAndChange) + 1;
// Compares sizes only: 49 doubles of 8 bytes make 392 bytes. A double added to the structure
// without an enumerator fails here, while a change of order does not, since values are reached
// through member pointers.
static_assert(resultFieldCount * sizeof(double) == sizeof(ReductionResults),
              "one ResultField for every field of ReductionResults");

// Ties a field's number to its output name and to its place in the structure, so code can handle
// any field without a switch.
struct ResultFieldRow {
    // Lets the order check compare the row with its index; the lookups below go by position alone.
    ResultField field{};
    // Need not match the C++ name: zoneMeridianHighInterval is "greenwich_hwi_h" and mwlMinusMllw
    // is "z0". Changing it changes the batch output.
    std::string_view name;  // lower case with underscores; hours end in "_h"
    // Each row must set this, since resultValue dereferences it without a null test.
    double ReductionResults::*member = nullptr;
};

// Row i is field i.
// clang-format off
inline constexpr std::array<ResultFieldRow, resultFieldCount> resultFields = {{
    {ResultField::phaseAge, "phase_age_h", &ReductionResults::phaseAge},
    {ResultField::parallaxAge, "parallax_age_h", &ReductionResults::parallaxAge},
    {ResultField::diurnalAge, "diurnal_age_h", &ReductionResults::diurnalAge},
    {ResultField::phaseM4, "phase_m4", &ReductionResults::phaseM4},
    {ResultField::phaseM6, "phase_m6", &ReductionResults::phaseM6},
    {ResultField::ratioM4, "ratio_m4", &ReductionResults::ratioM4},
    {ResultField::ratioM6, "ratio_m6", &ReductionResults::ratioM6},
    {ResultField::ratioS2, "ratio_s2", &ReductionResults::ratioS2},
    {ResultField::sumK1O1, "sum_k1_o1", &ReductionResults::sumK1O1},
    {ResultField::typeRatio, "type_ratio", &ReductionResults::typeRatio},
    {ResultField::ratioO1K1, "ratio_o1_k1", &ReductionResults::ratioO1K1},
    {ResultField::ratioN2, "ratio_n2", &ReductionResults::ratioN2},
    {ResultField::highWaterPhaseM4, "high_water_phase_m4", &ReductionResults::highWaterPhaseM4},
    {ResultField::lowWaterPhaseM4, "low_water_phase_m4", &ReductionResults::lowWaterPhaseM4},
    {ResultField::highWaterCorrectionM6, "high_water_correction_m6", &ReductionResults::highWaterCorrectionM6},
    {ResultField::highWaterPhase, "high_water_phase", &ReductionResults::highWaterPhase},
    {ResultField::zoneMeridianHighInterval, "greenwich_hwi_h", &ReductionResults::zoneMeridianHighInterval},
    {ResultField::lowWaterCorrectionM6, "low_water_correction_m6", &ReductionResults::lowWaterCorrectionM6},
    {ResultField::lowWaterPhase, "low_water_phase", &ReductionResults::lowWaterPhase},
    {ResultField::zoneMeridianLowInterval, "greenwich_lwi_h", &ReductionResults::zoneMeridianLowInterval},
    {ResultField::highWaterHeight, "high_water_height", &ReductionResults::highWaterHeight},
    {ResultField::lowWaterHeight, "low_water_height", &ReductionResults::lowWaterHeight},
    {ResultField::meanRange, "mean_range", &ReductionResults::meanRange},
    {ResultField::springNeapTerm, "spring_neap_term", &ReductionResults::springNeapTerm},
    {ResultField::springRange, "spring_range", &ReductionResults::springRange},
    {ResultField::neapRange, "neap_range", &ReductionResults::neapRange},
    {ResultField::perigeeRange, "perigee_range", &ReductionResults::perigeeRange},
    {ResultField::apogeeRange, "apogee_range", &ReductionResults::apogeeRange},
    {ResultField::diurnalPhaseAngle, "diurnal_phase_angle", &ReductionResults::diurnalPhaseAngle},
    {ResultField::diurnalHalfAngle, "diurnal_half_angle", &ReductionResults::diurnalHalfAngle},
    {ResultField::diurnalCorrection, "diurnal_correction", &ReductionResults::diurnalCorrection},
    {ResultField::meanHighWater, "mhw", &ReductionResults::meanHighWater},
    {ResultField::meanLowWater, "mlw", &ReductionResults::meanLowWater},
    {ResultField::mtlMinusMwl, "mtl_minus_mwl", &ReductionResults::mtlMinusMwl},
    {ResultField::highWaterDiurnalAngle, "high_water_diurnal_angle", &ReductionResults::highWaterDiurnalAngle},
    {ResultField::mhhwMinusMhw, "mhhw_minus_mhw", &ReductionResults::mhhwMinusMhw},
    {ResultField::lowWaterDiurnalAngle, "low_water_diurnal_angle", &ReductionResults::lowWaterDiurnalAngle},
    {ResultField::mlwMinusMllw, "mlw_minus_mllw", &ReductionResults::mlwMinusMllw},
    {ResultField::mwlMinusMllw, "z0", &ReductionResults::mwlMinusMllw},
    {ResultField::stationLongitude, "longitude", &ReductionResults::stationLongitude},
    {ResultField::ltiModification, "lti_modification_h", &ReductionResults::ltiModification},
    {ResultField::demodifiedHighInterval, "demodified_hwi_h", &ReductionResults::demodifiedHighInterval},
    {ResultField::demodifiedLowInterval, "demodified_lwi_h", &ReductionResults::demodifiedLowInterval},
    {ResultField::highWaterTolerance, "high_water_tolerance", &ReductionResults::highWaterTolerance},
    {ResultField::highWaterTime, "high_water_time_h", &ReductionResults::highWaterTime},
    {ResultField::meanLocalInterval, "mean_local_interval_h", &ReductionResults::meanLocalInterval},
    {ResultField::fullChangeAngle, "full_change_angle", &ReductionResults::fullChangeAngle},
    {ResultField::fullChangeShift, "full_change_shift", &ReductionResults::fullChangeShift},
    {ResultField::highWaterFullAndChange, "hw_full_and_change_h", &ReductionResults::highWaterFullAndChange},
}};
// clang-format on

constexpr bool resultFieldRowsInOrder() {
    // Runs at compile time through the assertion below, so the lookups need no check of their own.
    for (std::size_t i = 0; i < resultFields.size(); ++i) {
        // Were the phaseM6 row missing, index 4 would hold ratioM4, which is field 5, and the
        // check would fail.
        if (static_cast<std::size_t>(resultFields[i].field) != i) return false;
    }
    // The name and member of a row are not checked against its field; keep the three in step by
    // hand.
    return true;
}
static_assert(resultFieldRowsInOrder(), "row i of resultFields is field i");

// Constant time, and usable in constant expressions. The row lives as long as the program.
constexpr const ResultFieldRow& resultFieldRow(ResultField field) {
    // The field must be a named enumerator, as the index is not checked.
    return resultFields[static_cast<std::size_t>(field)];
}
constexpr std::string_view resultFieldName(ResultField field) {
    // The view points at a string literal, so callers may keep it.
    return resultFieldRow(field).name;
}
// The value of the field in `results`.
constexpr double& resultValue(ReductionResults& results, ResultField field) {
    // The row lookup binds first and .* is applied last. For meanRange, field 22, row 22 gives the
    // pointer to meanRange and the result is results.meanRange itself, so assigning to it changes
    // the structure.
    return results.*resultFieldRow(field).member;
}
// Chosen for const results; it returns a copy, so nothing can be written back through it.
constexpr double resultValue(const ReductionResults& results, ResultField field) {
    return results.*resultFieldRow(field).member;
}

}  // namespace estuvane
