#include "report/printer_channel.h"

#include <string>

namespace estuvane {

void PrintJobRecord::note(ErrorNumber number) {
    if (!firstFailure) firstFailure = number;
}

std::expected<void, ErrorNumber> PrinterChannel::open(DeviceTable& devices,
                                                      std::string_view deviceName) {
    // A channel still open from before is closed first, so that its job is finished
    // and no device is left open behind the new one; its failure is reported, and the
    // new device is opened all the same.
    const auto closed = close();
    job_ = PrintJobRecord{};
    auto opened = devices.open(deviceName);
    if (opened) {
        device_ = std::move(*opened);
    } else {
        job_.note(opened.error());
    }
    if (!closed) return closed;
    if (!opened) return std::unexpected(opened.error());
    return {};
}

std::expected<void, ErrorNumber> PrinterChannel::writeLine(std::string_view line) {
    ++job_.linesSent;
    if (!device_) {
        ++job_.linesLost;
        job_.note(ErrorNumber::channelNotOpen);
        return std::unexpected(ErrorNumber::channelNotOpen);
    }
    // One write per line, so that a failing write loses that line and no other. The
    // buffer is kept from line to line.
    lineBytes_.assign(line);
    lineBytes_ += "\r\n";
    auto written = device_->write(lineBytes_);
    if (!written) {
        ++job_.linesLost;
        job_.note(written.error());
    }
    return written;
}

std::expected<void, ErrorNumber> PrinterChannel::close(const std::function<void()>& whileWaiting) {
    if (!device_) return {};
    // The channel counts as closed even when the device reports a failed job: a second
    // close must not end the same job again.
    const std::unique_ptr<OutputDevice> device = std::move(device_);
    auto closed = device->closeTelling(whileWaiting);
    job_.spoolerMessage = device->spoolerMessage();
    job_.accepted = closed.has_value();
    if (!closed) job_.note(closed.error());
    return closed;
}

}  // namespace estuvane
