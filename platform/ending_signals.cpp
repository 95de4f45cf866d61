#include "platform/ending_signals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace estuvane {
namespace {

constexpr std::array<int, 5> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// Everything the handler reads is set up before the index or pid that publishes it,
// and lives in static storage: the handler allocates nothing and calls no library that
// keeps state of its own.
std::atomic<pid_t> runningSpooler{0};

// The terminal to give back, in two copies: a new one is filled while the handler may
// still read the one published, then published in its place, so a signal at any moment
// finds a whole copy (or none, once the terminal is released).
struct HeldTerminal {
    int descriptor = -1;
    termios shellModes{};
    std::array<char, 256> resetBytes{};
    std::size_t resetLength = 0;
};
std::array<HeldTerminal, 2> heldTerminals{};

// The temporary output file's path, NUL-terminated, published by the flag.
std::array<char, 4096> temporaryPath{};
std::atomic<bool> temporaryPathHeld{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "the handler may only touch lock-free atomics");
constexpr int noTerminal = -1;
std::atomic<int> publishedTerminal{noTerminal};  // index into heldTerminals
bool installed = false;

static_assert(std::atomic<pid_t>::is_always_lock_free,
              "the handler may only touch lock-free atomics");
static_assert(std::atomic<int>::is_always_lock_free,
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
    if (temporaryPathHeld.exchange(false)) ::unlink(temporaryPath.data());
    if (const int index = publishedTerminal.exchange(noTerminal); index != noTerminal) {
        const HeldTerminal& held = heldTerminals[static_cast<std::size_t>(index)];
        writeAll(held.descriptor, held.resetBytes.data(), held.resetLength);
        ::tcsetattr(held.descriptor, TCSANOW, &held.shellModes);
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

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signalNumber : endingSignals) sigaddset(&ending, signalNumber);
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void temporaryFileCreated(const char* path) {
    temporaryPathHeld.store(false);
    const std::size_t length = std::strlen(path);
    if (length >= temporaryPath.size()) return;
    std::memcpy(temporaryPath.data(), path, length + 1);
    temporaryPathHeld.store(true);
}

void temporaryFileGone() {
    temporaryPathHeld.store(false);
}

void terminalHeld(int terminalDescriptor, const termios& shellModes, std::string_view resetBytes) {
    const int published = publishedTerminal.load();
    const int index = published == 0 ? 1 : 0;
    HeldTerminal& held = heldTerminals[static_cast<std::size_t>(index)];
    held.descriptor = terminalDescriptor;
    held.shellModes = shellModes;
    held.resetLength = std::min(resetBytes.size(), held.resetBytes.size() - 1);
    std::memcpy(held.resetBytes.data(), resetBytes.data(), held.resetLength);
    publishedTerminal.store(index);
}

void terminalReleased() {
    publishedTerminal.store(noTerminal);
}

}  // namespace estuvane
