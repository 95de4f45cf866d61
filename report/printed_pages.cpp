#include "report/printed_pages.h"

#include "report/prediction_page.h"

#include <memory>

#include "report/pages.h"
#include "report/printer_channel.h"
#include "report/screen.h"

namespace estuvane {
namespace {

// A printer that keeps every byte it is sent.
class MemoryPrinter final : public OutputDevice {
  public:
    explicit MemoryPrinter(std::string& bytes) : bytes_(bytes) {}
    std::expected<void, ErrorNumber> write(std::string_view bytes) override {
        bytes_ += bytes;
        return {};
    }
    std::expected<void, ErrorNumber> close() override { return {}; }

  private:
    std::string& bytes_;
};

class MemoryDevices final : public DeviceTable {
  public:
    explicit MemoryDevices(std::string& bytes) : bytes_(bytes) {}
    std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> open(std::string_view) override {
        return std::make_unique<MemoryPrinter>(bytes_);
    }

  private:
    std::string& bytes_;
};

// The interactive program's name for the printer; any name reaches the memory printer.
constexpr std::string_view printerDevice = "LPT1";

}  // namespace

std::string printedPages(Station& station, std::string_view reportDate, ErrorTrap& trap,
                         bool pageThree) {
    std::string bytes;
    // Two pages of at most 24 lines of 80 characters and their line ends.
    bytes.reserve(4096);
    MemoryDevices devices(bytes);
    PrinterChannel printer;
    if (auto opened = printer.open(devices, printerDevice); !opened)
        trap.onRunError(opened.error());

    // The pages write to a screen too; this one is never shown.
    ScreenModel screen;
    PageHeading heading = makePageHeading(reportDate);
    heading.lines[2] = station.header.headerLine1;
    ReportOutput output{screen, printer, trap};
    writeReportPageOne(output, heading, station);
    writeReportPageTwo(output, heading, station);
    if (pageThree) {
        endPrinterSheet(output);
        writeReportPageThree(output, heading, station);
    }
    ejectPrinterPage(output);
    return bytes;
}

}  // namespace estuvane
