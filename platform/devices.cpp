#include "devices.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "broken_pipe.h"

extern char** environ;

namespace estuvane {
namespace {

class NullDevice final : public OutputDevice {
  public:
    std::expected<void, int> write(std::string_view) override { return {}; }
    std::expected<void, int> close() override { return {}; }
};

// One print job: the spooler reads the job's bytes from a pipe until it is closed.
class SpoolerJob final : public OutputDevice {
  public:
    SpoolerJob(pid_t spooler, int pipeInput) : spooler_(spooler), pipeInput_(pipeInput) {}
    // A job given up unclosed still ends and is waited for; nobody is left to hear of
    // its failure.
    ~SpoolerJob() override { endJob(); }
    SpoolerJob(const SpoolerJob&) = delete;
    SpoolerJob& operator=(const SpoolerJob&) = delete;

    std::expected<void, int> write(std::string_view bytes) override {
        if (pipeInput_ < 0) return std::unexpected(errorDeviceFault);
        // A spooler that has ended makes the write fail with EPIPE, not end the program.
        const BrokenPipeGuard guard;
        // Every pass either delivers at least one byte, or was interrupted by a signal,
        // or fails; so the loop ends once the bytes are through or the pipe is broken.
        while (!bytes.empty()) {
            const ssize_t written = ::write(pipeInput_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else {
                return std::unexpected(errorDeviceFault);
            }
        }
        return {};
    }

    std::expected<void, int> close() override {
        if (!endJob()) return std::unexpected(errorDeviceFault);
        return {};
    }

  private:
    // Closes the pipe and waits for the spooler; true when it succeeded or had already
    // been waited for.
    bool endJob() {
        if (spooler_ < 0) return true;
        ::close(pipeInput_);  // the spooler sees the end of the job
        pipeInput_ = -1;
        int status = 0;
        pid_t waited = -1;
        // Repeated only when a signal interrupts the wait; each wait lasts until lp ends.
        do {
            waited = ::waitpid(spooler_, &status, 0);
        } while (waited < 0 && errno == EINTR);
        spooler_ = -1;
        return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    pid_t spooler_;
    int pipeInput_;
};

std::expected<std::unique_ptr<OutputDevice>, int> openNull() {
    return std::make_unique<NullDevice>();
}

// Starts "lp -s" from PATH, without a shell: its standard input is a pipe from us, its
// standard output and error go to /dev/null so that nothing of it reaches the screen.
std::expected<std::unique_ptr<OutputDevice>, int> startSpooler() {
    int ends[2];
    // Close-on-exec on both ends: no other program started later keeps this job open.
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(errorDeviceUnavailable);
    const int pipeOutput = ends[0];
    const int pipeInput = ends[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeOutput, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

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

    std::array<char, 3> program{'l', 'p', '\0'};
    std::array<char, 3> silent{'-', 's', '\0'};
    std::array<char*, 3> arguments{program.data(), silent.data(), nullptr};
    pid_t spooler = -1;
    const int failure =
        posix_spawnp(&spooler, "lp", &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeOutput);
    if (failure != 0) {
        ::close(pipeInput);
        return std::unexpected(errorDeviceUnavailable);
    }
    return std::make_unique<SpoolerJob>(spooler, pipeInput);
}

struct DeviceEntry {
    std::string_view name;
    std::expected<std::unique_ptr<OutputDevice>, int> (*open)();
};

// The device names the program opens, exactly as written.
constexpr std::array<DeviceEntry, 2> deviceEntries{{
    {"NUL", openNull},
    {"LPT1", startSpooler},
}};

class SystemDevices final : public DeviceTable {
  public:
    std::expected<std::unique_ptr<OutputDevice>, int> open(std::string_view deviceName) override {
        for (const DeviceEntry& entry : deviceEntries) {
            if (entry.name == deviceName) return entry.open();
        }
        return std::unexpected(errorDeviceUnavailable);
    }
};

}  // namespace

std::unique_ptr<DeviceTable> makeSystemDevices() {
    return std::make_unique<SystemDevices>();
}

}  // namespace estuvane
