// Report page three, shown with --predict: the datums of a 19-year prediction beside
// those of the reductions, on the screen and on the printer channel.
#pragma once

#include <string>
#include <vector>
#include "predict/datums.h"
#include "reduce/station.h"
#include "report/pages.h"

namespace estuvane {

// Ends the printer's sheet after page two with a line holding only the form feed,
// leaving the channel open for page three.
void endPrinterSheet(ReportOutput& output);

// Clears the screen, writes the four heading lines, predicts the station's tide over
// the epoch from firstYear and writes the comparison (at most 20 rows below the
// heading, none wider than 72 characters), each line to the screen and then to the
// printer channel. The values of pages one and two are the station's as they stand.
void writeReportPageThree(ReportOutput& output, const PageHeading& heading, const Station& station,
                          int firstYear = defaultEpochFirstYear);

// The same page in two steps, so that the printer can have it before the screen shows
// it: its lines (the heading first), then the lines to the printer channel alone, or the
// screen cleared and the lines written there alone.
std::vector<std::string> reportPageThreeLines(const PageHeading& heading, const Station& station,
                                              int firstYear = defaultEpochFirstYear);
void printReportPageThree(PrinterChannel& printer, const std::vector<std::string>& lines);
void showReportPageThree(ScreenModel& screen, const std::vector<std::string>& lines);

}  // namespace estuvane
