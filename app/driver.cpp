#include "driver.h"

#include <cstdio>
#include <ctime>

#include "dialogue.h"
#include "error_trap.h"
#include "pages.h"
#include "printer_channel.h"
#include "screen.h"
#include "station.h"
#include "station_dialogue.h"

namespace estuvane {

namespace {

constexpr int readingMessageRow = 12;
constexpr int readingMessageColumn = 25;
constexpr std::string_view readingMessage = "READING IN DATA";
constexpr std::string_view printPrompt = "PRINT RESULTS (Y/N) ?";
constexpr std::string_view printingAnswer = "Y";
constexpr std::string_view printerDevice = "LPT1";
constexpr std::string_view nullDevice = "NUL";
constexpr std::size_t dialogueEraseWidth = 60;

// The answer cut to its first character and put in upper case (ASCII letters only:
// the answer is compared with "Y", whatever the locale).
std::string printingAnswerOf(std::string_view answer) {
    if (answer.empty()) return {};
    char first = answer.front();
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    return std::string(1, first);
}

}  // namespace

void writeStartUpScreen(ScreenModel& screen, const PageHeading& heading) {
    screen.clear();
    screen.writeLine(heading.lines[0]);
    screen.writeLine(heading.lines[1]);
    screen.moveCursor(readingMessageRow, readingMessageColumn);
    screen.writeLine(readingMessage);
}

std::string todayAsReportDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return "0000/00/00";
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

int runProgram(Console& console, DeviceTable& devices, std::string_view reportDate,
               FileSystem& files) {
    ScreenModel screen;
    ScreenErrorTrap trap(screen);
    Dialogue dialogue{screen, console, trap};
    PageHeading heading = makePageHeading(reportDate);
    Station station;
    PrinterChannel printer;
    ReportOutput output{screen, printer, trap};

    writeStartUpScreen(screen, heading);

    // One pass per station. Every pass begins with the file-name prompt, which takes a
    // line of input; the end of input answers it with the empty name that ends the
    // program, so there are at most as many passes as lines of input.
    for (;;) {
        screen.clear();
        screen.writeLine(heading.lines[0]);
        screen.writeLine(heading.lines[1]);
        if (readStationFile(dialogue, files, station) == StationRead::programEnds) break;
        heading.lines[2] = station.header.headerLine1;

        // Blanks the two rows below the file-name prompt, and with them the retry
        // message of the file dialogue.
        const std::string blankRow(dialogueEraseWidth, ' ');
        screen.writeLine(blankRow);
        screen.writeLine(blankRow);

        const std::string answer = printingAnswerOf(askAnswer(dialogue, printPrompt));
        const std::string_view deviceName = answer == printingAnswer ? printerDevice : nullDevice;
        if (auto opened = printer.open(devices, deviceName); !opened) {
            trap.onRunError(opened.error());
        }

        writeReportPageOne(output, heading, station);
        pauseForKey(dialogue);
        writeReportPageTwo(output, heading, station);
        ejectPrinterPage(output);
        pauseForKey(dialogue);
    }
    console.show(screen);
    return 0;
}

}  // namespace estuvane
