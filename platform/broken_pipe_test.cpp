/*
 * Writes to a pipe without a reader under a BrokenPipeGuard, then inspects the thread's signal
 * state. Both tests expect EPIPE from the write. The first starts with SIGPIPE unblocked, the
 * second with one blocked and pending, which must outlive the guard.
 */
#include "platform/broken_pipe.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <pthread.h>
#include <unistd.h>

namespace estuvane {
namespace {

bool isBlocked(int signalNumber) {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, signalNumber) == 1;
}

bool isPending(int signalNumber) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signalNumber) == 1;
}

// Writes one byte into a pipe whose reading end is already closed.
int writeWithoutReader() {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    ::close(ends[0]);
    const ssize_t written = ::write(ends[1], "x", 1);
    // errno is saved before the close below, which may change it.
    const int failure = written < 0 ? errno : 0;
    ::close(ends[1]);
    return failure;
}

TEST(BrokenPipeGuard, TurnsTheSignalIntoEpipeAndRestoresTheMask) {
    ASSERT_FALSE(isBlocked(SIGPIPE));
    {
        const BrokenPipeGuard guard;
        EXPECT_EQ(writeWithoutReader(), EPIPE);
    }
    EXPECT_FALSE(isBlocked(SIGPIPE));
    EXPECT_FALSE(isPending(SIGPIPE));
}

TEST(BrokenPipeGuard, LeavesAnEarlierPendingSignalToItsOwner) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t before;
    // Blocked before the raise, since SIGPIPE's default action would end the test program.
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    ::raise(SIGPIPE);
    {
        const BrokenPipeGuard guard;
        EXPECT_EQ(writeWithoutReader(), EPIPE);
    }
    EXPECT_TRUE(isBlocked(SIGPIPE));
    EXPECT_TRUE(isPending(SIGPIPE));
    int taken = 0;
    // Takes the pending SIGPIPE before the old mask returns, as unblocking would deliver it.
    sigwait(&pipeOnly, &taken);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
}  // namespace estuvane
