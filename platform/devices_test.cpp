#include "platform/devices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace estuvane {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Limits short enough that a stuck spooler costs a test well under a second each.
constexpr SpoolerLimits shortLimits{400ms, 400ms};
// What a step may take beyond its limit: killing and reaping the spooler, and a busy machine.
constexpr auto slack = 2s;

std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// True when this process has no child left, neither running nor a zombie.
bool noChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A private directory put first on PATH, where a test writes the `lp` it wants.
class FakeSpoolerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lp-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (directory_.string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::filesystem::remove_all(directory_);
    }

    // Writes an executable `lp` whose shell body sees $dir, the private directory.
    void writeSpooler(const std::string& body, bool executable = true) {
        const auto script = directory_ / "lp";
        std::ofstream(script) << "#!/bin/sh\nPATH=/usr/bin:/bin\ndir='" << directory_.string()
                              << "'\n"
                              << body << "\n";
        ::chmod(script.c_str(), executable ? 0755 : 0644);
    }
    // PATH holds only the private directory.
    void hideEverySystemSpooler() { ::setenv("PATH", directory_.c_str(), 1); }
    std::filesystem::path received() const { return directory_ / "received"; }
    std::filesystem::path arguments() const { return directory_ / "arguments"; }

    std::unique_ptr<DeviceTable> devices = makeSystemDevices();
    std::unique_ptr<DeviceTable> impatient = makeSystemDevices(shortLimits);

  private:
    std::filesystem::path directory_;
    std::string savedPath_;
};

// A report-like stream of bytes: CR LF lines, a form feed, and enough of them to fill a
// pipe many times over.
std::string largeJob() {
    std::string bytes;
    for (int line = 0; line < 20000; ++line) {
        bytes += "MEAN RANGE  +" + std::to_string(line % 1000) + ".25 FEET\r\n";
    }
    return bytes + "\x0c\r\n";
}

TEST(SystemDevices, TheNullDeviceTakesEverything) {
    auto opened = makeSystemDevices()->open("NUL");
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE((*opened)->write(largeJob()).has_value());
    EXPECT_TRUE((*opened)->write("").has_value());
    EXPECT_TRUE((*opened)->close().has_value());
    EXPECT_TRUE((*opened)->close().has_value());
}

TEST(SystemDevices, OtherNamesAreUnavailable) {
    const std::vector<std::string_view> names = {"PRN",  "LPT2", "lpt1", "nul",
                                                 "NUL ", "",     "COM1", "/dev/null"};
    auto devices = makeSystemDevices();
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        const auto opened = devices->open(name);
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error(), ErrorNumber::deviceUnavailable);
    }
}

// lp is started without -s, so that it says the request id of the job it queued.
TEST_F(FakeSpoolerTest, TheJobArrivesWholeAtLpWithoutArguments) {
    writeSpooler("printf '%s\\n' \"$@\" > \"$dir/arguments\"; cat > \"$dir/received\"");
    auto opened = devices->open("LPT1");
    ASSERT_TRUE(opened.has_value());
    const std::string job = largeJob();
    // Written in uneven pieces, as the report writes its lines.
    for (std::size_t start = 0; start < job.size(); start += 777) {
        ASSERT_TRUE((*opened)->write(std::string_view(job).substr(start, 777)).has_value());
    }
    EXPECT_TRUE((*opened)->close().has_value());
    EXPECT_EQ(readFile(received()), job);
    EXPECT_EQ(readFile(arguments()), "\n");
    EXPECT_FALSE((*opened)->write("late").has_value());
    EXPECT_TRUE((*opened)->close().has_value());  // closing again does nothing
}

// The end of a job that takes longer than slowCloseNotice is told once while the
// program waits; a spooler that ends at once is not.
TEST_F(FakeSpoolerTest, ASlowEndOfTheJobIsToldOnce) {
    struct Case {
        const char* name;
        const char* body;
        int told;
    };
    const std::vector<Case> cases = {
        {"ends at once", "cat > /dev/null", 0},
        {"ends after a second", "cat > /dev/null; sleep 1", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        writeSpooler(row.body);
        auto opened = devices->open("LPT1");
        ASSERT_TRUE(opened.has_value());
        ASSERT_TRUE((*opened)->write("a line\r\n").has_value());
        int told = 0;
        EXPECT_TRUE((*opened)->closeTelling([&told] { ++told; }).has_value());
        EXPECT_EQ(told, row.told);
    }
}

TEST_F(FakeSpoolerTest, AFailedJobFailsItsClose) {
    struct Case {
        const char* name;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"exit status 1", "cat > /dev/null; exit 1"},
        {"exit status 255", "cat > /dev/null; exit 255"},
        {"killed by a signal", "cat > /dev/null; kill -KILL $$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSpooler(c.body);
        auto opened = devices->open("LPT1");
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE((*opened)->write("PAGE ONE\r\n").has_value());
        const auto closed = (*opened)->close();
        ASSERT_FALSE(closed.has_value());
        EXPECT_EQ(closed.error(), ErrorNumber::deviceFault);
    }
}

TEST_F(FakeSpoolerTest, ASpoolerThatReadsNothingFailsTheWriteInsteadOfKillingUs) {
    std::signal(SIGPIPE, SIG_DFL);  // the device must not depend on the program ignoring it
    writeSpooler("exit 0");
    auto opened = devices->open("LPT1");
    ASSERT_TRUE(opened.has_value());
    const auto written = (*opened)->write(largeJob());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), ErrorNumber::deviceFault);
    const auto again = (*opened)->write("PAGE TWO\r\n");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), ErrorNumber::deviceFault);
    EXPECT_TRUE((*opened)->close().has_value());  // the spooler itself ended well
}

