#include "app/driver.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/capturing_devices.h"
#include "test_support/command_runner.h"
#include "test_support/memory_files.h"
#include "test_support/scripted_console.h"

namespace estuvane {
namespace {

std::string sample(const std::string& name) {
    return (std::filesystem::path(ESTUVANE_SOURCE_DIR) / "examples" / name).string();
}

struct ProgramRun {
    ScriptedConsole console;
    CapturingDevices devices;
    int status = -1;

    std::ostringstream errorLines;

    explicit ProgramRun(std::vector<std::string> script,
                        std::optional<ErrorNumber> openError = std::nullopt,
                        FileSystem& files = systemFiles(), const InteractiveOptions& options = {})
        : console(std::move(script)) {
        devices.log.openError = openError;
        status = runProgram(console, devices, "1999/12/31", files, &errorLines, options);
    }
    const std::vector<std::string>& shown(std::size_t index) const {
        return console.shownScreens().at(index);
    }
};

const std::string titleLine =
    std::string(19, ' ') + "ESTUVANE" + std::string(15, ' ') + "1999/12/31";

TEST(StartUp, TitleLineAndReadingInData) {
    ScreenModel screen;
    screen.write("left over");
    writeStartUpScreen(screen, makePageHeading("1999/12/31"));
    EXPECT_EQ(screen.rowTrimmed(1), titleLine);
    EXPECT_EQ(screen.rowTrimmed(2), "");
    EXPECT_EQ(screen.rowTrimmed(12), std::string(24, ' ') + "READING IN DATA");
    EXPECT_EQ(screen.cursorRow(), 13);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

std::string localDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return text;
}

TEST(TodayAsReportDate, IsTheLocalDateAsYearMonthDayWithLeadingZeros) {
    const std::string before = localDateNow();
    const std::string date = todayAsReportDate();
    const std::string after = localDateNow();  // the run may cross midnight
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(date.size(), 10u);
}

TEST(RunProgram, EndsWithStatusZeroOnAnEmptyNameQQOrTheEndOfInput) {
    const std::vector<std::vector<std::string>> scripts = {{}, {""}, {"QQ"}, {"qqx"}};
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.empty() ? "end of input" : "answer [" + script.front() + "]");
        ProgramRun run(script);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.devices.log.jobs.empty());
        // The prompt, then the screen shown as the program ends.
        ASSERT_EQ(run.console.shownScreens().size(), 2u);
        EXPECT_EQ(run.shown(0)[0], titleLine);
        EXPECT_EQ(run.shown(0)[2], "DATA FILE NAME =");
    }
}

TEST(RunProgram, AfterAGoodNameTheRetryRowsAreBlankedAndThePrintQuestionStandsOnRow6) {
    const std::string good = sample("thebattery.txt");
    ProgramRun run({"no-such-station.txt", good, "N", "", ""});
    EXPECT_EQ(run.status, 1);  // a station named could not be read
    // Shown at: name prompt, name prompt again, print question, two pauses, name prompt, end.
    ASSERT_GE(run.console.shownScreens().size(), 3u);
    EXPECT_EQ(run.shown(1)[4], "FILE NOT FOUND - RETYPE");
    const auto& question = run.shown(2);
    EXPECT_EQ(question[2], "DATA FILE NAME = " + good);
    EXPECT_EQ(question[3], "");
    EXPECT_EQ(question[4], "");
    EXPECT_EQ(question[5], "PRINT RESULTS (Y/N) ?");
}

struct PrintCase {
    std::vector<std::string> answers;  // lines typed at "PRINT RESULTS (Y/N) ?"
    std::string deviceName;
};

