#include "terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include <curses.h>
#include <unistd.h>

#include "line_editor.h"

namespace estuvane {
namespace {

constexpr short reportColours = 1;  // colour pair: light grey on blue
constexpr int escapeKey = 27;
constexpr int endOfTransmission = 4;  // Ctrl-D

// Set while ncurses holds the terminal, so that a signal restores it only once.
volatile std::sig_atomic_t terminalHeld = 0;

// The signals that end the program from outside: the terminal goes back to the state
// the shell expects, then the signal does what it would have done without us.
constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Those first, and the ones ncurses takes over for itself; all come back as we found them.
constexpr std::array<int, 6> signalsTouched{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH};
using SavedActions = std::array<struct sigaction, signalsTouched.size()>;

extern "C" void restoreTerminalAndEnd(int signalNumber) {
    if (terminalHeld != 0) {
        terminalHeld = 0;
        endwin();
    }
    // SA_RESETHAND has put back the default action; the signal is blocked while this
    // handler runs, so it takes effect as soon as the handler returns.
    std::raise(signalNumber);
}

struct KeyBinding {
    int key;
    EditKey edit;
};

// The editing keys; the terminal's own codes for them come through keypad().
constexpr std::array<KeyBinding, 9> keyBindings{{
    {KEY_BACKSPACE, EditKey::backspace},
    {127, EditKey::backspace},  // DEL, what most terminals send for Backspace
    {8, EditKey::backspace},    // Ctrl-H
    {KEY_DC, EditKey::deleteForward},
    {KEY_LEFT, EditKey::left},
    {KEY_RIGHT, EditKey::right},
    {KEY_HOME, EditKey::home},
    {KEY_END, EditKey::end},
    {KEY_LL, EditKey::end},  // "home down", sent by some terminals for End
}};

std::optional<EditKey> editKeyFor(int key) {
    for (const KeyBinding& binding : keyBindings) {
        if (binding.key == key) return binding.edit;
    }
    return std::nullopt;
}

bool isEnter(int key) {
    return key == '\n' || key == '\r' || key == KEY_ENTER;
}

class TerminalConsole final : public Console {
  public:
    TerminalConsole(SCREEN* terminal, const SavedActions& originalActions)
        : terminal_(terminal), originalActions_(originalActions) {
        hasColours_ = has_colors() && start_color() == OK &&
                      init_pair(reportColours, COLOR_WHITE, COLOR_BLUE) == OK;
        cbreak();  // Ctrl-C still raises SIGINT
        noecho();
        keypad(stdscr, TRUE);
        intrflush(stdscr, FALSE);
        typeahead(-1);  // a key typed early must not cut a screen update short
        set_escdelay(100);
        curs_set(1);
    }

    ~TerminalConsole() override {
        terminalHeld = 0;
        endwin();
        delscreen(terminal_);
        for (std::size_t i = 0; i < signalsTouched.size(); ++i) {
            sigaction(signalsTouched[i], &originalActions_[i], nullptr);
        }
    }

    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    std::expected<std::string, LineFailure> readLine(ScreenModel& screen) override {
        LineEditor editor(screen);
        // One pass per key typed; Enter or the end of input leaves.
        while (true) {
            const ScreenModel view = editor.view();
            draw(view);
            const int key = nextKey(view);
            if (key == ERR || (key == endOfTransmission && editor.line().empty())) {
                screen.newLine();
                draw(screen);
                return std::unexpected(LineFailure::endOfInput);
            }
            if (isEnter(key)) {
                screen.writeLine(editor.line());
                draw(screen);
                return editor.line();
            }
            const auto edit = editKeyFor(key);
            const bool taken =
                edit ? editor.apply(*edit)
                     : (key >= 0x20 && key < 0x7f && editor.insert(static_cast<char>(key)));
            if (!taken) beep();
        }
    }

    void waitForKey(ScreenModel& screen) override {
        draw(screen);
        nextKey(screen);
    }

