// Arbitrary bytes as a station file, through the reader, every reduction and both pages.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "report/pages.h"
#include "report/printer_channel.h"
#include "report/screen.h"
#include "station/station_file.h"
#include "test_support/capturing_devices.h"
#include "test_support/recording_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    Station station;
    ScreenModel screen;
    RecordingErrorTrap trap(screen);
    auto file =
        StationFileReader::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    readStationContents(file, station, trap);
    fuzz::requireFiniteStation(station);

    CapturingDevices devices;
    PrinterChannel printer;
    fuzz::require(printer.open(devices, "LPT1").has_value(), "the captured printer opens");
    ReportOutput output{screen, printer, trap};
    PageHeading heading = makePageHeading("2026/12/30");
    heading.lines[2] = station.header.headerLine1;
    writeReportPageOne(output, heading, station);
    fuzz::requireFiniteStation(station);
    writeReportPageTwo(output, heading, station);
    fuzz::requireFiniteStation(station);
    ejectPrinterPage(output);
    for (const ErrorNumber number : trap.errors) {
        fuzz::require(!errorMeaning(number).empty(), "an error number that is not in the table");
    }

    // Header texts can hold CR LF of their own (a quoted item keeps them): each such
    // pair adds one line end to every page that shows the text.
    const std::size_t embedded =
        2 * crLfCount(station.header.headerLine1) + crLfCount(station.header.headerLine3);
    fuzz::require(crLfCount(devices.log.bytes) == 24 + 17 + 1 + embedded,
                  "page one 24 lines, page two 17 and the form feed line");
    fuzz::require(devices.log.bytes.ends_with("\f\r\n"), "the copy ends with the form feed line");
    return 0;
}
