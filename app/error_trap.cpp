#include "app/error_trap.h"

#include <string>

#include "base/printable_text.h"

namespace estuvane {

void ScreenErrorTrap::onRunError(ErrorNumber number) {
    lastErrorCode_ = number;
    anyFailure_ = true;
    writeErrorLine(errorDescription(number));
    if (number == ErrorNumber::channelNotOpen || number == ErrorNumber::fileNotFound ||
        number == ErrorNumber::csvTableGiven || number == ErrorNumber::coopsJsonGiven) {
        screen_.newLine();
        return;
    }
    screen_.write("ERR0R # " + std::to_string(errorCode(number)) + " ");
}

void ScreenErrorTrap::writeErrorLine(std::string_view what) const {
    if (errorLines_ == nullptr) return;
    // The name as typed and the words of lp, with any byte that is not printable ASCII
    // written as \xHH, so that the line stays one line and sends nothing to a terminal.
    *errorLines_ << "estuvane: " << printableText(fileName_, Unprintable::hexEscape) << ": "
                 << printableText(what, Unprintable::hexEscape) << '\n';
    errorLines_->flush();
}

}  // namespace estuvane
