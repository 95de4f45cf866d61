// Test doubles for the report: a device table whose printer keeps every byte it is
// sent, and an error trap that records numbers and writes to the screen as the real one.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "devices.h"
#include "screen.h"
#include "step.h"

namespace estuvane {

// What the devices opened from one CapturingDevices table received, and how they fail.
struct PrinterLog {
    std::vector<std::string> openedNames;
    std::string bytes;   // everything the devices accepted, in order
    int writeCount = 0;  // writes attempted, failed ones included
    int closeCount = 0;
    std::set<int> failingWrites;  // 1-based numbers of writes that fail with failureNumber
    ErrorNumber failureNumber = ErrorNumber::deviceFault;
    std::optional<ErrorNumber> openError;   // set: every open fails with this number
    std::optional<ErrorNumber> closeError;  // set: every close fails with this number
};

class CapturingDevices final : public DeviceTable {
  public:
    std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> open(
        std::string_view deviceName) override;
    PrinterLog log;
};

// Records every error number; writes "ERR0R # n " at the cursor with no line end, or
// only a line end for 52 and 53, as the program's trap does.
class ScreenRecordingTrap final : public ErrorTrap {
  public:
    explicit ScreenRecordingTrap(ScreenModel& screen) : screen_(screen) {}
    void onRunError(ErrorNumber number) override;
    std::vector<ErrorNumber> errors;

  private:
    ScreenModel& screen_;
};

// The lines, each followed by CR LF: what the printer channel sends for them.
std::string printerBytes(const std::vector<std::string>& lines);

}  // namespace estuvane
