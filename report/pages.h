// The two report pages of a station, each on the screen and on the printer channel,
// with the reductions run group by group just before the lines that show them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "reduce/station.h"
#include "reduce/step.h"
#include "report/printer_channel.h"
#include "report/screen.h"

namespace estuvane {

// The four heading lines of both pages: title line, one blank, headerLine1, one blank.
struct PageHeading {
    std::array<std::string, 4> lines{"", " ", " ", " "};
};

// 19 blanks, "ESTUVANE", 15 blanks and the date as yyyy/mm/dd.
std::string makeTitleLine(std::string_view reportDate);
PageHeading makePageHeading(std::string_view reportDate);

// What a page writes to and reports through.
struct ReportOutput {
    ScreenModel& screen;
    PrinterChannel& printer;
    ErrorTrap& trap;  // failed steps; the printer's failures stay in its job record
};

// Clears the screen and writes page one (22 screen rows, 24 printer lines), computing
// ages, intervals, ranges and diurnal inequalities on the way.
void writeReportPageOne(ReportOutput& output, const PageHeading& heading, Station& station);
// Clears the screen and writes page two (17 rows and lines), computing the local
// intervals and high water full and change on the way.
void writeReportPageTwo(ReportOutput& output, const PageHeading& heading, Station& station);
// A line holding only the form feed to the printer channel, then the channel is closed
// (whileWaiting as for PrinterChannel::close); how the job went is then in printer.job().
void ejectPrinterPage(ReportOutput& output, const std::function<void()>& whileWaiting = {});

}  // namespace estuvane
