// The reductions in the tests: stages of the stage table on bare constants and results,
// and a check that no stored result is infinite or not a number.
#pragma once

#include <array>
#include <cmath>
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

// The names of the fields of `results` that hold an infinity or NaN (none, if sound).
inline std::vector<std::string> nonFiniteFields(const ReductionResults& results) {
    using Field = std::pair<const char*, double ReductionResults::*>;
    static constexpr std::array fields = {
        Field{"phaseAge", &ReductionResults::phaseAge},
        Field{"parallaxAge", &ReductionResults::parallaxAge},
        Field{"diurnalAge", &ReductionResults::diurnalAge},
        Field{"phaseM4", &ReductionResults::phaseM4},
        Field{"phaseM6", &ReductionResults::phaseM6},
        Field{"ratioM4", &ReductionResults::ratioM4},
        Field{"ratioM6", &ReductionResults::ratioM6},
        Field{"ratioS2", &ReductionResults::ratioS2},
        Field{"sumK1O1", &ReductionResults::sumK1O1},
        Field{"typeRatio", &ReductionResults::typeRatio},
        Field{"ratioO1K1", &ReductionResults::ratioO1K1},
        Field{"ratioN2", &ReductionResults::ratioN2},
        Field{"highWaterPhaseM4", &ReductionResults::highWaterPhaseM4},
        Field{"lowWaterPhaseM4", &ReductionResults::lowWaterPhaseM4},
        Field{"highWaterCorrectionM6", &ReductionResults::highWaterCorrectionM6},
        Field{"highWaterPhase", &ReductionResults::highWaterPhase},
        Field{"greenwichHighInterval", &ReductionResults::greenwichHighInterval},
        Field{"lowWaterCorrectionM6", &ReductionResults::lowWaterCorrectionM6},
        Field{"lowWaterPhase", &ReductionResults::lowWaterPhase},
        Field{"greenwichLowInterval", &ReductionResults::greenwichLowInterval},
        Field{"highWaterHeight", &ReductionResults::highWaterHeight},
        Field{"lowWaterHeight", &ReductionResults::lowWaterHeight},
        Field{"meanRange", &ReductionResults::meanRange},
        Field{"springNeapTerm", &ReductionResults::springNeapTerm},
        Field{"springRange", &ReductionResults::springRange},
        Field{"neapRange", &ReductionResults::neapRange},
        Field{"perigeeRange", &ReductionResults::perigeeRange},
        Field{"apogeeRange", &ReductionResults::apogeeRange},
        Field{"diurnalPhaseAngle", &ReductionResults::diurnalPhaseAngle},
        Field{"diurnalHalfAngle", &ReductionResults::diurnalHalfAngle},
        Field{"diurnalCorrection", &ReductionResults::diurnalCorrection},
        Field{"meanHighWater", &ReductionResults::meanHighWater},
        Field{"meanLowWater", &ReductionResults::meanLowWater},
        Field{"mtlMinusMwl", &ReductionResults::mtlMinusMwl},
        Field{"highWaterDiurnalAngle", &ReductionResults::highWaterDiurnalAngle},
        Field{"mhhwMinusMhw", &ReductionResults::mhhwMinusMhw},
        Field{"lowWaterDiurnalAngle", &ReductionResults::lowWaterDiurnalAngle},
        Field{"mlwMinusMllw", &ReductionResults::mlwMinusMllw},
        Field{"mwlMinusMllw", &ReductionResults::mwlMinusMllw},
        Field{"stationLongitude", &ReductionResults::stationLongitude},
        Field{"ltiModification", &ReductionResults::ltiModification},
        Field{"demodifiedHighInterval", &ReductionResults::demodifiedHighInterval},
        Field{"demodifiedLowInterval", &ReductionResults::demodifiedLowInterval},
        Field{"highWaterTolerance", &ReductionResults::highWaterTolerance},
        Field{"highWaterTime", &ReductionResults::highWaterTime},
        Field{"meanLocalInterval", &ReductionResults::meanLocalInterval},
        Field{"fullChangeAngle", &ReductionResults::fullChangeAngle},
        Field{"fullChangeShift", &ReductionResults::fullChangeShift},
        Field{"highWaterFullAndChange", &ReductionResults::highWaterFullAndChange},
    };
    std::vector<std::string> names;
    for (const auto& [name, member] : fields) {
        if (!std::isfinite(results.*member)) names.emplace_back(name);
    }
    return names;
}

}  // namespace estuvane
