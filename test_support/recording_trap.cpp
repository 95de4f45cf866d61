#include "test_support/recording_trap.h"

#include "app/error_trap.h"

namespace estuvane {

void RecordingErrorTrap::onRunError(ErrorNumber number) {
    errors.push_back(number);
    if (screen_ != nullptr) ScreenErrorTrap(*screen_).onRunError(number);
}

}  // namespace estuvane
