#include "platform/devices.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/broken_pipe.h"
#include "platform/ending_signals.h"

extern char** environ;

namespace estuvane {
namespace {

class NullDevice final : public OutputDevice {
  public:
    std::expected<void, ErrorNumber> write(std::string_view) override { return {}; }
    std::expected<void, ErrorNumber> close() override { return {}; }
};

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One print job: the spooler reads the job's bytes from a pipe until it is closed. Our end
// of the pipe does not block, so that a spooler which stops reading or never exits costs
// the program no more than the limits.
class SpoolerJob final : public OutputDevice {
  public:
    SpoolerJob(pid_t spooler, int pipeInput, int messageOutput, SpoolerLimits limits)
        : spooler_(spooler),
          pipeInput_(pipeInput),
          messageOutput_(messageOutput),
          writeWaitLeft_(limits.writeWait),
          exitWait_(limits.exitWait) {}
    // A job given up unclosed still ends and is waited for, within the same limit;
    // nobody is left to hear of its failure.
    ~SpoolerJob() override {
        endJob({});
        ::close(messageOutput_);
    }
    SpoolerJob(const SpoolerJob&) = delete;
    SpoolerJob& operator=(const SpoolerJob&) = delete;

    std::expected<void, ErrorNumber> write(std::string_view bytes) override {
        if (pipeInput_ < 0) return std::unexpected(ErrorNumber::deviceFault);
        // A spooler that has ended makes the write fail with EPIPE, not end the program.
        const BrokenPipeGuard guard;
        const Clock::time_point deadline = Clock::now() + writeWaitLeft_;
        bool delivered = true;
        // Every pass delivers at least one byte, or waits for room until the deadline at
        // the latest, or was interrupted by a signal, or fails; so the loop ends once the
        // bytes are through, the pipe is broken or the deadline has passed.
        while (delivered && !bytes.empty()) {
            const ssize_t written = ::write(pipeInput_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!awaitRoom(deadline)) {
                    abandonJob();
                    delivered = false;
                }
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else {
                delivered = false;
            }
        }
        writeWaitLeft_ = std::max(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), 0ms);
        if (!delivered) return std::unexpected(ErrorNumber::deviceFault);
        return {};
    }

    std::string spoolerMessage() const override { return message_; }

    std::expected<void, ErrorNumber> close() override { return closeTelling({}); }

    std::expected<void, ErrorNumber> closeTelling(
        const std::function<void()>& whileWaiting) override {
        if (abandoned_) {
            abandoned_ = false;  // the job's failure is reported once
            return std::unexpected(ErrorNumber::deviceFault);
        }
        if (!endJob(whileWaiting)) return std::unexpected(ErrorNumber::deviceFault);
        return {};
    }

  private:
    // Waits until the pipe can take bytes again, or the reader has gone (the next write
    // tells which); false when the deadline passed first.
    bool awaitRoom(Clock::time_point deadline) const {
        pollfd entry{pipeInput_, POLLOUT, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms) return false;
        const auto timeout =
            std::min<std::chrono::milliseconds::rep>(left.count(), std::numeric_limits<int>::max());
        const int ready = ::poll(&entry, 1, static_cast<int>(timeout));
        if (ready < 0) return errno == EINTR;
        return ready > 0;
    }

    // A job that is stuck in the middle is killed before the pipe closes: a spooler that
    // saw the end of its input would print the half of the report it had.
    void abandonJob() {
        spoolerEnded();
        ::kill(spooler_, SIGKILL);
        ::close(pipeInput_);
        pipeInput_ = -1;
        reap(0ms);
        abandoned_ = true;
    }

    // Closes the pipe and waits for the spooler; true when it succeeded or had already
    // been waited for. whileWaiting, when given, is called once if the wait passes
    // slowCloseNotice.
    bool endJob(const std::function<void()>& whileWaiting) {
        if (spooler_ < 0) return true;
        // From here on the job is whole: a signal that ends the program now leaves the
        // spooler to print it.
        spoolerEnded();
        ::close(pipeInput_);  // the spooler sees the end of the job
        pipeInput_ = -1;
        return reap(exitWait_, whileWaiting);
    }

