#include "platform/terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ending_signals.h"
#include "platform/line_editor.h"

namespace estuvane {
namespace {

constexpr short reportColours = 1;  // colour pair: light grey on blue
constexpr int escapeKey = 27;
// The fewest rows that show a whole report page and its pause: the 22 rows of page one,
// the empty row below it and the pause row.
constexpr int smallestRows = 24;
constexpr int endOfTransmission = 4;  // Ctrl-D
// The first byte of a character that UTF-8 writes in two to four bytes.
constexpr int utf8LeadFirst = 0xc2;
constexpr int utf8LeadLast = 0xf4;

// The signals ncurses takes over for itself, and those that end the program (their
// handler is set before ncurses starts, so that it keeps its hands off them): all come
// back as we found them when the console ends.
constexpr std::array<int, 6> signalsTouched{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH};
using SavedActions = std::array<struct sigaction, signalsTouched.size()>;

// The capabilities that undo what the screen library set up, in the order the terminal
// needs them: normal attributes and colours, the normal cursor, the keypad back in its
// local mode, and the alternate screen left.
constexpr std::array<const char*, 5> resetCapabilities{"sgr0", "op", "cnorm", "rmkx", "rmcup"};

// The bytes a signal handler writes to give the terminal back: the cursor to the start of
// the last row (where endwin() leaves it, so that the shell's prompt follows the screen
// on a terminal without an alternate screen), then the capabilities above. Computed
// while the terminal is set up, since the handler may not ask the terminal library.
std::string terminalResetBytes() {
    // tigetstr gives nullptr for a capability the terminal lacks and -1 for a name that
    // is not a string capability.
    auto isString = [](const char* capability) {
        return capability != nullptr && reinterpret_cast<std::intptr_t>(capability) != -1;
    };
    std::string bytes;
    if (const char* move = tigetstr("cup"); isString(move)) {
        const char* moved = tiparm(move, std::max(LINES - 1, 0), 0);
        if (isString(moved)) bytes += moved;
    }
    for (const char* name : resetCapabilities) {
        if (const char* capability = tigetstr(name); isString(capability)) bytes += capability;
    }
    return bytes;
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
    TerminalConsole(SCREEN* terminal, const SavedActions& originalActions,
                    const termios& shellModes)
        : terminal_(terminal), originalActions_(originalActions), shellModes_(shellModes) {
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
        terminalReleased();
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
    /*
     * The model's cells at the top left of the terminal. A terminal of 25 rows or more
     * shows all of them. On a shorter one the pause row, once written, takes the
     * terminal's last row and the rows above show as much of rows 1 to 24 as fits,
     * from row 1 when the written rows and the cursor fit, else ending with the last of
     * them; so at 80 x 24 every line of a report page and its pause are on the screen.
     * A terminal under 80 x 24 also gets a notice on its first row.
     */
    void draw(const ScreenModel& screen) {
        erase();
        const int columnsShown = std::min(COLS, screenColumns);
        const bool tooSmall = LINES < smallestRows || COLS < screenColumns;
        const bool pauseWritten = !screen.rowTrimmed(screenRows).empty();
        const bool pauseApart = LINES < screenRows && pauseWritten;
        const int noticeRows = tooSmall ? 1 : 0;
        const int pauseRows = pauseApart ? 1 : 0;
        const int rowsForPage = std::max(LINES - noticeRows - pauseRows, 0);
        const int modelRows = pauseApart ? scrollingRows : screenRows;

        int lastUsed = screen.cursorRow() <= modelRows ? screen.cursorRow() : 1;
        for (int row = modelRows; row > lastUsed; --row) {
            if (!screen.rowTrimmed(row).empty()) {
                lastUsed = row;
                break;
            }
        }
        const int firstShown = std::max(1, lastUsed - rowsForPage + 1);
        const int rowsShown = std::min(rowsForPage, modelRows - firstShown + 1);

        attrset(hasColours_ ? COLOR_PAIR(reportColours) | A_NORMAL : A_NORMAL);
        for (int row = 0; row < rowsShown; ++row) {
            mvaddnstr(noticeRows + row, 0, screen.row(firstShown + row).data(), columnsShown);
        }
        if (pauseApart && LINES > noticeRows) {
            std::string_view pause = screen.row(screenRows);
            // A pause that would be cut on a narrow terminal starts at its left edge.
            if (static_cast<int>(screen.rowTrimmed(screenRows).size()) > COLS) {
                pause.remove_prefix(pause.find_first_not_of(' '));
            }
            mvaddnstr(LINES - 1, 0, pause.data(),
                      std::min(static_cast<int>(pause.size()), columnsShown));
        }
        attrset(A_NORMAL);
        if (tooSmall) {
            const std::string notice = "THE REPORT NEEDS 80 x 24 - THIS TERMINAL IS " +
                                       std::to_string(COLS) + " x " + std::to_string(LINES);
            attrset(A_REVERSE);
            mvaddnstr(0, 0, notice.c_str(), COLS);
            attrset(A_NORMAL);
            clrtoeol();  // nothing of the page behind the notice, so it reads plainly
        }

        int cursorRow = noticeRows + screen.cursorRow() - firstShown;
        if (pauseApart && screen.cursorRow() == screenRows) cursorRow = LINES - 1;
        move(std::clamp(cursorRow, 0, std::max(LINES - 1, 0)),
             std::min(screen.cursorColumn(), COLS) - 1);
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
                // The last row has moved: so has the place a signal leaves the cursor.
                terminalHeld(STDOUT_FILENO, shellModes_, terminalResetBytes());
                draw(shown);
                continue;
            }
            if (key == ERR && errno == EINTR) continue;
            if (key == ERR) inputEnded_ = true;
            if (key == escapeKey) skipRestOfEscapeSequence();
            if (key >= utf8LeadFirst && key <= utf8LeadLast) skipUtf8Continuation(key);
            return key;
        }
    }

