// The reductions in the tests: stages of the stage table on bare constants and results,
// and a check that no stored result is infinite or not a number.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stages.h"
#include "station.h"
#include "step.h"

namespace estuvane {

// The stages first to last of the stage table on these constants and results, as the
// pages run them (on a station whose header is empty).
inline void runStages(const HarmonicConstants& constants, ReductionResults& results,
                      ErrorTrap& trap, ReductionStage first, ReductionStage last) {
    Station station;
    station.constants = constants;
    station.results = results;
    runReductionStages(station, trap, first, last);
    results = station.results;
}

using ResultFieldRow = std::pair<const char*, double ReductionResults::*>;

// Every field of ReductionResults by its name.
inline constexpr std::array resultFieldRows = {
    ResultFieldRow{"phaseAge", &ReductionResults::phaseAge},
    ResultFieldRow{"parallaxAge", &ReductionResults::parallaxAge},
    ResultFieldRow{"diurnalAge", &ReductionResults::diurnalAge},
    ResultFieldRow{"phaseM4", &ReductionResults::phaseM4},
    ResultFieldRow{"phaseM6", &ReductionResults::phaseM6},
    ResultFieldRow{"ratioM4", &ReductionResults::ratioM4},
    ResultFieldRow{"ratioM6", &ReductionResults::ratioM6},
    ResultFieldRow{"ratioS2", &ReductionResults::ratioS2},
    ResultFieldRow{"sumK1O1", &ReductionResults::sumK1O1},
    ResultFieldRow{"typeRatio", &ReductionResults::typeRatio},
    ResultFieldRow{"ratioO1K1", &ReductionResults::ratioO1K1},
    ResultFieldRow{"ratioN2", &ReductionResults::ratioN2},
    ResultFieldRow{"highWaterPhaseM4", &ReductionResults::highWaterPhaseM4},
    ResultFieldRow{"lowWaterPhaseM4", &ReductionResults::lowWaterPhaseM4},
    ResultFieldRow{"highWaterCorrectionM6", &ReductionResults::highWaterCorrectionM6},
    ResultFieldRow{"highWaterPhase", &ReductionResults::highWaterPhase},
    ResultFieldRow{"greenwichHighInterval", &ReductionResults::greenwichHighInterval},
    ResultFieldRow{"lowWaterCorrectionM6", &ReductionResults::lowWaterCorrectionM6},
    ResultFieldRow{"lowWaterPhase", &ReductionResults::lowWaterPhase},
    ResultFieldRow{"greenwichLowInterval", &ReductionResults::greenwichLowInterval},
    ResultFieldRow{"highWaterHeight", &ReductionResults::highWaterHeight},
    ResultFieldRow{"lowWaterHeight", &ReductionResults::lowWaterHeight},
    ResultFieldRow{"meanRange", &ReductionResults::meanRange},
    ResultFieldRow{"springNeapTerm", &ReductionResults::springNeapTerm},
    ResultFieldRow{"springRange", &ReductionResults::springRange},
    ResultFieldRow{"neapRange", &ReductionResults::neapRange},
    ResultFieldRow{"perigeeRange", &ReductionResults::perigeeRange},
    ResultFieldRow{"apogeeRange", &ReductionResults::apogeeRange},
    ResultFieldRow{"diurnalPhaseAngle", &ReductionResults::diurnalPhaseAngle},
    ResultFieldRow{"diurnalHalfAngle", &ReductionResults::diurnalHalfAngle},
    ResultFieldRow{"diurnalCorrection", &ReductionResults::diurnalCorrection},
    ResultFieldRow{"meanHighWater", &ReductionResults::meanHighWater},
    ResultFieldRow{"meanLowWater", &ReductionResults::meanLowWater},
    ResultFieldRow{"mtlMinusMwl", &ReductionResults::mtlMinusMwl},
    ResultFieldRow{"highWaterDiurnalAngle", &ReductionResults::highWaterDiurnalAngle},
    ResultFieldRow{"mhhwMinusMhw", &ReductionResults::mhhwMinusMhw},
    ResultFieldRow{"lowWaterDiurnalAngle", &ReductionResults::lowWaterDiurnalAngle},
    ResultFieldRow{"mlwMinusMllw", &ReductionResults::mlwMinusMllw},
    ResultFieldRow{"mwlMinusMllw", &ReductionResults::mwlMinusMllw},
    ResultFieldRow{"stationLongitude", &ReductionResults::stationLongitude},
    ResultFieldRow{"ltiModification", &ReductionResults::ltiModification},
    ResultFieldRow{"demodifiedHighInterval", &ReductionResults::demodifiedHighInterval},
    ResultFieldRow{"demodifiedLowInterval", &ReductionResults::demodifiedLowInterval},
    ResultFieldRow{"highWaterTolerance", &ReductionResults::highWaterTolerance},
    ResultFieldRow{"highWaterTime", &ReductionResults::highWaterTime},
    ResultFieldRow{"meanLocalInterval", &ReductionResults::meanLocalInterval},
    ResultFieldRow{"fullChangeAngle", &ReductionResults::fullChangeAngle},
    ResultFieldRow{"fullChangeShift", &ReductionResults::fullChangeShift},
    ResultFieldRow{"highWaterFullAndChange", &ReductionResults::highWaterFullAndChange},
};
// ReductionResults holds doubles only: a field added there without a row here fails the
// build, so no result escapes the checks below.
static_assert(resultFieldRows.size() * sizeof(double) == sizeof(ReductionResults),
              "resultFieldRows: one row for every field of ReductionResults");

// The names of the fields of `results` that hold an infinity or NaN (none, if sound).
inline std::vector<std::string> nonFiniteFields(const ReductionResults& results) {
    std::vector<std::string> names;
    for (const auto& [name, member] : resultFieldRows) {
        if (!std::isfinite(results.*member)) names.emplace_back(name);
    }
    return names;
}

// The names of the fields whose values differ in their bits (none, if the same).
inline std::vector<std::string> differingFields(const ReductionResults& a,
                                                const ReductionResults& b) {
    std::vector<std::string> names;
    for (const auto& [name, member] : resultFieldRows) {
        if (std::bit_cast<std::uint64_t>(a.*member) != std::bit_cast<std::uint64_t>(b.*member)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace estuvane
