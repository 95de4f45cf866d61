/*
 * Turns the outcome of a step into a stored value or a trap report. The step's table row selects
 * the target field, and the std::expected overload hands its number to the Checked one.
 */
#include "reduce/step.h"

#include "reduce/reduction_steps.h"

namespace estuvane {

bool storeStep(ReductionResults& results, ReductionStep step, const Checked& result,
               ErrorTrap& trap) {
    if (!result.ok()) {
        trap.onStepFailed(step, result.error);
        return false;
    }
    resultValue(results, reductionStepRow(step).target) = result.value;
    return true;
}

bool storeStep(ReductionResults& results, ReductionStep step,
               const std::expected<double, ErrorNumber>& result, ErrorTrap& trap) {
    if (!result) {
        trap.onStepFailed(step, result.error());
        return false;
    }
    // An expected can hold an infinity or NaN as its value; the conversion to Checked makes that
    // an overflow.
    return storeStep(results, step, Checked(*result), trap);
}

}  // namespace estuvane
