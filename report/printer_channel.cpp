#include "printer_channel.h"

#include <string>

namespace estuvane {

std::expected<void, ErrorNumber> PrinterChannel::open(DeviceTable& devices,
                                                      std::string_view deviceName) {
    // A channel still open from before is closed first, so that its job is finished
    // and no device is left open behind the new one.
    if (auto closed = close(); !closed) return closed;
    auto opened = devices.open(deviceName);
    if (!opened) return std::unexpected(opened.error());
    device_ = std::move(*opened);
    return {};
}

std::expected<void, ErrorNumber> PrinterChannel::writeLine(std::string_view line) {
    if (!device_) return std::unexpected(ErrorNumber::channelNotOpen);
    // One write per line, so that a failing write loses that line and no other. The
    // buffer is kept from line to line.
    lineBytes_.assign(line);
    lineBytes_ += "\r\n";
    return device_->write(lineBytes_);
}

std::expected<void, ErrorNumber> PrinterChannel::close() {
    if (!device_) return {};
    // The channel counts as closed even when the device reports a failed job: a second
    // close must not end the same job again.
    const std::unique_ptr<OutputDevice> device = std::move(device_);
    return device->close();
}

}  // namespace estuvane