TEST(RunProgram, ThePrintingAnswerChoosesThePrinterOrTheNullDevice) {
    const std::vector<PrintCase> cases = {
        {{"yes"}, "LPT1"},      {{" y"}, "LPT1"}, {{"\"Y\""}, "LPT1"}, {{"Yn"}, "LPT1"},
        {{""}, "NUL"},          {{"n"}, "NUL"},   {{"X"}, "NUL"},      {{" "}, "NUL"},
        {{"Y,N", "y"}, "LPT1"},  // refused with "Redo from start", then asked again
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE("answer [" + c.answers.front() + "]");
        std::vector<std::string> script = {sample("thebattery.txt")};
        script.insert(script.end(), c.answers.begin(), c.answers.end());
        script.insert(script.end(), {"", ""});
        ProgramRun run(script);
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(run.devices.log.jobs.size(), 1u);
        EXPECT_EQ(run.devices.log.jobs[0].deviceName, c.deviceName);
        EXPECT_TRUE(run.devices.log.jobs[0].closed);
    }
}

TEST(RunProgram, OneStationIsOnePrintJobOfBothPagesAndTheFormFeed) {
    ProgramRun run({sample("thebattery.txt"), "Y", "", ""});
    ASSERT_EQ(run.devices.log.jobs.size(), 1u);
    const PrintJob& job = run.devices.log.jobs[0];
    EXPECT_EQ(crLfCount(job.bytes), 24u + 17u + 1u);
    EXPECT_TRUE(job.bytes.starts_with(titleLine + "\r\n"));
    EXPECT_TRUE(job.bytes.ends_with("\f\r\n"));
    EXPECT_NE(job.bytes.find("THE BATTERY, NEW YORK HARBOR"), std::string::npos);

    // Both pauses hold their page with the message on row 25.
    const std::string pauseRow = std::string(19, ' ') + "PRESS ANY KEY TO CONTINUE";
    ASSERT_EQ(run.console.shownScreens().size(), 6u);
    EXPECT_EQ(run.shown(2)[24], pauseRow);
    EXPECT_EQ(run.shown(3)[24], pauseRow);
    EXPECT_EQ(run.shown(2)[0], titleLine);
    EXPECT_EQ(run.shown(2)[2], "THE BATTERY, NEW YORK HARBOR, NEW YORK              74  0.9 W");
}

// With --predict, page three follows page two with its own pause; pages one and two,
// on the screen and on paper, are those of a run without it, and the sheet of page two
// ends with its form feed before page three begins.
TEST(RunProgram, PageThreeFollowsPageTwoAndLeavesBothAsTheyAre) {
    for (const char* name : {"seattle.txt", "pensacola.txt"}) {
        SCOPED_TRACE(name);
        ProgramRun plain({sample(name), "Y", "", ""});
        ProgramRun predicted({sample(name), "Y", "", "", ""}, std::nullopt, systemFiles(),
                             InteractiveOptions{true});
        EXPECT_EQ(predicted.status, plain.status);
        ASSERT_EQ(plain.devices.log.jobs.size(), 1u);
        ASSERT_EQ(predicted.devices.log.jobs.size(), 1u);
        const std::string& before = plain.devices.log.jobs[0].bytes;
        const std::string& after = predicted.devices.log.jobs[0].bytes;
        ASSERT_TRUE(after.starts_with(before)) << after;
        const std::string pageThree = after.substr(before.size());
        EXPECT_TRUE(pageThree.starts_with(titleLine + "\r\n"));
        EXPECT_NE(pageThree.find("DATUMS BY PREDICTION OVER 1983-2001, FEET ABOVE PREDICTED MLLW"),
                  std::string::npos);
        EXPECT_TRUE(pageThree.ends_with("\f\r\n"));
        EXPECT_LE(crLfCount(pageThree), 25u);

        // Start-up, the print question, page one, page two, page three, the next name.
        ASSERT_EQ(predicted.console.shownScreens().size(), plain.console.shownScreens().size() + 1);
        for (std::size_t screen = 0; screen < 4; ++screen) {
            EXPECT_EQ(predicted.shown(screen), plain.shown(screen)) << screen;
        }
        const std::vector<std::string>& three = predicted.shown(4);
        EXPECT_EQ(three[0], titleLine);
        EXPECT_EQ(three[4].substr(0, 20), "DATUMS BY PREDICTION");
        EXPECT_EQ(three[24], std::string(19, ' ') + "PRESS ANY KEY TO CONTINUE");
        for (const std::string& row : three) EXPECT_LE(row.size(), 80u);
    }
}

