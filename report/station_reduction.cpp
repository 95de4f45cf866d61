#include "report/station_reduction.h"

#include "reduce/stages.h"

namespace estuvane {

void appendStepFailures(std::span<const TrappedFailure> trapped,
                        std::vector<StepFailure>& failures) {
    for (const TrappedFailure& failure : trapped) {
        const std::string_view step =
            failure.step ? resultFieldName(reductionStepRow(*failure.step).target) : otherStep;
        failures.push_back({std::string(step), failure.number});
    }
}

void reduceStation(StationReduction& reduction) {
    FailureLog log;
    runReductionStages(reduction.station, log);
    appendStepFailures(log.failures, reduction.failures);
    // A time zone the reader could not read stands as 0: what is computed from it is
    // unknown too.
    reduction.resultErrors = resultErrorsOf(log.failures, reduction.headerErrors.timeZone);
}

}  // namespace estuvane
