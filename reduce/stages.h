// The reduction stages in the order the report runs them, one row a stage. The pages
// run each stage before the group of lines that shows its values; the batch commands,
// the benchmark and the tests walk the same table, so every value is the page's.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "reduce/station.h"
#include "reduce/step.h"

namespace estuvane {

enum class ReductionStage {
    ages,
    ratios,
    greenwichIntervals,
    meanRange,
    springNeapRanges,
    perigeeApogeeRanges,
    meanWaters,
    highWaterInequality,
    lowWaterInequalities,
    ltiModification,
    demodifiedIntervals,
    meanLocalInterval,
    highWaterFullAndChange,
};

struct ReductionStageRow {
    ReductionStage stage;
    std::string_view name;  // lower case words, for a benchmark or a test's trace
    void (*run)(Station& station, ErrorTrap& trap);
};

inline constexpr std::size_t reductionStageCount = 13;

// In run order; row i is stage i.
extern const std::array<ReductionStageRow, reductionStageCount> reductionStages;

// Runs one stage on the station: its failed steps go to the trap and store nothing.
void runStage(ReductionStage stage, Station& station, ErrorTrap& trap);

// Runs the stages from `first` to `last`, both included, in table order: by default
// every reduction of both pages.
void runReductionStages(Station& station, ErrorTrap& trap,
                        ReductionStage first = ReductionStage::ages,
                        ReductionStage last = ReductionStage::highWaterFullAndChange);

}  // namespace estuvane
