#include "ending_signals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace estuvane {
namespace {

constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Everything the handler reads is set up before the pointer or flag that publishes it,
// and lives in static storage: the handler allocates nothing and calls no library that
// keeps state of its own.
std::atomic<pid_t> runningSpooler{0};
std::atomic<bool> terminalIsHeld{false};
int heldTerminal = -1;
termios heldShellModes{};
std::array<char, 256> heldResetBytes{};
std::size_t heldResetLength = 0;
bool installed = false;

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

// Writes all of bytes, retrying after an interruption; gives up on any other failure (a
// terminal that has gone cannot be restored). At most one pass per byte.
void writeAll(int descriptor, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

extern "C" void endTheProgram(int signalNumber) {
    const int savedErrno = errno;
    if (const pid_t spooler = runningSpooler.exchange(0); spooler > 0) {
        ::kill(spooler, SIGKILL);
        // SIGKILL cannot be caught, so the wait ends once the system has ended it; it is
        // repeated only when interrupted.
        while (::waitpid(spooler, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (terminalIsHeld.exchange(false)) {
        writeAll(heldTerminal, heldResetBytes.data(), heldResetLength);
        ::tcsetattr(heldTerminal, TCSANOW, &heldShellModes);
    }
    errno = savedErrno;
    // SA_RESETHAND has put back the default action; the signal is blocked while this
    // handler runs, so it takes effect as soon as the handler returns.
    ::raise(signalNumber);
}

}  // namespace

void installEndingSignalHandlers() {
    if (installed) return;
    installed = true;
    struct sigaction ending {};
    ending.sa_handler = endTheProgram;
    ending.sa_flags = static_cast<int>(SA_RESETHAND);  // the flag is the sign bit
    sigemptyset(&ending.sa_mask);
    for (int signalNumber : endingSignals) sigaddset(&ending.sa_mask, signalNumber);
    for (int signalNumber : endingSignals) {
        struct sigaction original {};
        sigaction(signalNumber, nullptr, &original);
        if (original.sa_handler == SIG_IGN) continue;
        sigaction(signalNumber, &ending, nullptr);
    }
}

void spoolerStarted(pid_t spooler) {
    runningSpooler.store(spooler);
}

void spoolerEnded() {
    runningSpooler.store(0);
}

void terminalHeld(int terminalDescriptor, const termios& shellModes, std::string_view resetBytes) {
    terminalIsHeld.store(false);
    heldTerminal = terminalDescriptor;
    heldShellModes = shellModes;
    heldResetLength = std::min(resetBytes.size(), heldResetBytes.size() - 1);
    std::memcpy(heldResetBytes.data(), resetBytes.data(), heldResetLength);
    terminalIsHeld.store(true);
}

void terminalReleased() {
    terminalIsHeld.store(false);
}

}  // namespace estuvane