TEST_F(FakeSpoolerTest, ASpoolerThatCannotStartIsUnavailable) {
    struct Case {
        const char* name;
        bool writeOne;
        bool executable;
    };
    const std::vector<Case> cases = {
        {"no lp on PATH", false, false},
        {"an lp that may not be run", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.writeOne) writeSpooler("cat > /dev/null", c.executable);
        hideEverySystemSpooler();
        const auto opened = devices->open("LPT1");
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error(), ErrorNumber::deviceUnavailable);
    }
}

TEST_F(FakeSpoolerTest, TheSpoolersOwnOutputStaysOffOurs) {
    writeSpooler("echo 'request id is LPT1-7 (0 file(s))'; echo 'lp: trouble' >&2; cat >/dev/null");
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> capture(std::tmpfile(), std::fclose);
    ASSERT_NE(capture, nullptr);
    const int savedOutput = ::dup(STDOUT_FILENO);
    const int savedError = ::dup(STDERR_FILENO);
    ASSERT_GE(savedOutput, 0);
    ASSERT_GE(savedError, 0);
    ::dup2(fileno(capture.get()), STDOUT_FILENO);
    ::dup2(fileno(capture.get()), STDERR_FILENO);
    auto opened = devices->open("LPT1");
    const bool delivered = opened.has_value() && (*opened)->write("X\r\n").has_value() &&
                           (*opened)->close().has_value();
    ::dup2(savedOutput, STDOUT_FILENO);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedOutput);
    ::close(savedError);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(::lseek(fileno(capture.get()), 0, SEEK_END), 0);
    // What it said is kept for the program to show, in the order it said it.
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ((*opened)->spoolerMessage(), "request id is LPT1-7 (0 file(s))\nlp: trouble\n");
}

