// Arbitrary bytes as a station file, through the reader, every reduction and both pages.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "report/pages.h"
#include "report/printer_channel.h"
#include "report/screen.h"
#include "station/station_file.h"
#include "test_support/capturing_devices.h"
#include "test_support/memory_files.h"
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

    // The same bytes from a disk that fails half way: never taken as the file's end,
    // unless a control-Z before it ended the file first.
    const std::string half(reinterpret_cast<const char*>(data), size / 2);
    MemoryFiles files;
    files.addFailing("failing", half, EIO);
    const auto failing = readStationFileAt("failing", files);
    fuzz::require(failing.has_value(), "a file of the memory opens");
    if (half.find('\x1a') == std::string::npos) {
        fuzz::require(failing->readError == EIO && !failing->failures.empty() &&
                          failing->failures.back().number == ErrorNumber::deviceIoError,
                      "a failed read is the last failure of the file, error 57");
    } else {
        fuzz::require(failing->readError == 0, "nothing is read after a control-Z");
    }
    fuzz::requireFiniteStation(failing->station);
    return 0;
}
