// The printer of the tests: a device table whose devices keep every byte of every job,
// and fail where a test tells them to.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"

namespace estuvane {

// One device opened: its name, the bytes it accepted, whether it was closed.
struct PrintJob {
    std::string deviceName;
    std::string bytes;
    bool closed = false;
};

// What the devices opened from one CapturingDevices table received, and how they fail.
struct PrinterLog {
    // false: openedNames, jobs and bytes stay empty, for a benchmark that opens the
    // printer a million times
    bool keepsJobs = true;
    std::vector<std::string> openedNames;  // every open asked for, failed ones included
    std::vector<PrintJob> jobs;            // every device opened, in order
    std::string bytes;                     // everything the devices accepted, in order
    std::size_t acceptedBytes = 0;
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

// The lines, each followed by CR LF: what the printer channel sends for them.
std::string printerBytes(const std::vector<std::string>& lines);

// How many CR LF pairs the bytes hold (in a printer job, its lines).
std::size_t crLfCount(std::string_view bytes);

}  // namespace estuvane
