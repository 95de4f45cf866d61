/*
 * Follows failures through the step table to the result fields they make unknown, and gives each
 * such field one error number. fieldsReached makes a single pass in run order; resultErrorsOf
 * calls it once per failure, then for the time zone, and the first number a field receives stays.
 */
#include "reduce/failure_reach.h"

#include <algorithm>

namespace estuvane {

ResultFieldSet fieldsReached(std::span<const ReductionStep> failedSteps, bool timeZoneUnknown) {
    ResultFieldSet unknown;
    for (const ReductionStepRow& row : reductionSteps) {
        const bool failed = std::ranges::find(failedSteps, row.step) != failedSteps.end();
        // The inputs are tested before the target changes, so a step that reads the field it
        // stores passes its old state on.
        if (failed || row.inputs.meets(unknown) || (row.readsTimeZone && timeZoneUnknown)) {
            unknown.add(row.target);
        } else {
            // Needed because a field can be stored more than once, as highWaterTime is: a later
            // sound step makes it known again.
            unknown.remove(row.target);
        }
    }
    return unknown;
}

ResultErrors resultErrorsOf(std::span<const TrappedFailure> failures,
                            std::optional<ErrorNumber> timeZoneError) {
    ResultErrors errors{};
    const auto takeUnknown = [&errors](ResultFieldSet reached, ErrorNumber number) {
        for (std::size_t field = 0; field < resultFieldCount; ++field) {
            if (!errors[field] && reached.contains(static_cast<ResultField>(field))) {
                errors[field] = number;
            }
        }
    };
    // Own failures come first, so that an earlier failure upstream cannot claim the field.
    for (const TrappedFailure& failure : failures) {
        if (!failure.step) continue;
        std::optional<ErrorNumber>& own =
            errors[static_cast<std::size_t>(reductionStepRow(*failure.step).target)];
        if (!own) own = failure.number;
    }
    // In the order they happened, so that a value reached by several gets the earliest.
    for (const TrappedFailure& failure : failures) {
        if (!failure.step) continue;
        const ReductionStep step = *failure.step;
        // One failure at a time, so that each field reached can be put down to its number.
        takeUnknown(fieldsReached(std::span(&step, 1), false), failure.number);
    }
    if (timeZoneError) takeUnknown(fieldsReached({}, true), *timeZoneError);
    return errors;
}

}  // namespace estuvane
