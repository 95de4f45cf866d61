#include "test_doubles.h"

namespace estuvane {
namespace {

class CapturingDevice final : public OutputDevice {
  public:
    explicit CapturingDevice(PrinterLog& log) : log_(log) {}

    std::expected<void, int> write(std::string_view bytes) override {
        ++log_.writeCount;
        if (log_.failingWrites.contains(log_.writeCount)) {
            return std::unexpected(log_.failureNumber);
        }
        log_.bytes += bytes;
        return {};
    }
    std::expected<void, int> close() override {
        ++log_.closeCount;
        if (log_.closeError != 0) return std::unexpected(log_.closeError);
        return {};
    }

  private:
    PrinterLog& log_;
};

}  // namespace

std::expected<std::unique_ptr<OutputDevice>, int> CapturingDevices::open(
    std::string_view deviceName) {
    log.openedNames.emplace_back(deviceName);
    if (log.openError != 0) return std::unexpected(log.openError);
    return std::make_unique<CapturingDevice>(log);
}

void ScreenRecordingTrap::onRunError(int errorNumber) {
    errors.push_back(errorNumber);
    if (errorNumber == 52 || errorNumber == 53) {
        screen_.newLine();
        return;
    }
    screen_.write("ERR0R # " + std::to_string(errorNumber) + " ");
}

std::string printerBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

}  // namespace estuvane
