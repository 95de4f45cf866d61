/*
 * Drives the terminal console from outside: each test forks a child on a new pseudo-terminal, lets
 * its body run a console there, and plays the user at the master end. Keys and signals go in; the
 * child's screen bytes gather in output, and what its body writes to a pipe gathers in reports,
 * which the tests compare along with the wait status. Both strings grow only while pumpUntil or
 * waitForEnd runs, so a test waits for a prompt or a report before it types the next keys or
 * judges the result.
 */
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace estuvane {
namespace {

using namespace std::chrono_literals;

// Each answer as text, the end of input as "<end>".
std::string describe(const std::expected<std::string, LineFailure>& answer) {
    if (answer) return *answer;
    // Every failure other than tooLong reads as "<end>".
    return answer.error() == LineFailure::tooLong ? "<too long>" : "<end>";
}

// The answer between brackets, so that a report shows where it ends.
std::string bracketed(const std::expected<std::string, LineFailure>& answer) {
    // The closing bracket is written last, so a test that waits for "]" knows the whole answer has
    // arrived.
    std::string text = "[";
    text += describe(answer);
    text += ']';
    return text;
}

// A child process on a new pseudo-terminal of the given size, running the body with a
// descriptor on which it reports results; the test plays the user at the other end.
class TerminalChild {
  public:
    using Body = std::function<int(int report)>;

    // A failed pipe or fork leaves the descriptors at -1 and started() false, which is why the
    // tests assert started() before anything else.
    TerminalChild(const char* terminalType, int rows, int columns, const Body& body) {
        int reportEnds[2];
        if (::pipe(reportEnds) != 0) return;
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        // forkpty makes the new terminal the child's controlling terminal and its standard input,
        // output and error; the parent keeps the master end.
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            ::close(reportEnds[0]);
            ::setenv("TERM", terminalType, 1);
            // The child must not return into the test runner it was copied from. _Exit also skips
            // the exit handlers and buffered output inherited from the parent, and the body's
            // return value becomes the exit status.
            std::_Exit(body(reportEnds[1]));
        }
        ::close(reportEnds[1]);
        report_ = reportEnds[0];
        // Held open here so that the terminal's modes can be read after the child ends.
        if (child_ > 0) slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    }

    // A child still running, because an assertion failed or the test never waited for it, is
    // killed and reaped here. Once ended_ is set the process number is no longer ours, so it must
    // not be signalled.
    ~TerminalChild() {
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        for (int descriptor : {master_, report_, slave_}) {
            if (descriptor >= 0) ::close(descriptor);
        }
    }

    bool started() const { return child_ > 0 && slave_ >= 0; }
    void type(const std::string& keys) {
        // The bytes pass through the terminal's input side as typed keys do, so what they become
        // depends on the modes set at that moment.
        EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Changing the size through the terminal makes the kernel send SIGWINCH to its foreground
    // process group, just as a resized window does.
    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(slave_, TIOCSWINSZ, &size);
    }
    termios modes() const {
        termios current{};
        ::tcgetattr(slave_, &current);
        return current;
    }
    void sendSignal(int signalNumber) const { ::kill(child_, signalNumber); }

    // Reads the child's screen output and reports until the condition holds or the time
    // is up; true when it holds.
    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds patience = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        // Each pass waits in poll for at most 20 ms; the deadline bounds the passes.
        while (!condition()) {
            // The condition is tested before the deadline, so one that already holds succeeds
            // whatever the patience.
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // Both descriptors are read on every pass, whichever one the condition looks at: a
            // child whose terminal buffer is full would block in its write and never get as far as
            // its report.
            pollfd sources[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
            ::poll(sources, 2, 20);
            char bytes[4096];
            if ((sources[0].revents & POLLIN) != 0) {
                const ssize_t count = ::read(master_, bytes, sizeof bytes);
                if (count > 0) output.append(bytes, static_cast<std::size_t>(count));
            }
            // A pipe whose writer has gone signals POLLHUP; the read then returns what is left in
            // it, and after that 0, which adds nothing.
            if ((sources[1].revents & (POLLIN | POLLHUP)) != 0) {
                const ssize_t count = ::read(report_, bytes, sizeof bytes);
                if (count > 0) reports.append(bytes, static_cast<std::size_t>(count));
            }
        }
        return true;
    }
    bool shows(const std::string& text) {
        // The search covers everything since the child started, so text that was shown earlier and
        // has since been overwritten still counts.
        return pumpUntil([&] { return output.find(text) != std::string::npos; });
    }
    bool reported(const std::string& text, std::chrono::milliseconds patience = 5000ms) {
        return pumpUntil([&] { return reports.find(text) != std::string::npos; }, patience);
    }
    // The child's wait status once it has ended, or -1 when it does not end in time.
    int waitForEnd() {
        // Only the call that reaps the child receives its status; a later call would return -1, so
        // call this once for each child.
        int status = -1;
        const bool endedInTime = pumpUntil([&] {
            // Polling with WNOHANG inside pumpUntil keeps the output flowing while the child
            // finishes. A blocking wait could hang on a child that is itself waiting for room to
            // write.
            if (!ended_) ended_ = ::waitpid(child_, &status, WNOHANG) == child_;
            return ended_;
        });
        if (!endedInTime) return -1;
        // What the child wrote last (leaving the alternate screen) may still wait here;
        // a screen's worth is a few kilobytes, so 64 reads are ample.
        for (int pass = 0; pass < 64; ++pass) {
            pollfd source{master_, POLLIN, 0};
            char bytes[4096];
            // A terminal quiet for 50 ms is taken as drained.
            if (::poll(&source, 1, 50) <= 0 || (source.revents & POLLIN) == 0) break;
            const ssize_t count = ::read(master_, bytes, sizeof bytes);
            if (count <= 0) break;
            output.append(bytes, static_cast<std::size_t>(count));
        }
        return status;
    }

    std::string output;   // every byte the child wrote to its terminal
    std::string reports;  // what the body reported

  private:
    pid_t child_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int report_ = -1;
    // Set once waitpid has reaped the child.
    bool ended_ = false;
};

// The terminal as the program found it: canonical input with echo, and the alternate
// screen left, as a shell expects.
void expectTerminalGivenBack(const TerminalChild& child) {
    // Call this after waitForEnd, which has collected the child's last output; the modes are still
    // readable because the test holds the terminal open.
    const termios restored = child.modes();
    EXPECT_NE(restored.c_lflag & static_cast<tcflag_t>(ICANON), 0u);
    EXPECT_NE(restored.c_lflag & static_cast<tcflag_t>(ECHO), 0u);
    // This is xterm's sequence for leaving the alternate screen.
    EXPECT_NE(child.output.find("\x1b[?1049l"), std::string::npos);
}

void report(int descriptor, const std::string& text) {
    // Exit status 9 marks a report that could not be written, apart from 3 for no console and 4
    // for no /dev/null.
    if (::write(descriptor, text.data(), text.size()) < 0) std::_Exit(9);
}

// The body of most tests: the file-name prompt, one answer, reported between brackets.
int answerOnePrompt(int descriptor) {
    auto console = makeTerminalConsole();
    if (!console) return 3;
    ScreenModel screen;
    screen.moveCursor(3, 1);
    screen.write("DATA FILE NAME = ");
    report(descriptor, bracketed(console->readLine(screen)));
    // Returning destroys the console and so restores the terminal; the _Exit that follows runs no
    // destructors.
    return 0;
}

TEST(TerminalConsole, IsOfferedOnlyWhenInputAndOutputAreTerminals) {
    struct Case {
        const char* name;
        int redirected;  // descriptor replaced by /dev/null, or -1
        bool offered;
    };
    const std::vector<Case> cases = {
        {"both terminals", -1, true},
        {"input from a file", STDIN_FILENO, false},
        {"output to a file", STDOUT_FILENO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalChild child("xterm", 25, 80, [&](int descriptor) {
            const int nothing = ::open("/dev/null", O_RDWR);
            if (nothing < 0) return 4;
            // Done in the child after forkpty has connected all three standard descriptors, so
            // exactly one of them stops being a terminal.
            if (c.redirected >= 0) ::dup2(nothing, c.redirected);
            report(descriptor, makeTerminalConsole() ? "offered" : "refused");
            return 0;
        });
        ASSERT_TRUE(child.started());
        EXPECT_TRUE(child.reported(c.offered ? "offered" : "refused")) << child.reports;
        EXPECT_EQ(child.waitForEnd(), 0);
    }
}

TEST(TerminalConsole, EditsTheTypedLine) {
    const std::string longest(longestAnswer, 'y');
    struct Case {
        const char* name;
        const char* terminalType;
        std::string keys;
        std::string answer;
    };
    // Some strings are split because a hex escape takes in every hex digit after it: "\x7f"
    // followed directly by "a" would be read as one escape. For "Left twice", the cursor goes from
    // after c to between a and b, so X gives "aXbc".
    const std::vector<Case> cases = {
        {"plain typing", "xterm", "abc\r", "abc"},
        {"Left twice, then insert", "xterm", "abc\x1bOD\x1bODX\r", "aXbc"},
        {"Home, End", "xterm", "bc\x1bOHa\x1bOFd\r", "abcd"},
        {"Right after Home", "xterm", "abc\x1bOH\x1bOCX\r", "aXbc"},
        {"Delete at Home", "xterm", "abc\x1bOH\x1b[3~\r", "bc"},
        {"Backspace as DEL and as Ctrl-H", "xterm", "abcd\x7f\x08X\r", "abX"},
        {"Backspace on an empty line", "xterm",
         "\x7f\x7f"
         "a\r",
         "a"},
        {"function and unknown keys do not type", "xterm", "a\x1bOP\x1b[15~\x1b[99~b\r", "ab"},
        {"control and high bytes do not type", "xterm",
         "a\t\x01\xc3\xa9"
         "b\r",
         "ab"},
        {"blanks and quotes are kept", "xterm", " \"Y\" \r", " \"Y\" "},
        {"Enter as LF", "xterm", "QQ\n", "QQ"},
        {"the longest answer, and no more", "xterm", longest + "zz\r", longest},
        {"Ctrl-D on an empty line ends the input", "xterm", "\x04", "<end>"},
        {"Ctrl-D inside a line does nothing", "xterm",
         "a\x04"
         "b\r",
         "ab"},
        {"a terminal without colours", "vt100", "ab\x1bOD\x08X\r", "Xb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalChild child(c.terminalType, 25, 80, answerOnePrompt);
        ASSERT_TRUE(child.started());
        // Typing must wait for the prompt: before the console has set its modes, the terminal
        // itself would act on Backspace and Ctrl-D.
        ASSERT_TRUE(child.shows("DATA FILE NAME =")) << child.output;
        child.type(c.keys);
        EXPECT_TRUE(child.reported("]")) << child.reports;
        EXPECT_EQ(child.reports, "[" + c.answer + "]");
        EXPECT_EQ(child.waitForEnd(), 0);
    }
}

TEST(TerminalConsole, ShowsTheScreenInLightGreyOnBlue) {
    TerminalChild child("xterm", 30, 100, answerOnePrompt);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.shows("DATA FILE NAME ="));
    // Colour 37 is the light grey foreground and 44 the blue background.
    EXPECT_NE(child.output.find("\x1b[37m"), std::string::npos);
    EXPECT_NE(child.output.find("\x1b[44m"), std::string::npos);
    EXPECT_EQ(child.output.find("NEEDS 80 x 24"), std::string::npos);
    child.type("\r");
    EXPECT_EQ(child.waitForEnd(), 0);
}

TEST(TerminalConsole, ASmallTerminalSaysWhatTheReportNeedsAndStillRuns) {
    // The child takes rows first, while the notice names columns first: 20 rows and 60 columns
    // read "60 x 20".
    TerminalChild child("xterm", 20, 60, answerOnePrompt);
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.shows("THE REPORT NEEDS 80 x 24 - THIS TERMINAL IS 60 x 20"));
    child.type("abc\r");
    EXPECT_TRUE(child.reported("]"));
    EXPECT_EQ(child.reports, "[abc]");
    EXPECT_EQ(child.waitForEnd(), 0);
}

// Pauses once, reports "K", then reads one answer.
int pauseThenAnswer(int descriptor) {
    auto console = makeTerminalConsole();
    if (!console) return 3;
    ScreenModel screen;
    screen.moveCursor(25, 20);
    screen.write("PRESS ANY KEY TO CONTINUE");
    console->waitForKey(screen);
    // Reported between the two reads, so that the test can tell the end of the pause from the
    // answer after it.
    report(descriptor, "K");
    screen.clear();
    screen.write("DATA FILE NAME = ");
    report(descriptor, bracketed(console->readLine(screen)));
    return 0;
}

// A key of several bytes must be consumed whole. Were only the first byte of "\x1b[99~" taken, the
// rest would run into the next answer and the report would no longer be "K[y]".
TEST(TerminalConsole, APauseEndsOnOneKeyWhateverItsCode) {
    struct Case {
        const char* name;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"a letter", "x"},
        {"Enter", "\r"},
        {"cursor up", "\x1bOA"},
        {"F1", "\x1bOP"},
        {"F5", "\x1b[15~"},
        {"an unknown sequence", "\x1b[99~"},
        {"Delete", "\x1b[3~"},
        {"Alt and a letter", "\x1bx"},
        {"a letter written in two bytes", "\xc3\xa9"},
        {"a sign written in four bytes", "\xf0\x9f\x8c\x8a"},
        {"Alt and a letter written in two bytes", "\x1b\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalChild child("xterm", 25, 80, pauseThenAnswer);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.shows("PRESS ANY KEY TO CONTINUE"));
        child.type(c.key);
        // Waiting for K keeps the following y from arriving together with the key's own bytes and
        // being read as part of them.
        ASSERT_TRUE(child.reported("K"));
        child.type("y\r");
        EXPECT_TRUE(child.reported("]"));
        EXPECT_EQ(child.reports, "K[y]");
        EXPECT_EQ(child.waitForEnd(), 0);
    }
}

TEST(TerminalConsole, AResizeIsNotAKey) {
    TerminalChild child("xterm", 25, 80, pauseThenAnswer);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.shows("PRESS ANY KEY TO CONTINUE"));
    child.resize(30, 100);
    // That no key was seen can only be shown by letting the whole 300 ms pass.
    EXPECT_FALSE(child.reported("K", 300ms));
    child.resize(20, 60);
    // The notice appearing shows that the pause did react to the new size, so the missing K is not
    // just a resize that went unnoticed.
    EXPECT_TRUE(child.shows("THIS TERMINAL IS 60 x 20"));
    EXPECT_FALSE(child.reported("K", 300ms));
    child.type("k");
    EXPECT_TRUE(child.reported("K"));
    child.type("y\r");
    EXPECT_TRUE(child.reported("]"));
    EXPECT_EQ(child.reports, "K[y]");
}