    // Waits at most `patience` for the spooler to exit, then kills it; in either case it
    // is reaped, so no zombie stays behind. True when it exited with status 0.
    bool reap(std::chrono::milliseconds patience, const std::function<void()>& whileWaiting = {}) {
        const pid_t spooler = std::exchange(spooler_, -1);
        const Clock::time_point start = Clock::now();
        const Clock::time_point deadline = start + patience;
        bool told = !whileWaiting;
        int status = 0;
        // Every pass but the last sleeps until the deadline or for at least 1 ms, so there
        // are at most patience / 1 ms + 2 passes. The sleeps grow to 20 ms: a spooler
        // that ends at once is seen at once, a slow one costs few wake-ups.
        for (auto pause = 1ms;; pause = std::min(2 * pause, 20ms)) {
            collectMessage();
            const pid_t waited = ::waitpid(spooler, &status, WNOHANG);
            if (waited == spooler) {
                collectMessage();  // all it wrote is in the pipe now
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            if (waited < 0 && errno != EINTR) return false;  // not ours to wait for any more
            const Clock::time_point now = Clock::now();
            if (now >= deadline) break;
            if (!told && now - start >= slowCloseNotice) {
                told = true;
                whileWaiting();
            }
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        }
        ::kill(spooler, SIGKILL);
        // Repeated only when a signal interrupts the wait; SIGKILL cannot be caught or
        // ignored, so the wait lasts only until the system has ended the spooler.
        while (::waitpid(spooler, &status, 0) < 0 && errno == EINTR) {
        }
        collectMessage();
        return false;
    }

    // Takes what the spooler has written on its output so far, without waiting: the
    // first longestSpoolerMessage bytes are kept, the rest is read and dropped so that a
    // talkative spooler never fills the pipe. Each pass empties at most one buffer, and a
    // pipe holds at most 64 KiB, so the loop ends.
    void collectMessage() {
        std::array<char, 4096> bytes{};
        for (int pass = 0; pass < 64; ++pass) {
            const ssize_t count = ::read(messageOutput_, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            const std::size_t room =
                longestSpoolerMessage - std::min(message_.size(), longestSpoolerMessage);
            message_.append(bytes.data(), std::min(room, static_cast<std::size_t>(count)));
        }
    }

    pid_t spooler_;
    int pipeInput_;
    int messageOutput_;    // our end of the pipe from the spooler's output and error
    std::string message_;  // what the spooler said, at most longestSpoolerMessage bytes
    std::chrono::milliseconds writeWaitLeft_;  // shared by all the job's writes
    std::chrono::milliseconds exitWait_;
    bool abandoned_ = false;  // killed by a write that waited too long, not yet reported
};

std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> openNull(const SpoolerLimits&) {
    return std::make_unique<NullDevice>();
}

// Starts "lp" from PATH, without a shell: its standard input is a pipe from us, its
// standard output and error go to another pipe to us, so that nothing of it reaches the
// screen directly and what it says about a failed job can be shown.
std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> startSpooler(
    const SpoolerLimits& limits) {
    int ends[2];
    // Close-on-exec on both ends: no other program started later keeps this job open.
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(ErrorNumber::deviceUnavailable);
    const int pipeOutput = ends[0];
    const int pipeInput = ends[1];
    // Only our end is made non-blocking: the spooler reads its end as any file.
    const int flags = ::fcntl(pipeInput, F_GETFL);
    if (flags < 0 || ::fcntl(pipeInput, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(pipeOutput);
        ::close(pipeInput);
        return std::unexpected(ErrorNumber::deviceUnavailable);
    }

    int messageEnds[2];
    if (::pipe2(messageEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(pipeOutput);
        ::close(pipeInput);
        return std::unexpected(ErrorNumber::deviceUnavailable);
    }
    const int messageOutput = messageEnds[0];
    const int messageInput = messageEnds[1];
    // The spooler's end blocks as any file would.
    const int messageFlags = ::fcntl(messageInput, F_GETFL);
    if (messageFlags >= 0) ::fcntl(messageInput, F_SETFL, messageFlags & ~O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeOutput, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messageInput, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messageInput, STDERR_FILENO);

    // The spooler starts with SIGPIPE at its default action even when this program
    // ignores it, and with no signal blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    sigaddset(&defaulted, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaulted);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    posix_spawnattr_setsigmask(&attributes, &unblocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Without -s: lp then says the job's request id, which the program shows.
    std::array<char, 3> program{'l', 'p', '\0'};
    std::array<char*, 2> arguments{program.data(), nullptr};
    pid_t spooler = -1;
    const int failure =
        posix_spawnp(&spooler, "lp", &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeOutput);
    ::close(messageInput);
    if (failure != 0) {
        ::close(pipeInput);
        ::close(messageOutput);
        return std::unexpected(ErrorNumber::deviceUnavailable);
    }
    spoolerStarted(spooler);  // a signal that ends the program cancels this job
    return std::make_unique<SpoolerJob>(spooler, pipeInput, messageOutput, limits);
}

struct DeviceEntry {
    std::string_view name;
    std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> (*open)(const SpoolerLimits&);
};

// The device names the program opens, exactly as written.
constexpr std::array<DeviceEntry, 2> deviceEntries{{
    {"NUL", openNull},
    {"LPT1", startSpooler},
}};

class SystemDevices final : public DeviceTable {
  public:
    explicit SystemDevices(SpoolerLimits limits) : limits_(limits) {}
    std::expected<std::unique_ptr<OutputDevice>, ErrorNumber> open(
        std::string_view deviceName) override {
        for (const DeviceEntry& entry : deviceEntries) {
            if (entry.name == deviceName) return entry.open(limits_);
        }
        return std::unexpected(ErrorNumber::deviceUnavailable);
    }

  private:
    SpoolerLimits limits_;
};

}  // namespace

std::unique_ptr<DeviceTable> makeSystemDevices() {
    return makeSystemDevices(SpoolerLimits{});
}

std::unique_ptr<DeviceTable> makeSystemDevices(SpoolerLimits limits) {
    return std::make_unique<SystemDevices>(limits);
}

}  // namespace estuvane
