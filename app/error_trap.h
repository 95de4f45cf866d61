// The error trap: every failure of the program ends here and is shown on the screen.
#pragma once

#include <optional>

#include "screen.h"
#include "step.h"

namespace estuvane {

class ScreenErrorTrap final : public ErrorTrap {
  public:
    explicit ScreenErrorTrap(ScreenModel& screen) : screen_(screen) {}

    // Records the number in lastErrorCode; writes "ERR0R #", a blank, the number and a
    // blank at the cursor with no line end, or for 52 and 53 only a line end.
    void onRunError(ErrorNumber number) override;
    std::optional<ErrorNumber> lastErrorCode() const { return lastErrorCode_; }
    void clearLastErrorCode() { lastErrorCode_.reset(); }

  private:
    ScreenModel& screen_;
    std::optional<ErrorNumber> lastErrorCode_;
};

}  // namespace estuvane
