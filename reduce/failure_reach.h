// The failed steps of one run of the reductions, and the stored values each leaves
// unknown, read from the step table (a failed step keeps its target's old value, and
// the steps after it compute on that as if it were sound).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/error_number.h"
#include "reduce/reduction_steps.h"
#include "reduce/step.h"

namespace estuvane {

// One failure as a trap is told it: the step (none for a failure outside the
// reductions, the printer's say) and its error number.
struct TrappedFailure {
    std::optional<ReductionStep> step;
    ErrorNumber number = ErrorNumber::overflow;
};

// The trap that keeps every failure, in the order they came.
class FailureLog final : public ErrorTrap {
  public:
    void onRunError(ErrorNumber number) override { failures.push_back({std::nullopt, number}); }
    void onStepFailed(ReductionStep step, ErrorNumber number) override {
        failures.push_back({step, number});
    }
    std::vector<TrappedFailure> failures;
};

// The fields a run leaves unknown: reached from the failed steps (and from the time
// zone when it is unknown) along the steps' inputs in run order. A step that reads an
// unknown value gives an unknown value; one that reads none gives a known one again.
ResultFieldSet fieldsReached(std::span<const ReductionStep> failedSteps, bool timeZoneUnknown);

// Per field: none when it was derived; otherwise the number of its own failed step (the
// first), or that of the earliest failure it was computed from, or when only the time
// zone reaches it, timeZoneError.
using ResultErrors = std::array<std::optional<ErrorNumber>, resultFieldCount>;
ResultErrors resultErrorsOf(std::span<const TrappedFailure> failures,
                            std::optional<ErrorNumber> timeZoneError);

}  // namespace estuvane
