#include "app/dialogue.h"

#include <algorithm>
#include <utility>

namespace estuvane {

namespace {

constexpr char blank = ' ';
constexpr char tab = '\t';
constexpr char quote = '"';
constexpr char comma = ',';

constexpr std::string_view redoMessage = "Redo from start";
constexpr std::string_view pauseMessage = "PRESS ANY KEY TO CONTINUE";
constexpr int pauseRow = 25;
constexpr int pauseColumn = 20;

bool isBlankOrTab(char c) {
    return c == blank || c == tab;
}

void eraseLeftMessage(Dialogue& dialogue) {
    ScreenModel& screen = dialogue.screen;
    const LeftMessage left = std::exchange(dialogue.leftMessage, LeftMessage{});
    if (left.row == 0 || left.row < screen.cursorRow()) return;
    if (screen.rowTrimmed(left.row) != left.text) return;
    const int row = screen.cursorRow();
    const int column = screen.cursorColumn();
    screen.moveCursor(left.row, 1);
    screen.write(std::string(screenColumns, blank));
    screen.moveCursor(row, column);
}

}  // namespace

std::expected<std::string, AnswerRefusal> parseAnswer(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && isBlankOrTab(line[start])) ++start;
    const std::string_view rest = line.substr(start);

    if (!rest.empty() && rest.front() == quote) {
        const std::string_view inside = rest.substr(1);
        const std::size_t closing = inside.find(quote);
        if (closing == std::string_view::npos) return std::string(inside);
        for (char c : inside.substr(closing + 1)) {
            if (!isBlankOrTab(c)) return std::unexpected(AnswerRefusal::textAfterClosingQuote);
        }
        return std::string(inside.substr(0, closing));
    }

    if (rest.find(comma) != std::string_view::npos) {
        return std::unexpected(AnswerRefusal::commaOutsideQuotes);
    }
    const std::size_t last = rest.find_last_not_of(blank);
    return std::string(last == std::string_view::npos ? std::string_view{}
                                                      : rest.substr(0, last + 1));
}

std::string askAnswer(Dialogue& dialogue, std::string_view prompt) {
    // Every pass takes one line from the console or ends on the end of input, so the
    // loop runs at most once per line the user (or a script) supplies.
    for (;;) {
        ScreenModel& screen = dialogue.screen;
        const int promptColumn = screen.wrapPending() ? 1 : screen.cursorColumn();
        screen.write(prompt);
        auto line = dialogue.console.readLine(screen);
        eraseLeftMessage(dialogue);
        // The prompt and the echoed line fill the rows from the prompt's column on; a
        // row of exactly 80 characters and its line end take one row.
        const std::size_t cells =
            static_cast<std::size_t>(promptColumn - 1) + prompt.size() + (line ? line->size() : 0);
        const std::size_t columns = screenColumns;
        dialogue.answerRows =
            static_cast<int>(std::max<std::size_t>(1, (cells + columns - 1) / columns));
        if (!line && line.error() == LineFailure::endOfInput) return {};
        if (line) {
            auto answer = parseAnswer(*line);
            if (answer) return std::move(*answer);
        }
        // A refused line, or one too long to be taken whole: nothing of it is used.
        dialogue.screen.newLine();
        dialogue.screen.write(redoMessage);
        dialogue.screen.newLine();
    }
}

void pauseForKey(Dialogue& dialogue) {
    dialogue.screen.moveCursor(pauseRow, pauseColumn);
    dialogue.screen.write(pauseMessage);
    dialogue.console.waitForKey(dialogue.screen);
}

}  // namespace estuvane
