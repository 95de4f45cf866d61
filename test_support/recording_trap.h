// The error trap of the tests: keeps every error number in the order it came (and the
// failed reduction steps in theirs) and, when given a screen, shows it there exactly as
// the program's trap does.
#pragma once

#include <vector>

#include "reduce/reduction_steps.h"
#include "reduce/step.h"
#include "report/screen.h"

namespace estuvane {

class RecordingErrorTrap final : public ErrorTrap {
  public:
    RecordingErrorTrap() = default;
    explicit RecordingErrorTrap(ScreenModel& screen) : screen_(&screen) {}

    void onRunError(ErrorNumber number) override;
    void onStepFailed(ReductionStep step, ErrorNumber number) override;

    std::vector<ErrorNumber> errors;   // every failure's
    std::vector<ReductionStep> steps;  // the failed reduction steps'

  private:
    ScreenModel* screen_ = nullptr;  // none: nothing is shown
};

}  // namespace estuvane
