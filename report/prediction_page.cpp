/*
 * Builds the page as a list of strings, then gives that same list to the screen and the printer,
 * so the prediction runs once and both copies agree. Building the list writes to neither output.
 */
#include "report/prediction_page.h"

#include <string>
#include <vector>

#include "report/station_datums.h"

namespace estuvane {

namespace {

// As the other pages: a line the printer does not take is kept in the job record.
void writeToPrinter(ReportOutput& output, std::string_view line) {
    [[maybe_unused]] const auto written = output.printer.writeLine(line);
}

}  // namespace

void endPrinterSheet(ReportOutput& output) {
    // writeLine adds its own line end, so the device receives "\f\r\n".
    writeToPrinter(output, "\f");
}

std::vector<std::string> reportPageThreeLines(const PageHeading& heading, const Station& station,
                                              int firstYear) {
    std::vector<std::string> lines(heading.lines.begin(), heading.lines.end());
    StationReduction reduction;
    // The prediction fills a local reduction holding a copy, so the caller's station keeps its
    // values.
    reduction.station = station;
    predictStationDatums(reduction, firstYear);
    for (std::string& line : datumReportLines(reduction)) lines.push_back(std::move(line));
    return lines;
}

void printReportPageThree(PrinterChannel& printer, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // A failed write does not end the loop: the lines after it are still tried, and the
        // channel counts the lost one in linesLost.
        [[maybe_unused]] const auto written = printer.writeLine(line);  // in the job record
    }
}

void showReportPageThree(ScreenModel& screen, const std::vector<std::string>& lines) {
    screen.clear();
    for (const std::string& line : lines) screen.writeLine(line);
}

void writeReportPageThree(ReportOutput& output, const PageHeading& heading, const Station& station,
                          int firstYear) {
    const std::vector<std::string> lines = reportPageThreeLines(heading, station, firstYear);
    showReportPageThree(output.screen, lines);
    printReportPageThree(output.printer, lines);
}

}  // namespace estuvane
