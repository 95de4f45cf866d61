// A write into a pipe whose reader has gone fails with EPIPE instead of ending the program.
#pragma once

#include <signal.h>

namespace estuvane {

// While one exists, SIGPIPE raised by this thread's writes is held back; on destruction
// a SIGPIPE that arose meanwhile is discarded and the old signal mask comes back.
class BrokenPipeGuard {
  public:
    BrokenPipeGuard();
    ~BrokenPipeGuard();
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

  private:
    sigset_t previousMask_{};
    bool wasAlreadyPending_ = false;  // someone else's SIGPIPE: leave it to them
};

}  // namespace estuvane
