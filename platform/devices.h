// The system's output devices by name: "NUL" discards, "LPT1" is the print spooler (lp).
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error_number.h"
#include "report/output_device.h"

namespace estuvane {

// How long one print job may keep the program waiting on the spooler. When a limit runs
// out, lp is killed and reaped, and the write or the close fails with 25.
struct SpoolerLimits {
    // All the time the job's writes together may wait for the pipe to accept bytes. lp
    // reads its input as fast as we write it, so only a stuck lp comes near this.
    std::chrono::milliseconds writeWait{10'000};
    // The time lp may take to exit once the job is closed: lp hands the job to the
    // spooler and exits, normally in well under a second.
    std::chrono::milliseconds exitWait{10'000};
};

// "NUL" and "LPT1" (lp, found on PATH, run without a shell, so that it says its request
// id); any other name gives 68.
std::unique_ptr<DeviceTable> makeSystemDevices();
// The same devices with other spooler limits: tests shorten them so that a stuck lp
// costs them a fraction of a second instead of the real limits.
std::unique_ptr<DeviceTable> makeSystemDevices(SpoolerLimits limits);

}  // namespace estuvane
