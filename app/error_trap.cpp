#include "error_trap.h"

#include <string>

namespace estuvane {

void ScreenErrorTrap::onRunError(int errorNumber) {
    lastErrorCode_ = errorNumber;
    if (errorNumber == 52 || errorNumber == 53) {
        screen_.newLine();
        return;
    }
    screen_.write("ERR0R # " + std::to_string(errorNumber) + " ");
}

}  // namespace estuvane
