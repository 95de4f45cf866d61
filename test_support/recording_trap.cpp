/*
 * Step failures are recorded and then passed on as run errors, so `errors` holds both sorts and
 * each reaches the screen once.
 */
#include "test_support/recording_trap.h"

#include "app/error_trap.h"

namespace estuvane {

void RecordingErrorTrap::onRunError(ErrorNumber number) {
    errors.push_back(number);
    if (screen_ != nullptr) ScreenErrorTrap(*screen_).onRunError(number);
}

void RecordingErrorTrap::onStepFailed(ReductionStep step, ErrorNumber number) {
    steps.push_back(step);
    onRunError(number);
}

}  // namespace estuvane