    // After a lone ESC, the bytes already waiting belong to the same key: "[" or "O" and
    // the rest of a sequence up to its final byte (0x40..0x7e), or the one byte of an Alt
    // key (ESC and a letter), which is not a key of its own.
    void skipRestOfEscapeSequence() {
        nodelay(stdscr, TRUE);
        const int introducer = getch();
        if (introducer == '[' || introducer == 'O') {
            // A sequence is a few parameter bytes and one final byte; 16 is ample.
            for (int count = 0; count < 16; ++count) {
                const int byte = getch();
                if (byte == ERR || (byte >= 0x40 && byte <= 0x7e)) break;
            }
        } else if (introducer >= utf8LeadFirst && introducer <= utf8LeadLast) {
            skipUtf8Continuation(introducer);
        }
        nodelay(stdscr, FALSE);
    }

    // A character that UTF-8 writes in two to four bytes is one key: its continuation
    // bytes (0x80..0xbf) that already wait are taken with it.
    static void skipUtf8Continuation(int lead) {
        const int continuations = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
        nodelay(stdscr, TRUE);
        for (int count = 0; count < continuations; ++count) {
            const int byte = getch();
            if (byte == ERR) break;
            if (byte < 0x80 || byte > 0xbf) {
                ungetch(byte);
                break;
            }
        }
        nodelay(stdscr, FALSE);
    }

    SCREEN* terminal_;
    SavedActions originalActions_;
    termios shellModes_;
    bool hasColours_ = false;
    bool inputEnded_ = false;
};

}  // namespace

std::unique_ptr<Console> makeTerminalConsole() {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return nullptr;
    termios shellModes{};
    if (::tcgetattr(STDOUT_FILENO, &shellModes) != 0) return nullptr;
    installEndingSignalHandlers();
    SavedActions originalActions{};
    for (std::size_t i = 0; i < signalsTouched.size(); ++i) {
        sigaction(signalsTouched[i], nullptr, &originalActions[i]);
    }
    SCREEN* terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) return nullptr;
    set_term(terminal);
    auto console = std::make_unique<TerminalConsole>(terminal, originalActions, shellModes);
    terminalHeld(STDOUT_FILENO, shellModes, terminalResetBytes());
    return console;
}

}  // namespace estuvane
