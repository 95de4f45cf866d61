// The error trap: every failure of the program ends here and is shown on the screen.
#pragma once

#include "screen.h"
#include "step.h"

namespace estuvane {

class ScreenErrorTrap final : public ErrorTrap {
  public:
    explicit ScreenErrorTrap(ScreenModel& screen) : screen_(screen) {}

    // Records the number in lastErrorCode; writes "ERR0R #", a blank, the number and a
    // blank at the cursor with no line end, or for 52 and 53 only a line end.
    void onRunError(int errorNumber) override;
    int lastErrorCode() const { return lastErrorCode_; }
    void clearLastErrorCode() { lastErrorCode_ = 0; }

  private:
    ScreenModel& screen_;
    int lastErrorCode_ = 0;
};

}  // namespace estuvane
