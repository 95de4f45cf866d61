// The printed copy of the report: lines ending in CR LF, sent to the device chosen for
// this station.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "devices.h"

namespace estuvane {

class PrinterChannel {
  public:
    // Opens the named device. Fails with the device's error number; every write until
    // the next open then fails with 52.
    std::expected<void, ErrorNumber> open(DeviceTable& devices, std::string_view deviceName);
    // Writes the line and CR LF. Fails with 52 when not open, or with the device's number.
    std::expected<void, ErrorNumber> writeLine(std::string_view line);
    // Closing a channel that is not open does nothing.
    std::expected<void, ErrorNumber> close();
    bool isOpen() const { return device_ != nullptr; }

  private:
    std::unique_ptr<OutputDevice> device_;
    std::string lineBytes_;  // the line being written and its CR LF
};

}  // namespace estuvane
