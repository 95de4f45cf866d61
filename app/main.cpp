// Starts the program: picks the console and the devices and runs the driver.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "console.h"
#include "devices.h"
#include "driver.h"
#include "stream_console.h"
#include "terminal.h"

namespace {

constexpr std::string_view usageText =
    "Usage: estuvane [--help | --version]\n"
    "\n"
    "Derives the non-harmonic constants of a tide station from its harmonic constants:\n"
    "tidal ages and tide type, Greenwich and local lunitidal intervals, ranges, mean high\n"
    "and low water, diurnal inequalities and high water full and change.\n"
    "\n"
    "The program asks for the station file at \"DATA FILE NAME = \" and then asks\n"
    "\"PRINT RESULTS (Y/N) ?\": Y sends both report pages to the printer through lp.\n"
    "It shows the two pages, each held until a key is pressed, and asks for the next\n"
    "file. An empty file name, or one beginning with QQ, ends the program.\n"
    "\n"
    "Without a terminal the answers are read one per line from standard input and every\n"
    "screen is written to standard output as plain text.\n"
    "\n"
    "The station file format (its column positions) is described in estuvane(1) and in\n"
    "the README.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// The argument as it can be shown on one line of standard error: control bytes would
// move the user's cursor or break the line.
std::string printable(std::string_view argument) {
    std::string shown;
    for (char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        shown.push_back(byte >= 0x20 && byte < 0x7f ? c : '?');
    }
    return shown;
}

// Writes the text to standard output; a failed write (a full disk, a closed pipe) is
// a failure of the program, not a silent success.
int writeToStandardOutput(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
        std::fputs("estuvane: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view first = argv[1];
        if (argc == 2 && first == "--help") return writeToStandardOutput(usageText);
        if (argc == 2 && first == "--version") {
            return writeToStandardOutput("estuvane " ESTUVANE_VERSION "\n");
        }
        const bool firstKnown = first == "--help" || first == "--version";
        const std::string_view refused = firstKnown ? std::string_view(argv[2]) : first;
        std::fprintf(stderr, "estuvane: unexpected argument '%s' (see estuvane --help)\n",
                     printable(refused).c_str());
        return 2;
    }

    // The date of the run is taken once, before anything else, so that a run going on
    // past midnight keeps the date of its start on every page.
    const std::string reportDate = estuvane::todayAsReportDate();

    // A printer command that ends early must not end the program with it; the write
    // fails and is reported instead.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<estuvane::Console> console = estuvane::makeTerminalConsole();
    if (!console) console = estuvane::makeStreamConsole(0, stdout);
    std::unique_ptr<estuvane::DeviceTable> devices = estuvane::makeSystemDevices();
    return estuvane::runProgram(*console, *devices, reportDate);
}
