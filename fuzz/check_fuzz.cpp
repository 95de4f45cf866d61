// Arbitrary bytes as a station file through the check: it must report exactly what the
// reader stores, place every warning inside the file, and print only printable lines;
// and through the probe for tables of import, which judges the first bytes alone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "commands/check_command.h"
#include "fuzz/fuzz_support.h"
#include "station/foreign_table.h"
#include "station/station_check.h"
#include "test_support/recording_trap.h"

namespace {

// Accepts the line feed and 0x20 to 0x7e, so a tab, a CR or a byte of 0x80 and up fails.
bool printableLines(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '\n' && (byte < 0x20 || byte >= 0x7f)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Station station;
    RecordingErrorTrap trap;
    auto readerFile = StationFileReader::fromBytes(bytes);
    readStationContents(readerFile, station, trap);

    // A second reader over the same bytes, so the check starts at the first byte and not where the
    // reading above stopped.
    auto checkFile = StationFileReader::fromBytes(bytes);
    const StationCheck check = checkStation(checkFile);

    fuzz::require(check.headerLine1 == station.header.headerLine1, "header item 1 as read");
    fuzz::require(check.headerLine3 == station.header.headerLine3, "header item 3 as read");
    fuzz::require(check.zone == station.header.zone, "the time zone as read");
    fuzz::require(check.unit == station.header.unit, "the unit as read");
    std::size_t listedAmplitudes = 0;
    // First direction of the comparison: whatever the check lists must equal the value the reader
    // holds under the same number.
    for (const StoredConstituent& stored : check.constituents) {
        const auto index = static_cast<std::size_t>(stored.number);
        fuzz::require(stored.amplitude == station.constants.amplitude[index] &&
                          stored.epochDegrees == station.constants.epoch[index],
                      "a stored constituent's values as the reader stored them");
        ++listedAmplitudes;
    }
    std::size_t nonZero = 0;
    // Other direction: counts the values the reader holds, from index 1 to constituentCount
    // inclusive.
    for (std::size_t index = 1; index <= constituentCount; ++index) {
        if (station.constants.amplitude[index] != 0.0 || station.constants.epoch[index] != 0.0) {
            ++nonZero;
        }
    }
    // Not an equality, because a constituent stored with amplitude 0 and epoch 0 is listed but not
    // counted: three listed with one such pair give 2 <= 3.
    fuzz::require(nonZero <= listedAmplitudes, "every value the reader stored is listed");

    // Lines: one more than the line ends, at most.
    std::size_t lines = 1;
    // A CR LF pair counts twice, so the bound is loose: two lines joined by CR LF give 3. It still
    // catches a line number far beyond the file.
    for (char c : bytes) {
        if (c == '\r' || c == '\n') ++lines;
    }
    for (const StationWarning& warning : check.warnings) {
        fuzz::require(warning.line <= lines, "a warning's line inside the file");
        // printableLines lets line feeds through, so the search for one is what holds a warning to
        // a single line.
        fuzz::require(printableLines(warning.text) && warning.text.find('\n') == std::string::npos,
                      "a warning is one printable line");
    }
    fuzz::require(check.warnings.size() <= checkListLimit + 8, "warnings kept within the limit");
    fuzz::require(check.unstoredLines.size() <= checkListLimit, "lines kept within the limit");

    // Arbitrary bytes need not look like any table, so an empty result is accepted; any other
    // error number would be a wrong answer from the probe.
    const std::optional<ErrorNumber> foreign = foreignTableOf(bytes);
    fuzz::require(!foreign || *foreign == ErrorNumber::csvTableGiven ||
                      *foreign == ErrorNumber::coopsJsonGiven,
                  "the probe names a table for import or nothing");

    std::ostringstream report;
    // The name passed is fixed printable text, so an unprintable byte in the report can only come
    // from the input or the report's own wording.
    writeCheckReport(report, "fuzz input", check);
    fuzz::require(printableLines(report.str()), "the report is printable lines");
    return 0;
}
