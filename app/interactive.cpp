#include "app/interactive.h"
#include "platform/clock.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/driver.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/ending_signals.h"
#include "platform/stream_console.h"
#include "platform/terminal.h"

namespace estuvane {

int runInteractiveProgram(const InteractiveOptions& options) {
    // The date of the run is taken once, before anything else, so that a run going on
    // past midnight keeps the date of its start on every page.
    const std::string reportDate = todayAsReportDate();

    // A printer command that ends early must not end the program with it; the write
    // fails and is reported instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C, SIGTERM, SIGHUP and SIGQUIT cancel a print job in progress, with or
    // without a terminal (the terminal console adds the terminal's restoration).
    installEndingSignalHandlers();

    std::unique_ptr<Console> console = makeTerminalConsole();
    // Without a terminal, every failure also goes to standard error as one line, where
    // a script or the user running it sees it.
    std::ostream* errorLines = nullptr;
    if (!console) {
        console = makeStreamConsole(0, stdout);
        errorLines = &std::cerr;
    }
    std::unique_ptr<DeviceTable> devices = makeSystemDevices();
    return runProgram(*console, *devices, reportDate, systemFiles(), errorLines, options);
}

}  // namespace estuvane
