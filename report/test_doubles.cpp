/*
 * Keeps what is sent to a printer in memory and fails on demand. Every device opened from one
 * CapturingDevices writes into that table's single log by reference, so counts and bytes run on
 * from one device to the next, and the table must outlive its devices.
 */
#include "test_doubles.h"

namespace estuvane {
namespace {

class CapturingDevice final : public OutputDevice {
  public:
    explicit CapturingDevice(PrinterLog& log) : log_(log) {}

    std::expected<void, ErrorNumber> write(std::string_view bytes) override {
        ++log_.writeCount;
        // A failing write returns before bytes is touched: with write 2 set to fail, sending "A",
        // "B", "C" leaves "AC".
        if (log_.failingWrites.contains(log_.writeCount)) {
            return std::unexpected(log_.failureNumber);
        }
        log_.bytes += bytes;
        return {};
    }
    std::expected<void, ErrorNumber> close() override {
        ++log_.closeCount;
        if (log_.closeError) return std::unexpected(*log_.closeError);
        return {};
    }

  private:
    PrinterLog& log_;
};

}  // namespace

std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> CapturingDevices::open(
    std::string_view deviceName) {
    // Recorded before the failure check, so refused opens are listed too.
    log.openedNames.emplace_back(deviceName);
    if (log.openError) return std::unexpected(*log.openError);
    return std::make_unique<CapturingDevice>(log);
}

void ScreenRecordingTrap::onRunError(ErrorNumber number) {
    errors.push_back(number);
    if (number == ErrorNumber::channelNotOpen || number == ErrorNumber::fileNotFound) {
        screen_.newLine();
        return;
    }
    screen_.write("ERR0R # " + std::to_string(errorCode(number)) + " ");
}

std::string printerBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

}  // namespace estuvane
