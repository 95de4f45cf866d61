// The error trap: every failure of the program ends here and is shown on the screen,
// and without a terminal also on standard error.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "reduce/step.h"
#include "report/screen.h"

namespace estuvane {

class ScreenErrorTrap final : public ErrorTrap {
  public:
    // errorLines: where every failure also goes as one line, or nullptr (on a terminal,
    // where the screen is all the user sees).
    explicit ScreenErrorTrap(ScreenModel& screen, std::ostream* errorLines = nullptr)
        : screen_(screen), errorLines_(errorLines) {}

    // Records the number in lastErrorCode; writes "ERR0R #", a blank, the number and a
    // blank at the cursor with no line end, or for 52, 53, 81 and 82 only a line end; and the
    // line "estuvane: FILE: error N: meaning" to errorLines.
    void onRunError(ErrorNumber number) override;
    std::optional<ErrorNumber> lastErrorCode() const { return lastErrorCode_; }
    void clearLastErrorCode() { lastErrorCode_.reset(); }

    // The station file that the failures from now on concern, as the user named it.
    void concernFile(std::string_view fileName) { fileName_ = fileName; }
    const std::string& concernedFile() const { return fileName_; }
    // Writes "estuvane: FILE: what" to errorLines, when there are any.
    void writeErrorLine(std::string_view what) const;
    // True once any failure has been trapped: the program's exit status is then 1.
    bool anyFailure() const { return anyFailure_; }

  private:
    ScreenModel& screen_;
    std::ostream* errorLines_;
    std::optional<ErrorNumber> lastErrorCode_;
    std::string fileName_;
    bool anyFailure_ = false;
};

}  // namespace estuvane
