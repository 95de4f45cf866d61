// Output devices by name, as the report sees them: "NUL" discards, "LPT1" prints.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error_number.h"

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

}  // namespace estuvane
