// Output devices by name: "NUL" discards, "LPT1" is the system's print spooler.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "error_number.h"

namespace estuvane {

// One opened device: one print job for the printer.
class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // Fails with 25 when the bytes cannot be delivered.
    virtual std::expected<void, ErrorNumber> write(std::string_view bytes) = 0;
    // Ends the job and waits for it; fails with 25 when the job did not succeed.
    virtual std::expected<void, ErrorNumber> close() = 0;
    // close(), calling whileWaiting once (when given) if the spooler has not finished the
    // job within slowCloseNotice, so that the user hears why the program waits.
    virtual std::expected<void, ErrorNumber> closeTelling(
        const std::function<void()>& whileWaiting) {
        (void)whileWaiting;
        return close();
    }
    // What the spooler wrote on its output and error (its reason for refusing a job),
    // at most longestSpoolerMessage bytes as it wrote them; complete once closed.
    virtual std::string spoolerMessage() const { return {}; }
};

inline constexpr std::size_t longestSpoolerMessage = 1024;

// How long the end of a job may take before the user is told that the program waits for
// the spooler: lp hands a job on in a few milliseconds.
inline constexpr std::chrono::milliseconds slowCloseNotice{300};

class DeviceTable {
  public:
    virtual ~DeviceTable() = default;
    // Fails with 68 when the device cannot be opened.
    virtual std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> open(
        std::string_view deviceName) = 0;
};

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
