#include "error_trap.h"

#include <string>

namespace estuvane {

void ScreenErrorTrap::onRunError(ErrorNumber number) {
    lastErrorCode_ = number;
    if (number == ErrorNumber::channelNotOpen || number == ErrorNumber::fileNotFound) {
        screen_.newLine();
        return;
    }
    screen_.write("ERR0R # " + std::to_string(errorCode(number)) + " ");
}

}  // namespace estuvane
