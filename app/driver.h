// The program: start-up, then one station after another until the user ends it.
#pragma once

#include <string>
#include <string_view>

#include "console.h"
#include "devices.h"
#include "files.h"
#include "pages.h"
#include "screen.h"

namespace estuvane {

// "yyyy/mm/dd" of the local date now.
std::string todayAsReportDate();

// The screen at start-up: cleared, heading lines 1 and 2 with line ends, and
// "READING IN DATA" at row 12, column 25, with a line end.
void writeStartUpScreen(ScreenModel& screen, const PageHeading& heading);

// Runs the whole dialogue on the console, reading station files from `files` and
// printing through devices; returns the exit status (0 when the user ends the program).
int runProgram(Console& console, DeviceTable& devices, std::string_view reportDate,
               FileSystem& files = systemFiles());

}  // namespace estuvane
