// The program: start-up, then one station after another until the user ends it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "commands/command_line.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "report/pages.h"
#include "report/screen.h"

namespace estuvane {

// The screen at start-up: cleared, heading lines 1 and 2 with line ends, and
// "READING IN DATA" at row 12, column 25, with a line end.
void writeStartUpScreen(ScreenModel& screen, const PageHeading& heading);

// Runs the whole dialogue on the console, reading station files from `files` and
// printing through devices. errorLines, when given (standard error without a terminal),
// receives one line for every failure the trap reports, for every failed print and for
// screens that could not be written. Returns the exit status: 1 when a station named
// could not be read, a step or a print failed or screens were lost, else 0. With
// options.predict, page three (the datums by prediction over the epoch from
// options.epochFirstYear, checked by the caller) follows page two with its own pause, on
// the printer after the form feed that ends page two's sheet.
int runProgram(Console& console, DeviceTable& devices, std::string_view reportDate,
               FileSystem& files = systemFiles(), std::ostream* errorLines = nullptr,
               const InteractiveOptions& options = {});

}  // namespace estuvane
