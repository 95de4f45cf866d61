/*
 * Records what each opened device is given in the one log its table owns, and fails where that log
 * says. A device holds only a reference to the log and its job's index, so the table must outlive
 * its devices.
 */
#include "test_support/capturing_devices.h"

namespace estuvane {
namespace {

class CapturingDevice final : public OutputDevice {
  public:
    CapturingDevice(PrinterLog& log, std::size_t job) : log_(log), job_(job) {}

    std::expected<void, ErrorNumber> write(std::string_view bytes) override {
        ++log_.writeCount;
        // The attempt is counted before this test: with failingWrites {2} the first write is kept
        // and the second adds no bytes.
        if (log_.failingWrites.contains(log_.writeCount)) {
            return std::unexpected(log_.failureNumber);
        }
        log_.acceptedBytes += bytes.size();
        if (log_.keepsJobs) {
            log_.bytes += bytes;
            log_.jobs[job_].bytes += bytes;
        }
        return {};
    }
    std::expected<void, ErrorNumber> close() override {
        ++log_.closeCount;
        // The job is marked closed even when the close goes on to fail.
        if (log_.keepsJobs) log_.jobs[job_].closed = true;
        if (log_.closeError) return std::unexpected(*log_.closeError);
        return {};
    }

  private:
    PrinterLog& log_;
    std::size_t job_;  // index in log_.jobs, when the log keeps jobs
};

}  // namespace

std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> CapturingDevices::open(
    std::string_view deviceName) {
    if (log.keepsJobs) log.openedNames.emplace_back(deviceName);
    if (log.openError) return std::unexpected(*log.openError);
    if (log.keepsJobs) log.jobs.push_back({std::string(deviceName), "", false});
    // With keepsJobs false the list is empty and the index wraps round, harmless while keepsJobs
    // stays false, because the device then never indexes jobs.
    return std::make_unique<CapturingDevice>(log, log.jobs.size() - 1);
}

std::string printerBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Counts pairs only: "\r\n\r\n" gives 2, a lone CR or LF nothing.
std::size_t crLfCount(std::string_view bytes) {
    std::size_t count = 0;
    // Each pass moves past one CR LF: at most bytes.size() / 2 passes.
    for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
         at = bytes.find("\r\n", at + 2)) {
        ++count;
    }
    return count;
}

}  // namespace estuvane
