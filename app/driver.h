// The program: start-up, then one station after another until the user ends it.
#pragma once

#include <string>
#include <string_view>

#include "console.h"
#include "devices.h"

namespace estuvane {

// "yyyy/mm/dd" of the local date now.
std::string todayAsReportDate();

// Runs the whole dialogue on the console, printing through devices; returns the exit
// status (0 when the user ends the program).
int runProgram(Console& console, DeviceTable& devices, std::string_view reportDate);

}  // namespace estuvane