std::string sampleBytes(const std::string& name) {
    std::ifstream in(sample(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report lines of `estuvane datums --epoch firstYear` for one station file: its
// output less the line naming the file and the indent of the others.
std::vector<std::string> datumsCommandLines(const std::string& path, int firstYear) {
    const CommandOutcome outcome =
        runCommand({"datums", "--epoch", std::to_string(firstYear), path});
    EXPECT_EQ(outcome.status, exitSuccess) << outcome.err;
    std::vector<std::string> lines;
    std::istringstream in(outcome.out);
    std::string line;
    std::getline(in, line);  // "path: station's first line"
    while (std::getline(in, line)) lines.push_back(line.empty() ? line : line.substr(2));
    return lines;
}

// --epoch 2002: page three, on the screen and on paper, is the datums command's report of
// the same station over 2002-2020, and not the 1983-2001 one; pages one and two stay as
// they are. In memory: the station's bytes, the console and the printer.
TEST(RunProgram, PageThreeShowsTheEpochItIsGiven) {
    for (const char* name : {"seattle.txt", "anchorage.txt"}) {
        SCOPED_TRACE(name);
        MemoryFiles files;
        files.add(name, sampleBytes(name));
        const std::vector<std::string> script = {name, "Y", "", "", ""};
        const ProgramRun standard(script, std::nullopt, files, InteractiveOptions{true});
        const ProgramRun next(script, std::nullopt, files, InteractiveOptions{true, 2002});
        EXPECT_EQ(next.status, 0);
        ASSERT_EQ(next.devices.log.jobs.size(), 1u);
        ASSERT_EQ(standard.devices.log.jobs.size(), 1u);

        const std::vector<std::string> expected = datumsCommandLines(sample(name), 2002);
        ASSERT_GE(expected.size(), 2u);
        EXPECT_TRUE(expected[0].starts_with("DATUMS BY PREDICTION OVER 2002-2020, "))
            << expected[0];
        EXPECT_NE(expected, datumsCommandLines(sample(name), 1983));

        // Screens: start-up, the print question, pages one, two and three, the next name.
        ASSERT_EQ(next.console.shownScreens().size(), standard.console.shownScreens().size());
        for (std::size_t screen = 0; screen < 4; ++screen) {
            EXPECT_EQ(next.shown(screen), standard.shown(screen)) << screen;
        }
        const std::vector<std::string>& three = next.shown(4);
        ASSERT_GE(three.size(), 4 + expected.size());
        for (std::size_t row = 0; row < expected.size(); ++row) {
            EXPECT_EQ(three[4 + row], expected[row]) << "row " << row + 5;
        }

        // Paper: pages one and two as with the default epoch, then the heading, the
        // same lines and the form feed.
        const std::string& paper = next.devices.log.jobs[0].bytes;
        const std::string& paperStandard = standard.devices.log.jobs[0].bytes;
        const std::size_t pageThree = paperStandard.find("DATUMS BY PREDICTION OVER 1983-2001");
        ASSERT_NE(pageThree, std::string::npos);
        EXPECT_EQ(paper.substr(0, pageThree), paperStandard.substr(0, pageThree));
        std::vector<std::string> pageThreeLines = expected;
        pageThreeLines.emplace_back("\f");
        EXPECT_EQ(paper.substr(pageThree), printerBytes(pageThreeLines));
    }
}

TEST(RunProgram, ASecondStationPrintsAsIfItWereTheFirst) {
    // In memory: Anchorage, and The Battery without its K1 and O1 lines. The first
    // station lists K1 and O1, the second does not: neither they nor any of the first
    // station's results may reach the second report, and its pages carry its own name.
    MemoryFiles files;
    files.add("anchorage.txt", sampleBytes("anchorage.txt"));
    std::istringstream battery(sampleBytes("thebattery.txt"));
    std::string partial;
    for (std::string line; std::getline(battery, line);) {
        if (!line.starts_with("K1 ") && !line.starts_with("O1 ")) partial += line + "\n";
    }
    files.add("partial.txt", partial);

    const ProgramRun alone({"partial.txt", "Y", "", ""}, std::nullopt, files);
    const ProgramRun after({"anchorage.txt", "Y", "", "", "partial.txt", "Y", "", ""}, std::nullopt,
                           files);
    ASSERT_EQ(alone.devices.log.jobs.size(), 1u);
    ASSERT_EQ(after.devices.log.jobs.size(), 2u);
    EXPECT_NE(after.devices.log.jobs[0].bytes, after.devices.log.jobs[1].bytes);
    EXPECT_EQ(after.devices.log.jobs[1].bytes, alone.devices.log.jobs[0].bytes);
    // Both pages on the screen as well; row 3 of page one is the station's first line.
    EXPECT_EQ(after.shown(6), alone.shown(2));
    EXPECT_EQ(after.shown(7), alone.shown(3));
    EXPECT_EQ(after.shown(6)[2], "THE BATTERY, NEW YORK HARBOR, NEW YORK              74  0.9 W");
}

// A printer that cannot be opened leaves both pages as they are without printing; the
// failure is told once, below page two where it stays until the last pause, and as one
// line on standard error; the exit status is 1.
TEST(RunProgram, AFailedPrintIsToldOnceAndThePagesStayAsTheyAre) {
    const std::string station = sample("thebattery.txt");
    ProgramRun declined({station, "N", "", ""});
    ProgramRun failing({station, "Y", "", ""}, ErrorNumber::deviceUnavailable);
    EXPECT_EQ(declined.status, 0);
    EXPECT_EQ(declined.errorLines.str(), "");
    EXPECT_EQ(failing.status, 1);
    EXPECT_TRUE(failing.devices.log.jobs.empty());
    ASSERT_EQ(failing.console.shownScreens().size(), 6u);

    EXPECT_EQ(failing.shown(2), declined.shown(2));  // page one and its pause
    const auto& pageTwo = declined.shown(3);
    const auto& pageTwoFailing = failing.shown(3);
    for (std::size_t row = 0; row < 17; ++row) {
        SCOPED_TRACE("page two row " + std::to_string(row + 1));
        EXPECT_EQ(pageTwoFailing[row], pageTwo[row]);
    }
    EXPECT_EQ(pageTwoFailing[17], "");
    EXPECT_EQ(pageTwoFailing[18], "NOT PRINTED - ERR0R # 68");
    EXPECT_EQ(pageTwoFailing[19], "the printer is unavailable: lp could not be started");
    EXPECT_EQ(pageTwoFailing[20], "");
    EXPECT_EQ(pageTwoFailing[24], pageTwo[24]);
    EXPECT_EQ(failing.errorLines.str(),
              "estuvane: " + station +
                  ": not printed: error 68: the printer is unavailable: lp could not be "
                  "started\n");
}

// The outcome of a print, below page two: a job the spooler did not queue is not
// printed, whatever reached it; one it queued without every line is incomplete; one it
// queued whole is printed. With --predict the outcome stands there too, and page three
// keeps every row it has without a printer.
TEST(RunProgram, ThePrintsOutcomeIsToldTruly) {
    struct Case {
        const char* name;
        std::set<int> failingWrites;
        std::optional<ErrorNumber> closeError;
        bool predict;
        std::vector<std::string> notice;  // rows 19 on
        int status;
    };
    const std::set<int> lastEighteen = [] {
        std::set<int> writes;
        for (int write = 25; write <= 42; ++write) writes.insert(write);
        return writes;
    }();
    const std::string meaning =
        "the printer failed: a write to the spooler failed or lp refused the job";
    const std::vector<Case> cases = {
        {"queued whole", {}, std::nullopt, false, {"PRINTED", ""}, 0},
        {"queued whole, with page three", {}, std::nullopt, true, {"PRINTED", ""}, 0},
        {"every line taken, then refused",
         {},
         ErrorNumber::deviceFault,
         false,
         {"NOT PRINTED - ERR0R # 25", meaning, ""},
         1},
        {"lines lost, then refused",
         lastEighteen,
         ErrorNumber::deviceFault,
         false,
         {"NOT PRINTED - ERR0R # 25", meaning, ""},
         1},
        {"lines lost, the rest queued",
         lastEighteen,
         std::nullopt,
         false,
         {"PRINT INCOMPLETE, 18 OF 42 LINES LOST - ERR0R # 25", meaning, ""},
         1},
        {"refused, with page three",
         {},
         ErrorNumber::deviceFault,
         true,
         {"NOT PRINTED - ERR0R # 25", meaning, ""},
         1},
    };
    const std::string station = sample("seattle.txt");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const InteractiveOptions options{row.predict};
        std::vector<std::string> answers = {station, "N", "", ""};
        if (row.predict) answers.emplace_back("");
        ScriptedConsole declinedConsole(answers);
        CapturingDevices declinedDevices;
        std::ostringstream declinedErrors;
        runProgram(declinedConsole, declinedDevices, "1999/12/31", systemFiles(), &declinedErrors,
                   options);
        answers[1] = "Y";
        ScriptedConsole console(answers);
        CapturingDevices devices;
        devices.log.failingWrites = row.failingWrites;
        devices.log.closeError = row.closeError;
        std::ostringstream errors;
        const int status =
            runProgram(console, devices, "1999/12/31", systemFiles(), &errors, options);
        EXPECT_EQ(status, row.status);
        const auto& shown = console.shownScreens();
        const auto& declined = declinedConsole.shownScreens();
        ASSERT_EQ(shown.size(), declined.size());
        const std::vector<std::string>& pageTwo = shown.at(3);
        for (std::size_t r = 0; r < 18; ++r) EXPECT_EQ(pageTwo[r], declined[3][r]) << r + 1;
        for (std::size_t r = 0; r < row.notice.size(); ++r) {
            EXPECT_EQ(pageTwo[18 + r], row.notice[r]) << "row " << r + 19;
        }
        EXPECT_EQ(pageTwo[24], declined[3][24]);
        if (row.predict) {
            EXPECT_EQ(shown.at(4), declined.at(4));  // page three, whole
        }
        EXPECT_EQ(errors.str().empty(), row.status == 0) << errors.str();
    }
}

// The exit status: 1 when a station named could not be read, or any step failed; each
// failure of the trap is one line on standard error, naming the file.
TEST(RunProgram, TheExitStatusTellsWhetherAnythingFailed) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        int status;
        std::string firstErrorLine;
    };
    const std::string good = sample("thebattery.txt");
    const std::vector<Case> cases = {
        {"one good station", {good, "N", "", ""}, 0, ""},
        {"a name that does not exist, then a good one",
         {"no-such-station.txt", good, "N", "", ""},
         1,
         "estuvane: no-such-station.txt: error 53: the station file does not exist"},
        {"a directory", {"/", ""}, 1, "estuvane: /: error 75: "},
        {"a name holding a control byte",
         {"no\x1b[2Jsuch", ""},
         1,
         "estuvane: no\\x1B[2Jsuch: error 53: the station file does not exist"},
        {"the program ended at once", {""}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.script);
        EXPECT_EQ(run.status, c.status);
        const std::string lines = run.errorLines.str();
        EXPECT_TRUE(lines.starts_with(c.firstErrorLine)) << lines;
        EXPECT_EQ(lines.empty(), c.firstErrorLine.empty()) << lines;
    }
}

}  // namespace
}  // namespace estuvane
