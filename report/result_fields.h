// Every value the reductions store, by the name a batch output gives its step.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "reduce/station.h"

namespace estuvane {

struct ResultField {
    std::string_view name;  // lower case with underscores; hours end in "_h"
    double ReductionResults::*member;
};

inline constexpr std::size_t resultFieldCount = sizeof(ReductionResults) / sizeof(double);

// One row per field of ReductionResults, in the order of the structure; a field added
// there without a row here fails the build.
// clang-format off
inline constexpr std::array<ResultField, resultFieldCount> resultFields = {{
    {"phase_age_h", &ReductionResults::phaseAge},
    {"parallax_age_h", &ReductionResults::parallaxAge},
    {"diurnal_age_h", &ReductionResults::diurnalAge},
    {"phase_m4", &ReductionResults::phaseM4},
    {"phase_m6", &ReductionResults::phaseM6},
    {"ratio_m4", &ReductionResults::ratioM4},
    {"ratio_m6", &ReductionResults::ratioM6},
    {"ratio_s2", &ReductionResults::ratioS2},
    {"sum_k1_o1", &ReductionResults::sumK1O1},
    {"type_ratio", &ReductionResults::typeRatio},
    {"ratio_o1_k1", &ReductionResults::ratioO1K1},
    {"ratio_n2", &ReductionResults::ratioN2},
    {"high_water_phase_m4", &ReductionResults::highWaterPhaseM4},
    {"low_water_phase_m4", &ReductionResults::lowWaterPhaseM4},
    {"high_water_correction_m6", &ReductionResults::highWaterCorrectionM6},
    {"high_water_phase", &ReductionResults::highWaterPhase},
    {"greenwich_hwi_h", &ReductionResults::greenwichHighInterval},
    {"low_water_correction_m6", &ReductionResults::lowWaterCorrectionM6},
    {"low_water_phase", &ReductionResults::lowWaterPhase},
    {"greenwich_lwi_h", &ReductionResults::greenwichLowInterval},
    {"high_water_height", &ReductionResults::highWaterHeight},
    {"low_water_height", &ReductionResults::lowWaterHeight},
    {"mean_range", &ReductionResults::meanRange},
    {"spring_neap_term", &ReductionResults::springNeapTerm},
    {"spring_range", &ReductionResults::springRange},
    {"neap_range", &ReductionResults::neapRange},
    {"perigee_range", &ReductionResults::perigeeRange},
    {"apogee_range", &ReductionResults::apogeeRange},
    {"diurnal_phase_angle", &ReductionResults::diurnalPhaseAngle},
    {"diurnal_half_angle", &ReductionResults::diurnalHalfAngle},
    {"diurnal_correction", &ReductionResults::diurnalCorrection},
    {"mhw", &ReductionResults::meanHighWater},
    {"mlw", &ReductionResults::meanLowWater},
    {"mtl_minus_mwl", &ReductionResults::mtlMinusMwl},
    {"high_water_diurnal_angle", &ReductionResults::highWaterDiurnalAngle},
    {"mhhw_minus_mhw", &ReductionResults::mhhwMinusMhw},
    {"low_water_diurnal_angle", &ReductionResults::lowWaterDiurnalAngle},
    {"mlw_minus_mllw", &ReductionResults::mlwMinusMllw},
    {"z0", &ReductionResults::mwlMinusMllw},
    {"longitude", &ReductionResults::stationLongitude},
    {"lti_modification_h", &ReductionResults::ltiModification},
    {"demodified_hwi_h", &ReductionResults::demodifiedHighInterval},
    {"demodified_lwi_h", &ReductionResults::demodifiedLowInterval},
    {"high_water_tolerance", &ReductionResults::highWaterTolerance},
    {"high_water_time_h", &ReductionResults::highWaterTime},
    {"mean_local_interval_h", &ReductionResults::meanLocalInterval},
    {"full_change_angle", &ReductionResults::fullChangeAngle},
    {"full_change_shift", &ReductionResults::fullChangeShift},
    {"hw_full_and_change_h", &ReductionResults::highWaterFullAndChange},
}};
// clang-format on
static_assert(std::ranges::none_of(resultFields,
                                   [](const ResultField& field) {
                                       return field.member == nullptr;
                                   }),
              "resultFields: one row for every field of ReductionResults");

// The row of the field of `results` that `target` is, or nothing when it is not one.
std::optional<std::size_t> resultFieldIndex(const ReductionResults& results, const double& target);
// The row of the member, which must be one of the table's.
std::size_t resultFieldIndex(double ReductionResults::*member);

}  // namespace estuvane
