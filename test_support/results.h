// The reductions in the tests: stages of the stage table on bare constants and results,
// and checks over every result field (the one list, resultFields, that the build keeps
// complete).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "reduce/result_fields.h"
#include "reduce/stages.h"
#include "reduce/station.h"
#include "reduce/step.h"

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
    std::vector<std::string> names;
    for (const auto& [field, name, member] : resultFields) {
        if (!std::isfinite(results.*member)) names.emplace_back(name);
    }
    return names;
}

// The names of the fields whose values differ in their bits (none, if the same).
inline std::vector<std::string> differingFields(const ReductionResults& a,
                                                const ReductionResults& b) {
    std::vector<std::string> names;
    for (const auto& [field, name, member] : resultFields) {
        if (std::bit_cast<std::uint64_t>(a.*member) != std::bit_cast<std::uint64_t>(b.*member)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace estuvane