    void show(const ScreenModel& screen) override { draw(screen); }

  private:
    // The model's 25 x 80 cells at the top left, as far as the terminal holds them, and
    // the terminal's cursor on the model's.
    void draw(const ScreenModel& screen) {
        erase();
        const int rowsShown = std::min(LINES, screenRows);
        const int columnsShown = std::min(COLS, screenColumns);
        attrset(hasColours_ ? COLOR_PAIR(reportColours) | A_NORMAL : A_NORMAL);
        for (int row = 0; row < rowsShown; ++row) {
            mvaddnstr(row, 0, screen.row(row + 1).data(), columnsShown);
        }
        attrset(A_NORMAL);
        if (LINES < screenRows || COLS < screenColumns) {
            const std::string notice = "THE REPORT NEEDS 80 x 25 - THIS TERMINAL IS " +
                                       std::to_string(COLS) + " x " + std::to_string(LINES);
            attrset(A_REVERSE);
            mvaddnstr(0, 0, notice.c_str(), COLS);
            attrset(A_NORMAL);
            clrtoeol();  // nothing of row 1 behind the notice, so it reads plainly
        }
        move(std::min(screen.cursorRow(), LINES) - 1, std::min(screen.cursorColumn(), COLS) - 1);
        refresh();
    }

    // The next key, blocking in the kernel until one comes. A resize redraws and goes on
    // waiting; an escape sequence the terminal description does not know counts as one
    // key; ERR means the terminal is gone, and stays so.
    int nextKey(const ScreenModel& shown) {
        if (inputEnded_) return ERR;
        // Repeated once per resize or interrupting signal; each pass sleeps in getch.
        while (true) {
            errno = 0;
            const int key = getch();
            if (key == KEY_RESIZE) {
                draw(shown);
                continue;
            }
            if (key == ERR && errno == EINTR) continue;
            if (key == ERR) inputEnded_ = true;
            if (key == escapeKey) skipRestOfEscapeSequence();
            return key;
        }
    }

    // After a lone ESC: when "[" or "O" and more bytes already wait, they are the rest of
    // one sequence (up to its final byte, 0x40..0x7e), not keys of their own.
    void skipRestOfEscapeSequence() {
        nodelay(stdscr, TRUE);
        const int introducer = getch();
        if (introducer == '[' || introducer == 'O') {
            // A sequence is a few parameter bytes and one final byte; 16 is ample.
            for (int count = 0; count < 16; ++count) {
                const int byte = getch();
                if (byte == ERR || (byte >= 0x40 && byte <= 0x7e)) break;
            }
        } else if (introducer != ERR) {
            ungetch(introducer);
        }
        nodelay(stdscr, FALSE);
    }

    SCREEN* terminal_;
    SavedActions originalActions_;
    bool hasColours_ = false;
    bool inputEnded_ = false;
};

}  // namespace

std::unique_ptr<Console> makeTerminalConsole() {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return nullptr;
    SavedActions originalActions{};
    for (std::size_t i = 0; i < signalsTouched.size(); ++i) {
        sigaction(signalsTouched[i], nullptr, &originalActions[i]);
    }
    SCREEN* terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) return nullptr;
    set_term(terminal);
    auto console = std::make_unique<TerminalConsole>(terminal, originalActions);

    struct sigaction restoring {};
    restoring.sa_handler = restoreTerminalAndEnd;
    restoring.sa_flags = static_cast<int>(SA_RESETHAND);  // the flag is the sign bit
    sigemptyset(&restoring.sa_mask);
    for (int signalNumber : endingSignals) sigaddset(&restoring.sa_mask, signalNumber);
    terminalHeld = 1;
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        // A signal the program was started to ignore (nohup) stays ignored.
        if (originalActions[i].sa_handler == SIG_IGN) continue;
        sigaction(endingSignals[i], &restoring, nullptr);
    }
    return console;
}

}  // namespace estuvane
