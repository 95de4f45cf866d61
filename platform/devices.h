// Output devices by name: "NUL" discards, "LPT1" is the system's print spooler.
#pragma once

#include <expected>
#include <memory>
#include <string_view>

namespace estuvane {

// Error numbers of the devices.
inline constexpr int errorDeviceFault = 25;        // a write failed, or the job was refused
inline constexpr int errorDeviceUnavailable = 68;  // the device could not be opened

// One opened device: one print job for the printer.
class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // Fails with 25 when the bytes cannot be delivered.
    virtual std::expected<void, int> write(std::string_view bytes) = 0;
    // Ends the job and waits for it; fails with 25 when the job did not succeed.
    virtual std::expected<void, int> close() = 0;
};

class DeviceTable {
  public:
    virtual ~DeviceTable() = default;
    // Fails with 68 when the device cannot be opened.
    virtual std::expected<std::unique_ptr<OutputDevice>, int> open(std::string_view deviceName) = 0;
};

// "NUL" and "LPT1" (lp -s, found on PATH, run without a shell); any other name gives 68.
std::unique_ptr<DeviceTable> makeSystemDevices();

}  // namespace estuvane
