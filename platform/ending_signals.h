// What a signal that ends the program (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ) does
// first: the print job in progress is cancelled, the temporary output file is removed and
// the terminal is given back as it was found.
#pragma once

#include <string_view>

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

namespace estuvane {

// Installs the handler on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGXFSZ, with or without a
// terminal; a signal the program was started to ignore (nohup) stays ignored. The
// handler uses async-signal-safe calls only: it kills and reaps the spooler of the job in
// progress (a spooler that saw the end of its input would print half a report), removes
// the temporary output file, restores
// the terminal when one is held, and then re-raises the signal with its default action.
// Calling it again does nothing.
void installEndingSignalHandlers();

// The print job whose spooler is this process, until spoolerEnded(); one at a time.
void spoolerStarted(pid_t spooler);
void spoolerEnded();

// While one of these lives, the ending signals of this thread wait (blocked), to be
// taken when it goes.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    ~EndingSignalsHeld();

  private:
    sigset_t previous_{};
};

// The temporary file of an output being written, which the handler removes, until
// temporaryFileGone(); one at a time. A path longer than 4095 bytes is not kept.
void temporaryFileCreated(const char* path);
void temporaryFileGone();

// The terminal the handler restores: its modes as the shell left them and the bytes that
// undo what the screen library sent (at most 255 are kept). Held until terminalReleased().
void terminalHeld(int terminalDescriptor, const termios& shellModes, std::string_view resetBytes);
void terminalReleased();

}  // namespace estuvane
