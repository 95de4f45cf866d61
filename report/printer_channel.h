// The printed copy of the report: lines ending in CR LF, sent to the device chosen for
// this station.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "report/output_device.h"

namespace estuvane {

// How the print job of the channel's last opening went, so that a failed print is told
// once, after the job, instead of line by line.
struct PrintJobRecord {
    std::optional<ErrorNumber> firstFailure;  // of the open, a write or the close
    int linesSent = 0;                        // lines given to the channel, lost ones too
    int linesLost = 0;                        // lines that did not reach the device
    std::string spoolerMessage;               // what the spooler said, once closed
    bool accepted = false;  // the device was opened and its close succeeded: the job is queued
    // Keeps the number when it is the job's first failure.
    void note(ErrorNumber number);
};

class PrinterChannel {
  public:
    // Closes a channel still open, then opens the named device for a new job; every
    // write until the next open fails with 52 when the device could not be opened.
    // Fails with the old job's close failure, else with the device's open failure; the
    // new device is open whenever it could be opened.
    std::expected<void, ErrorNumber> open(DeviceTable& devices, std::string_view deviceName);
    // Writes the line and CR LF. Fails with 52 when not open, or with the device's number.
    std::expected<void, ErrorNumber> writeLine(std::string_view line);
    // Closing a channel that is not open does nothing. whileWaiting, when given, is
    // called once if the device takes long to end the job (see OutputDevice::closeTelling).
    std::expected<void, ErrorNumber> close(const std::function<void()>& whileWaiting = {});
    bool isOpen() const { return device_ != nullptr; }
    // The job since the last open: complete once the channel is closed.
    const PrintJobRecord& job() const { return job_; }

  private:
    std::unique_ptr<OutputDevice> device_;
    std::string lineBytes_;  // the line being written and its CR LF
    PrintJobRecord job_;
};

}  // namespace estuvane
