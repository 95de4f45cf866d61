#include "error_trap.h"

#include <string>

#include "command_line.h"

namespace estuvane {

void ScreenErrorTrap::onRunError(ErrorNumber number) {
    lastErrorCode_ = number;
    anyFailure_ = true;
    writeErrorLine(errorDescription(number));
    if (number == ErrorNumber::channelNotOpen || number == ErrorNumber::fileNotFound) {
        screen_.newLine();
        return;
    }
    screen_.write("ERR0R # " + std::to_string(errorCode(number)) + " ");
}

void ScreenErrorTrap::writeErrorLine(std::string_view what) const {
    if (errorLines_ == nullptr) return;
    // The name as typed, with any byte that is not printable ASCII shown as '?', so that
    // the line stays one line and sends nothing to a terminal.
    *errorLines_ << "estuvane: " << printableArgument(fileName_) << ": " << what << '\n';
    errorLines_->flush();
}

}  // namespace estuvane