// The spooler's reason for refusing a job is kept, and a spooler that says far more than
// that neither blocks the job nor grows the message beyond its bound.
TEST_F(FakeSpoolerTest, KeepsWhatTheSpoolerSaysUpToItsBound) {
    struct Case {
        const char* name;
        const char* body;
        bool succeeds;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a refusal",
         "cat >/dev/null; echo 'lp: Error - no default destination available.' >&2; exit 1", false,
         "lp: Error - no default destination available.\n"},
        {"silence", "cat >/dev/null", true, ""},
        {"200 KiB of chatter", "head -c 204800 /dev/zero | tr '\\0' 'x' >&2; cat >/dev/null", true,
         std::string(longestSpoolerMessage, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSpooler(c.body);
        auto opened = impatient->open("LPT1");
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE((*opened)->write("PAGE ONE\r\n").has_value());
        EXPECT_EQ((*opened)->close().has_value(), c.succeeds);
        EXPECT_EQ((*opened)->spoolerMessage(), c.message);
    }
}

TEST_F(FakeSpoolerTest, DestroyingAnOpenJobEndsItAndLeavesNoZombie) {
    writeSpooler("cat > \"$dir/received\"");
    {
        auto opened = devices->open("LPT1");
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE((*opened)->write("PAGE ONE\r\n").has_value());
    }
    EXPECT_EQ(readFile(received()), "PAGE ONE\r\n");
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(FakeSpoolerTest, ASecondJobDoesNotHoldTheFirstOpen) {
    // Were our end of the first pipe inherited by the second lp, the first would not see
    // the end of its job until its time-out ends it with a failure.
    writeSpooler("exec timeout 5 cat > \"$dir/received-$$\"");
    auto first = devices->open("LPT1");
    auto second = devices->open("LPT1");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE((*first)->write("FIRST\r\n").has_value());
    EXPECT_TRUE((*first)->close().has_value());
    EXPECT_TRUE((*second)->write("SECOND\r\n").has_value());
    EXPECT_TRUE((*second)->close().has_value());
}

void ignoreTimerSignal(int) {}

TEST_F(FakeSpoolerTest, SignalsDuringTheJobLoseNoBytes) {
    writeSpooler("sleep 0.3; cat > \"$dir/received\"; sleep 0.2");
    // A timer signal every millisecond, without SA_RESTART, interrupts the writes (short
    // writes and EINTR) and the wait for the spooler.
    struct sigaction action {};
    action.sa_handler = ignoreTimerSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
    const itimerval everyMillisecond{{0, 1000}, {0, 1000}};
    ::setitimer(ITIMER_REAL, &everyMillisecond, nullptr);

    auto opened = devices->open("LPT1");
    const std::string job = largeJob();
    const bool written = opened.has_value() && (*opened)->write(job).has_value();
    const bool closed = opened.has_value() && (*opened)->close().has_value();

    const itimerval stopped{};
    ::setitimer(ITIMER_REAL, &stopped, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(written);
    EXPECT_TRUE(closed);
    EXPECT_EQ(readFile(received()), job);
}

TEST_F(FakeSpoolerTest, AStuckSpoolerIsKilledAndTheJobFails) {
    struct Case {
        const char* name;
        const char* body;
        std::size_t jobBytes;
        bool writeDelivered;  // else the write waits out its limit
    };
    const std::vector<Case> cases = {
        {"never reads, never exits; a small job", "exec sleep 30", 10, true},
        {"takes the job whole, then never exits", "cat > \"$dir/received\"; exec sleep 30", 10,
         true},
        {"deaf to the signals that can be caught", "trap '' HUP INT TERM PIPE; exec sleep 30", 10,
         true},
        {"never reads; a job of 200 KB", "exec sleep 30", 200'000, false},
        {"reads 100 KB of a 200 KB job, then stops", "head -c 100000 >/dev/null; exec sleep 30",
         200'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSpooler(c.body);
        auto opened = impatient->open("LPT1");
        ASSERT_TRUE(opened.has_value());
        const std::string job = largeJob().substr(0, c.jobBytes);

        Clock::time_point start = Clock::now();
        const auto written = (*opened)->write(job);
        const auto writing = since(start);
        if (c.writeDelivered) {
            EXPECT_TRUE(written.has_value());
            EXPECT_LT(writing, shortLimits.writeWait);
        } else {
            ASSERT_FALSE(written.has_value());
            EXPECT_EQ(written.error(), ErrorNumber::deviceFault);
            EXPECT_GE(writing, shortLimits.writeWait);
            EXPECT_LT(writing, shortLimits.writeWait + slack);
            // The job is over: the next write does not wait again.
            start = Clock::now();
            EXPECT_EQ((*opened)->write("PAGE TWO\r\n"), std::unexpected(ErrorNumber::deviceFault));
            EXPECT_LT(since(start), shortLimits.writeWait);
        }

        start = Clock::now();
        const auto closed = (*opened)->close();
        const auto closing = since(start);
        ASSERT_FALSE(closed.has_value());
        EXPECT_EQ(closed.error(), ErrorNumber::deviceFault);
        if (c.writeDelivered) {
            EXPECT_GE(closing, shortLimits.exitWait);
            EXPECT_LT(closing, shortLimits.exitWait + slack);
        } else {
            EXPECT_LT(closing, shortLimits.exitWait);  // killed already, nothing to wait for
        }
        EXPECT_TRUE(noChildLeft());
        EXPECT_TRUE((*opened)->close().has_value());  // the failure is reported once
    }
}

TEST_F(FakeSpoolerTest, DestroyingAStuckJobKillsItWithinTheLimit) {
    writeSpooler("exec sleep 30");
    auto opened = impatient->open("LPT1");
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE((*opened)->write("PAGE ONE\r\n").has_value());
    const Clock::time_point start = Clock::now();
    opened->reset();
    EXPECT_LT(since(start), shortLimits.exitWait + slack);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(FakeSpoolerTest, ASlowSpoolerWithinTheLimitsGetsTheWholeJob) {
    struct Case {
        const char* name;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"slow to start reading", "sleep 0.5; cat > \"$dir/received\""},
        {"slow to exit", "cat > \"$dir/received\"; sleep 0.5"},
        {"reads in bursts",
         "for i in 1 2 3; do head -c 150000; sleep 0.2; done > \"$dir/received\"; "
         "cat >> \"$dir/received\""},
    };
    auto patient = makeSystemDevices(SpoolerLimits{2s, 2s});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSpooler(c.body);
        auto opened = patient->open("LPT1");
        ASSERT_TRUE(opened.has_value());
        const std::string job = largeJob();
        EXPECT_TRUE((*opened)->write(job).has_value());
        EXPECT_TRUE((*opened)->close().has_value());
        EXPECT_EQ(readFile(received()), job);
    }
}

TEST_F(FakeSpoolerTest, AllTheWritesOfAJobShareOneWaitingTime) {
    // Each write alone waits 1.3 s, under the limit of 2 s; the two together exceed it. A
    // limit per write would let a spooler that reads by fits hold the program for as many
    // limits as the job has lines.
    writeSpooler("sleep 1.3; head -c 150000 >/dev/null; sleep 1.3; exec cat >/dev/null");
    auto limited = makeSystemDevices(SpoolerLimits{2s, 2s});
    auto opened = limited->open("LPT1");
    ASSERT_TRUE(opened.has_value());
    const std::string piece = largeJob().substr(0, 150'000);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE((*opened)->write(piece).has_value());
    EXPECT_EQ((*opened)->write(piece), std::unexpected(ErrorNumber::deviceFault));
    EXPECT_LT(since(start), 2s + slack);
    EXPECT_EQ((*opened)->close(), std::unexpected(ErrorNumber::deviceFault));
    EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace estuvane
