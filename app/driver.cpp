#include "app/driver.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

// The words the spooler said, without the "lp:" it puts before its messages, which
// the notice says itself.
std::string_view withoutSpoolerName(std::string_view words) {
    constexpr std::string_view spoolerName = "lp:";
    if (words.starts_with(spoolerName)) words.remove_prefix(spoolerName.size());
    while (words.starts_with(' ')) words.remove_prefix(1);
    return words;
}

// The request id of a job lp queued ("request id is office-42 (1 file(s))"), or empty.
std::string requestId(std::string_view message) {
    constexpr std::string_view opening = "request id is ";
    const std::size_t at = message.find(opening);
    if (at == std::string_view::npos) return {};
    std::string_view id = message.substr(at + opening.size());
    id = id.substr(0, id.find_first_of(" \t\r\n"));
    constexpr std::size_t longestId = 40;
    return printableText(id.substr(0, longestId), Unprintable::questionMark);
}

// What became of the copy: a job that lp did not queue is not printed, whatever reached
// it; one queued without every line is incomplete.
std::string printOutcomeHeadline(const PrintJobRecord& job) {
    if (!job.accepted) return "NOT PRINTED";
    if (job.linesLost > 0) {
        return "PRINT INCOMPLETE, " + std::to_string(job.linesLost) + " OF " +
               std::to_string(job.linesSent) + " LINES LOST";
    }
    return "PRINTED";
}

constexpr std::string_view waitingForPrinter =
    "WAITING FOR THE PRINTER - LP HAS NOT ENDED THE JOB YET";

/*
 * How the print went is told once per station, after the job has ended and before the
 * pause that follows it, so that it stays until a key is pressed: after an empty row,
 * the headline (PRINTED, with lp's request id when it gave one; or what was lost, with
 * the first failure's number), a failure's meaning on the next row, and on the row after
 * that what lp said, if anything. Without a terminal a failure goes to standard error as
 * one line. The pages themselves never show the printer's outcome.
 */
void reportPrintOutcome(ScreenModel& screen, const ScreenErrorTrap& trap,
                        const PrintJobRecord& job) {
    const std::string headline = printOutcomeHeadline(job);
    if (!job.firstFailure) {
        const std::string id = requestId(job.spoolerMessage);
        screen.newLine();
        screen.write(id.empty() ? headline : headline + " - REQUEST ID " + id);
        return;
    }
    const ErrorNumber number = *job.firstFailure;
    const std::string words(withoutSpoolerName(spoolerWords(job.spoolerMessage)));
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
        // With --predict the printer gets page three before page two's pause, so that
        // the job's outcome stands below page two, where there is room for it, and page
        // three keeps every row of an 80 x 24 screen.
        std::vector<std::string> pageThree;
        if (options.predict) {
            pageThree = reportPageThreeLines(heading, station, options.epochFirstYear);
            endPrinterSheet(output);
            printReportPageThree(printer, pageThree);
        }
        const int noticeRow = screen.cursorRow();
        ejectPrinterPage(output, [&screen, &console, noticeRow] {
            screen.newLine();
            screen.write(waitingForPrinter);
            screen.moveCursor(noticeRow, 1);
            console.show(screen);
        });
        if (deviceName == printerDevice) {
            // The waiting notice, if it was shown, gives way to the outcome.
            screen.moveCursor(noticeRow + 1, 1);
            screen.write(std::string(waitingForPrinter.size(), ' '));
            screen.moveCursor(noticeRow, 1);
            reportPrintOutcome(screen, trap, printer.job());
        }
        anyPrintFailed = anyPrintFailed || printer.job().firstFailure.has_value();
        pauseForKey(dialogue);
        if (options.predict) {
            showReportPageThree(screen, pageThree);
            pauseForKey(dialogue);
        }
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
