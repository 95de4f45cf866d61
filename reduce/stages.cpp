/*
 * Runs the reductions on a Station as a fixed sequence of stages, one at a time or as a range.
 * Each stage is a table row with a label and a small function that hands the needed parts of the
 * station to its compute function. Stages pass values on through station.results and share one
 * ErrorTrap, so a later stage relies on what earlier ones stored.
 */
#include "reduce/stages.h"

#include "reduce/ages.h"
#include "reduce/diurnal.h"
#include "reduce/local_intervals.h"
#include "reduce/overtide_extremum.h"
#include "reduce/ranges.h"

namespace estuvane {

namespace {

// The lambdas give compute functions with different parameters one common signature. Row order is
// run order.
constexpr std::array<ReductionStageRow, reductionStageCount> stageTable = {{
    {ReductionStage::ages, "ages",
     [](Station& s, ErrorTrap& trap) { computeAges(s.constants, s.results, trap); }},
    {ReductionStage::ratios, "ratios and tide type",
     [](Station& s, ErrorTrap& trap) { computeRatios(s.constants, s.results, trap); }},
    {ReductionStage::greenwichIntervals, "Greenwich intervals",
     [](Station& s, ErrorTrap& trap) { computeGreenwichIntervals(s.constants, s.results, trap); }},
    {ReductionStage::meanRange, "mean range",
     [](Station& s, ErrorTrap& trap) { computeMeanRange(s.constants, s.results, trap); }},
    {ReductionStage::springNeapRanges, "spring and neap ranges",
     [](Station& s, ErrorTrap& trap) { computeSpringNeapRanges(s.constants, s.results, trap); }},
    {ReductionStage::perigeeApogeeRanges, "perigean and apogean ranges",
     [](Station& s, ErrorTrap& trap) { computePerigeeApogeeRanges(s.results, trap); }},
    {ReductionStage::meanWaters, "mean waters",
     [](Station& s, ErrorTrap& trap) { computeMeanWaters(s.constants, s.results, trap); }},
    {ReductionStage::highWaterInequality, "high water inequality",
     [](Station& s, ErrorTrap& trap) { computeHighWaterInequality(s.results, trap); }},
    {ReductionStage::lowWaterInequalities, "low water inequalities",
     [](Station& s, ErrorTrap& trap) { computeLowWaterInequalities(s.results, trap); }},
    {ReductionStage::ltiModification, "LTI modification",
     [](Station& s, ErrorTrap& trap) { computeLtiModification(s.header, s.results, trap); }},
    {ReductionStage::demodifiedIntervals, "demodified intervals",
     [](Station& s, ErrorTrap& trap) { computeDemodifiedIntervals(s.results, trap); }},
    {ReductionStage::meanLocalInterval, "mean local interval",
     [](Station& s, ErrorTrap& trap) { computeMeanLocalInterval(s.constants, s.results, trap); }},
    {ReductionStage::highWaterFullAndChange, "high water full and change",
     [](Station& s, ErrorTrap& trap) {
         // The step table has this value read ltiModification, so the LTI stage must come earlier.
         computeHighWaterFullAndChange(s.constants, s.results, trap);
     }},
}};

constexpr bool rowsInStageOrder() {
    for (std::size_t i = 0; i < stageTable.size(); ++i) {
        // If the first two rows were swapped, row 0 would hold stage 1 and the build would stop.
        if (static_cast<std::size_t>(stageTable[i].stage) != i) return false;
    }
    return true;
}
static_assert(rowsInStageOrder(), "row i of the stage table is stage i");
// Fails if the count moves on without highWaterFullAndChange being the last stage.
static_assert(static_cast<std::size_t>(ReductionStage::highWaterFullAndChange) + 1 ==
                  reductionStageCount,
              "one row for every stage, the last run last");

}  // namespace

const std::array<ReductionStageRow, reductionStageCount> reductionStages = stageTable;

// Runs no earlier stage first: the results it needs must already be in the station.
void runStage(ReductionStage stage, Station& station, ErrorTrap& trap) {
    stageTable[static_cast<std::size_t>(stage)].run(station, trap);
}

// Both ends are included: meanRange to springNeapRanges runs stages 3 and 4.
void runReductionStages(Station& station, ErrorTrap& trap, ReductionStage first,
                        ReductionStage last) {
    // When first comes after last, nothing runs.
    for (auto i = static_cast<std::size_t>(first); i <= static_cast<std::size_t>(last); ++i) {
        // The trap is not tested between stages, so the loop goes on unless a stage throws.
        stageTable[i].run(station, trap);
    }
}

}  // namespace estuvane
