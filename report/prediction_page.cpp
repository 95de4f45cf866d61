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
    writeToPrinter(output, "\f");
}

void writeReportPageThree(ReportOutput& output, const PageHeading& heading, const Station& station,
                          int firstYear) {
    output.screen.clear();
    for (const std::string& line : heading.lines) {
        output.screen.writeLine(line);
        writeToPrinter(output, line);
    }
    StationReduction reduction;
    reduction.station = station;
    predictStationDatums(reduction, firstYear);
    const std::vector<std::string> lines = datumReportLines(reduction);
    for (const std::string& line : lines) output.screen.writeLine(line);
    for (const std::string& line : lines) writeToPrinter(output, line);
}

}  // namespace estuvane