TEST(TerminalConsole, APauseSleepsUntilTheKeyComes) {
    TerminalChild child("xterm", 25, 80, [](int descriptor) {
        auto console = makeTerminalConsole();
        if (!console) return 3;
        ScreenModel screen;
        screen.moveCursor(25, 20);
        screen.write("PRESS ANY KEY TO CONTINUE");
        console->waitForKey(screen);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // User and system time together, in milliseconds: 12,000 and 8,000 microseconds with no
        // whole seconds give 20.
        const long cpuMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        // The semicolon marks the number as complete. For "cpu 20;" the test skips four characters
        // and stol stops at the semicolon.
        report(descriptor, "cpu " + std::to_string(cpuMilliseconds) + ";");
        return 0;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.shows("PRESS ANY KEY TO CONTINUE"));
    std::this_thread::sleep_for(600ms);
    child.type("k");
    ASSERT_TRUE(child.reported(";"));
    // Six hundred milliseconds of waiting, of which a spinning wait would burn nearly all.
    EXPECT_LT(std::stol(child.reports.substr(4)), 100) << child.reports;
}

TEST(TerminalConsole, AKeyPressedBeforeThePauseEndsItAtOnce) {
    TerminalChild child("xterm", 25, 80, [](int descriptor) {
        auto console = makeTerminalConsole();
        if (!console) return 3;
        report(descriptor, "R");
        std::this_thread::sleep_for(300ms);  // a page being computed
        ScreenModel screen;
        console->waitForKey(screen);
        report(descriptor, "K");
        report(descriptor, bracketed(console->readLine(screen)));
        return 0;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.reported("R"));
    // The key arrives while the body sleeps, before waitForKey is called, and has to be kept until
    // then.
    child.type("k");
    EXPECT_TRUE(child.reported("K"));
    child.type("z\r");
    EXPECT_TRUE(child.reported("]"));
    // The early key is spent on the pause alone, so the answer is "z" and not "kz".
    EXPECT_EQ(child.reports, "RK[z]");
}

TEST(TerminalConsole, TheTerminalIsRestoredOnEveryWayOut) {
    struct Case {
        const char* name;
        std::function<void(TerminalChild&)> end;
        bool bySignal;
        int signalNumber;
    };
    // Ctrl-C is typed as a byte, unlike the two signals sent directly, so that case also covers
    // the way from the key to SIGINT.
    const std::vector<Case> cases = {
        {"the normal end", [](TerminalChild& child) { child.type("\r"); }, false, 0},
        {"Ctrl-C", [](TerminalChild& child) { child.type("ab\x03"); }, true, SIGINT},
        {"SIGTERM", [](TerminalChild& child) { child.sendSignal(SIGTERM); }, true, SIGTERM},
        {"SIGHUP", [](TerminalChild& child) { child.sendSignal(SIGHUP); }, true, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalChild child("xterm", 25, 80, answerOnePrompt);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.shows("DATA FILE NAME ="));
        const termios held = child.modes();
        // Checked while the prompt is up: without this difference, finding the modes restored
        // afterwards would prove nothing.
        EXPECT_EQ(held.c_lflag & static_cast<tcflag_t>(ICANON | ECHO), 0u);
        c.end(child);
        const int status = child.waitForEnd();
        ASSERT_NE(status, -1);
        if (c.bySignal) {
            // The child must die of the signal itself, not exit with a code, so that its parent
            // sees the true cause.
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.signalNumber);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        expectTerminalGivenBack(child);
    }
}

}  // namespace
}  // namespace estuvane

