/*
 * Drives the stream console through the Console interface with prepared input and checks the
 * answers, the text written and the errors kept. Most tests build a StreamConsoleRun, which puts
 * the input bytes in a temporary file and by default collects the screens in memory; those about
 * late input, broken pipes and line-mode keyboards set up a pipe or a pseudo-terminal. Answers are
 * compared as text through describe, whole screens through plainScreen.
 */
#include "platform/stream_console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace estuvane {
namespace {

// A console reading the given bytes from a temporary file and writing its screens into
// memory, or to the given stream.
class StreamConsoleRun {
  public:
    explicit StreamConsoleRun(const std::string& input, std::FILE* output = nullptr)
        : inputFile_(std::tmpfile()), output_(output) {
        if (inputFile_ == nullptr) std::abort();
        const int descriptor = fileno(inputFile_);
        // Written through the descriptor, not the FILE, so nothing stays behind in a stdio buffer.
        // The console reads with the same file offset, hence the seek back to the start: without
        // it the first read would already find the end.
        EXPECT_EQ(::write(descriptor, input.data(), input.size()),
                  static_cast<ssize_t>(input.size()));
        ::lseek(descriptor, 0, SEEK_SET);
        if (output_ == nullptr) output_ = open_memstream(&outputBytes_, &outputSize_);
        console = makeStreamConsole(descriptor, output_);
    }
    // The console goes first because it holds output_ as a plain pointer. The memory stream must
    // be closed before its buffer is freed, since closing still flushes into it. A stream given by
    // the caller is closed here too; outputBytes_ is then null and free does nothing.
    ~StreamConsoleRun() {
        console.reset();
        std::fclose(output_);
        std::free(outputBytes_);
        std::fclose(inputFile_);
    }
    std::string output() {
        // A memory stream brings outputBytes_ and outputSize_ up to date only when flushed or
        // closed. Both are set only for the stream made here, not for one given by the caller.
        std::fflush(output_);
        return std::string(outputBytes_, outputSize_);
    }

    std::unique_ptr<Console> console;
    ScreenModel screen;

