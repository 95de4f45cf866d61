#include "app/driver.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/dialogue.h"
#include "app/error_trap.h"
#include "app/station_dialogue.h"
#include "base/ascii_case.h"
#include "base/printable_text.h"
#include "commands/command.h"
#include "reduce/station.h"
#include "report/pages.h"
#include "report/prediction_page.h"
#include "report/printer_channel.h"
#include "report/screen.h"
#include "station/station_check.h"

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
    return std::string(1, asciiUpper(answer.front()));
}

// The longest part of the spooler's own words shown: three rows of the screen.
constexpr std::size_t longestSpoolerWords = 3 * screenColumns - 4;

// What the spooler said, as one line: line ends, tabs and runs of blanks become one
// blank, and a long message is cut at longestSpoolerWords.
std::string spoolerWords(std::string_view message) {
    std::string words;
    for (char c : message) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (space) {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += c;
        }
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    if (words.size() > longestSpoolerWords) {
        words.resize(longestSpoolerWords - 3);
        words += "...";
    }
    return words;
}

// What became of the copy: nothing of it, part of it, or all of it given to a spooler
// that then failed the job.
std::string printFailureHeadline(const PrintJobRecord& job) {
    if (job.linesLost >= job.linesSent) return "NOT PRINTED";
    if (job.linesLost > 0) {
        return "PRINT INCOMPLETE, " + std::to_string(job.linesLost) + " OF " +
               std::to_string(job.linesSent) + " LINES LOST";
    }
    return "PRINT FAILED";
}

/*
 * A print that failed is told once per station, after the job has ended and before the
 * last pause, so that it stays until a key is pressed: below page two, after an empty
 * row, the headline with the first failure's number, its meaning on the next row, and
 * on the row after that what lp said, if anything. Without a terminal the same goes to
 * standard error as one line. The pages themselves never show the printer's failures.
 */
void reportPrintFailure(ScreenModel& screen, const ScreenErrorTrap& trap,
                        const PrintJobRecord& job) {
    if (!job.firstFailure) return;
    const std::string headline = printFailureHeadline(job);
    const ErrorNumber number = *job.firstFailure;
    const std::string words = spoolerWords(job.spoolerMessage);
    screen.newLine();
    screen.writeLine(headline + " - ERR0R # " + std::to_string(errorCode(number)));
    screen.write(std::string(errorMeaning(number)));
    if (!words.empty()) {
        screen.newLine();
        screen.write("LP SAYS: " + words);
    }
    std::string line = asciiLowerCase(headline) + ": " + errorDescription(number);
    if (!words.empty()) line += " (lp: " + words + ")";
    trap.writeErrorLine(line);
}

// "THIS FILE HAS 3 WARNINGS - SEE estuvane check FILE", the name cut to what the row
// holds (with "..." where it is cut).
std::string stationWarningsNotice(std::size_t warnings, std::string_view fileName) {
    std::string notice = "THIS FILE HAS " + std::to_string(warnings) +
                         (warnings == 1 ? " WARNING" : " WARNINGS") + " - SEE estuvane check ";
    std::string name = printableText(fileName, Unprintable::questionMark);
    const std::size_t room = screenColumns - notice.size();
    if (name.size() > room) name = name.substr(0, room - 3) + "...";
    return notice + name;
}

/*
 * The warnings of `estuvane check` on the station just shown, told once below page two
 * (before its pause, so that it stays until a key is pressed) after an empty row, and
 * without a terminal the same words on standard error. Page three, which clears the
 * screen, and the pages themselves never show them.
 */
void reportStationWarnings(ScreenModel& screen, const ScreenErrorTrap& trap, FileSystem& files) {
    const auto check = checkStationFile(trap.concernedFile(), files);
    if (!check) return;
    const std::size_t warnings = check->warnings.size() + check->warningsNotListed;
    if (warnings == 0) return;
    const std::string notice = stationWarningsNotice(warnings, trap.concernedFile());
    screen.newLine();
    screen.writeLine(notice);
    trap.writeErrorLine(notice);
}

}  // namespace

void writeStartUpScreen(ScreenModel& screen, const PageHeading& heading) {
    screen.clear();
    screen.writeLine(heading.lines[0]);
    screen.writeLine(heading.lines[1]);
    screen.moveCursor(readingMessageRow, readingMessageColumn);
    screen.writeLine(readingMessage);
}

int runProgram(Console& console, DeviceTable& devices, std::string_view reportDate,
               FileSystem& files, std::ostream* errorLines, const InteractiveOptions& options) {
    ScreenModel screen;
    ScreenErrorTrap trap(screen, errorLines);
    bool anyPrintFailed = false;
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
        // A failed open is in the channel's job record, told with the rest of the job.
        [[maybe_unused]] const auto opened = printer.open(devices, deviceName);

        writeReportPageOne(output, heading, station);
        pauseForKey(dialogue);
        writeReportPageTwo(output, heading, station);
        reportStationWarnings(screen, trap, files);
        if (options.predict) {
            endPrinterSheet(output);
            pauseForKey(dialogue);
            writeReportPageThree(output, heading, station, options.epochFirstYear);
        }
        ejectPrinterPage(output);
        reportPrintFailure(screen, trap, printer.job());
        anyPrintFailed = anyPrintFailed || printer.job().firstFailure.has_value();
        pauseForKey(dialogue);
    }
    console.show(screen);

    bool screensLost = false;
    if (const auto lost = console.outputError()) {
        screensLost = true;
        if (errorLines != nullptr) {
            *errorLines << "estuvane: the screens could not all be written to standard output ("
                        << std::strerror(*lost) << ")\n";
            errorLines->flush();
        }
    }
    return trap.anyFailure() || anyPrintFailed || screensLost ? exitSomeFailed : exitSuccess;
}

}  // namespace estuvane