namespace estuvane {
namespace {

// The signal comes while the screen is being drawn, in the middle of the terminal
// library's own output: the handler may not call into it, and still gives the terminal
// back with its modes and without the alternate screen. Twenty draws in flight, each cut
// at another moment.
TEST(TerminalConsole, ASignalInTheMiddleOfADrawRestoresTheTerminal) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TerminalChild child("xterm", 25, 80, [](int descriptor) {
            auto console = makeTerminalConsole();
            if (!console) return 3;
            ScreenModel screen;
            report(descriptor, "drawing");
            // Every pass changes every row, so that each draw sends the whole screen.
            for (int pass = 0; pass < 1'000'000; ++pass) {
                screen.clear();
                for (int row = 1; row <= screenRows; ++row) {
                    // The letter moves on by one each pass, so row 1 is all B on pass 0 and all C
                    // on pass 1, and no cell written keeps its old content.
                    screen.writeLine(
                        std::string(screenColumns - 1, static_cast<char>('A' + (pass + row) % 26)));
                }
                console->show(screen);
            }
            return 0;
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.reported("drawing"));
        // The delays run from 5 ms in round 0 to 62 ms in round 19. Nothing reads the terminal
        // during the sleep, so the signal may also find the child waiting in a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 3 * round));
        child.sendSignal(SIGTERM);
        const int status = child.waitForEnd();
        ASSERT_NE(status, -1) << "the program did not end";
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        expectTerminalGivenBack(child);
    }
}

}  // namespace
}  // namespace estuvane