  private:
    std::FILE* inputFile_;
    std::FILE* output_ = nullptr;
    char* outputBytes_ = nullptr;
    std::size_t outputSize_ = 0;
};

// Each answer as text, a refused line as "<too long>" and the end as "<end>".
std::string describe(const std::expected<std::string, LineFailure>& answer) {
    if (answer) return *answer;
    return answer.error() == LineFailure::tooLong ? "<too long>" : "<end>";
}

std::vector<std::string> readAllAnswers(StreamConsoleRun& run) {
    std::vector<std::string> answers;
    // Every input of the table holds fewer than ten lines.
    for (int call = 0; call < 10; ++call) {
        answers.push_back(describe(run.console->readLine(run.screen)));
        if (answers.back() == "<end>") break;
    }
    return answers;
}

TEST(StreamConsole, SplitsTheInputIntoAnswers) {
    const std::string longest(longestAnswer, 'L');
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> answers;
    };
    // The cases around longest probe the limit from both sides. With CR LF, the CR is kept as one
    // byte beyond the limit and then removed, so the answer fits. With CR CR LF the second CR
    // finds no room, which marks the line as too long even though the first CR is removed.
    const std::vector<Case> cases = {
        {"nothing at all", "", {"<end>"}},
        {"LF ends a line", "abc\n", {"abc", "<end>"}},
        {"CR LF ends a line, the CR is dropped", "abc\r\n", {"abc", "<end>"}},
        {"a last line without LF is an answer", "abc", {"abc", "<end>"}},
        {"a last line ending in CR alone", "abc\r", {"abc", "<end>"}},
        {"empty lines are empty answers", "\n\r\nY\n", {"", "", "Y", "<end>"}},
        {"blanks are kept for the dialogue", "  Y  \n", {"  Y  ", "<end>"}},
        {"a CR inside a line stays", "a\rb\n", {"a\rb", "<end>"}},
        {"a lone CR does not end a line", "a\rb", {"a\rb", "<end>"}},
        {"the longest answer", longest + "\n", {longest, "<end>"}},
        {"the longest answer with CR LF", longest + "\r\n", {longest, "<end>"}},
        {"one byte too long", longest + "x\nnext\n", {"<too long>", "next", "<end>"}},
        {"one byte too long with CR LF", longest + "x\r\n", {"<too long>", "<end>"}},
        {"a second CR is part of the line", longest + "\r\r\n", {"<too long>", "<end>"}},
        {"too long and unterminated", longest + "xyz", {"<too long>", "<end>"}},
        {"a megabyte line is dropped whole",
         std::string(1 << 20, 'M') + "\nQQ\n",
         {"<too long>", "QQ", "<end>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamConsoleRun run(c.input);
        EXPECT_EQ(readAllAnswers(run), c.answers);
    }
}

TEST(StreamConsole, EchoesTheAnswerBehindThePromptAndMovesToTheNextRow) {
    struct Case {
        const char* name;
        std::string input;
        std::string answer;
        std::string shownRow;
    };
    const std::vector<Case> cases = {
        {"an answer", "examples/thebattery.txt\r\n", "examples/thebattery.txt",
         "DATA FILE NAME = examples/thebattery.txt"},
        {"a refused line shows no answer", std::string(300, 'x') + "\n", "<too long>",
         "DATA FILE NAME ="},
        {"the end of input", "", "<end>", "DATA FILE NAME ="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamConsoleRun run(c.input);
        run.screen.moveCursor(3, 1);
        // The prompt fills columns 1 to 17, its last one a blank, so the answer starts at column
        // 18. When no answer is echoed, rowTrimmed drops that blank, and the expected row ends at
        // the equals sign.
        run.screen.write("DATA FILE NAME = ");
        EXPECT_EQ(describe(run.console->readLine(run.screen)), c.answer);
        EXPECT_EQ(run.screen.rowTrimmed(3), c.shownRow);
        EXPECT_EQ(run.screen.rowTrimmed(4), "");
        EXPECT_EQ(run.screen.cursorRow(), 4);
        EXPECT_EQ(run.screen.cursorColumn(), 1);
    }
}

// The screen as the plain text form writes it: given rows, the others empty.
std::string plainScreen(const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> lines(screenRows);
    // Rows count from 1 and the vector from 0; a row outside 1 to screenRows would write past the
    // vector.
    for (const auto& [row, text] : rows) lines[static_cast<std::size_t>(row - 1)] = text;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text + std::string(80, '-') + "\n";
}

TEST(StreamConsole, WritesTheScreenBeforeEveryWaitAndAtShow) {
    StreamConsoleRun run("Y\n \n");
    run.screen.writeLine("                   ESTUVANE               1999/12/31   ");
    run.screen.write("PRINT RESULTS (Y/N) ?");
    EXPECT_EQ(describe(run.console->readLine(run.screen)), "Y");
    // Without the three blanks written after the date, since the plain text form cuts trailing
    // blanks.
    const std::string title = "                   ESTUVANE               1999/12/31";
    // The screen goes out before the answer is read, so the Y is missing here and first appears in
    // the screen of the pause.
    const std::string beforeAnswer = plainScreen({{1, title}, {2, "PRINT RESULTS (Y/N) ?"}});
    EXPECT_EQ(run.output(), beforeAnswer);

    run.screen.moveCursor(25, 20);
    run.screen.write("PRESS ANY KEY TO CONTINUE");
    run.console->waitForKey(run.screen);
    const std::string atPause =
        plainScreen({{1, title},
                     {2, "PRINT RESULTS (Y/N) ?Y"},
                     {25, std::string(19, ' ') + "PRESS ANY KEY TO CONTINUE"}});
    // The output accumulates over the run, so each check compares everything written so far and
    // would also notice an extra screen.
    EXPECT_EQ(run.output(), beforeAnswer + atPause);

    run.screen.clear();
    run.console->show(run.screen);
    EXPECT_EQ(run.output(), beforeAnswer + atPause + plainScreen({}));
}

// One key per pause: one byte, or a CR with the LF after it (the Enter of a file
// written with CR LF).
TEST(StreamConsole, EachPauseTakesOneKey) {
    struct Case {
        const char* name;
        std::string input;
        int pauses;
        std::string answerAfter;
    };
    const std::vector<Case> cases = {
        {"a letter, then the rest of its line", "ab\n", 1, "b"},
        {"CR and LF are one key", "\r\nY\n", 1, "Y"},
        {"two pauses, each a CR and LF", "\r\n\r\nY\r\n", 2, "Y"},
        {"a CR alone is a key, and so is what follows it", "\rxY\n", 2, "Y"},
        {"an LF and a CR are two keys", "\n\rY\n", 2, "Y"},
        {"a line end is a key", "\n\nQQ\n", 2, "QQ"},
        {"pauses at the end return at once", "", 3, "<end>"},
        {"pauses past the end return at once", "x", 4, "<end>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamConsoleRun run(c.input);
        // For CR LF Y LF and one pause, the pause takes only the CR; the following readLine drops
        // the LF and returns Y. Otherwise that LF would count as an empty answer. With two pauses
        // on CR LF CR LF, the second drops the first LF and takes the second CR.
        for (int pause = 0; pause < c.pauses; ++pause) run.console->waitForKey(run.screen);
        EXPECT_EQ(describe(run.console->readLine(run.screen)), c.answerAfter);
    }
}

// Screens that cannot be written (a full disk) are kept as a failure for the exit
// status; the run itself goes on.
TEST(StreamConsole, KeepsTheFirstFailedScreen) {
    // The device opens normally and refuses the data with ENOSPC once the stream is flushed.
    std::FILE* full =
        std::fopen("/dev/full", "w");  // NOLINT(clang-analyzer-unix.Stream): the run closes it
    ASSERT_NE(full, nullptr);
    {
        StreamConsoleRun run("\n", full);
        EXPECT_FALSE(run.console->outputError());
        run.console->show(run.screen);
        EXPECT_EQ(run.console->outputError(), ENOSPC);
        // The pause takes the only byte, the LF, so the readLine after it meets the end of the
        // input. Both calls try to write a screen again and must leave the kept error in place.
        run.console->waitForKey(run.screen);
        EXPECT_EQ(describe(run.console->readLine(run.screen)), "<end>");
        EXPECT_EQ(run.console->outputError(), ENOSPC);
    }
    StreamConsoleRun working("");
    working.console->show(working.screen);
    EXPECT_FALSE(working.console->outputError());
}

TEST(StreamConsole, WaitsForBytesThatArriveLateOnANonBlockingPipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The flags are read first so that O_NONBLOCK is added to those already set.
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
    // The delays let the reader find the pipe empty, at first and again in the middle of the line,
    // so it has to wait in poll. The second write completes "late" and leaves the k for the pause;
    // closing the write end then gives the end of input.
    std::thread typist([writeEnd = ends[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(writeEnd, "la", 2), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(::write(writeEnd, "te\nk", 4), 4);
        ::close(writeEnd);
    });
    std::FILE* output = std::fopen("/dev/null", "w");
    auto console = makeStreamConsole(ends[0], output);
    ScreenModel screen;
    EXPECT_EQ(describe(console->readLine(screen)), "late");
    console->waitForKey(screen);
    EXPECT_EQ(describe(console->readLine(screen)), "<end>");
    // The checks since the thread started are EXPECT, not ASSERT: an early return would destroy a
    // thread still joinable, which terminates the program.
    typist.join();
    console.reset();
    std::fclose(output);
    ::close(ends[0]);
}

TEST(StreamConsole, AnOutputWithoutReaderDoesNotEndTheRun) {
    // The block runs in a child process, where SIGPIPE with its default action would kill it
    // instead of letting it exit with 0. The k ends the pause and Y is the answer; code 2 means no
    // pipe could be made, 3 a wrong answer.
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);  // as if nobody had thought of broken pipes
            int ends[2];
            if (::pipe(ends) != 0) std::_Exit(2);
            ::close(ends[0]);
            StreamConsoleRun run("kY\n", fdopen(ends[1], "w"));
            run.screen.write("PRINT RESULTS (Y/N) ?");
            run.console->show(run.screen);
            run.console->waitForKey(run.screen);
            const auto answer = run.console->readLine(run.screen);
            std::_Exit(answer && *answer == "Y" ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
// With the output redirected but the keyboard a terminal in line mode, a pause gets
// its key only with Enter: the whole typed line belongs to the pause, not to the next
// question (where "x" would otherwise be read as an answer and Enter end the program).
TEST(StreamConsole, APauseOnATerminalTakesTheWholeTypedLine) {
    int keyboard = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&keyboard, &terminal, nullptr, nullptr, nullptr), 0);
    const std::string typed = "x\nstation.txt\n";
    // Both lines wait in the terminal before the console exists, so the pause could run on into
    // the second one if it did not stop at the first LF.
    ASSERT_EQ(::write(keyboard, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

    // With a null output show writes nothing, which leaves only the input side under test.
    auto console = makeStreamConsole(terminal, nullptr);
    ScreenModel screen;
    console->waitForKey(screen);
    const auto answer = console->readLine(screen);
    // Must stop the test on failure, since the next line reads the value of the answer.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "station.txt");
    ::close(keyboard);
    ::close(terminal);
}

}  // namespace estuvane
