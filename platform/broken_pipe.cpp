#include "platform/broken_pipe.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>

namespace estuvane {
namespace {

sigset_t brokenPipeSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool brokenPipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

BrokenPipeGuard::BrokenPipeGuard() {
    const sigset_t set = brokenPipeSet();
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    wasAlreadyPending_ = brokenPipePending();
}

BrokenPipeGuard::~BrokenPipeGuard() {
    const int savedErrno = errno;  // the caller may still read the write's errno
    if (!wasAlreadyPending_ && brokenPipePending()) {
        const sigset_t set = brokenPipeSet();
        const timespec noWait{};
        // One pending SIGPIPE is taken; the loop repeats only when another signal
        // interrupts the take, so it ends after the signals that arrive meanwhile.
        while (sigtimedwait(&set, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    errno = savedErrno;
}

}  // namespace estuvane
