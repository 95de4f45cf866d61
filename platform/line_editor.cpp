#include "platform/line_editor.h"

#include <algorithm>

#include "base/printable_text.h"
#include "platform/console.h"

namespace estuvane {
LineEditor::LineEditor(const ScreenModel& screen)
    : base_(screen),
      startCell_((screen.cursorRow() - 1) * screenColumns + (screen.cursorColumn() - 1) +
                 (screen.wrapPending() ? 1 : 0)),
      startsInScrollingRows_(screen.cursorRow() <= scrollingRows),
      capacity_(longestAnswer) {
    if (!startsInScrollingRows_) {
        const int roomOnPauseRow =
            screenColumns - (screen.cursorColumn() - 1) - (screen.wrapPending() ? 1 : 0);
        capacity_ = std::min(capacity_, static_cast<std::size_t>(std::max(roomOnPauseRow, 0)));
    }
}

bool LineEditor::insert(char typed) {
    if (!isPrintableAscii(typed) || line_.size() >= capacity_) return false;
    line_.insert(caret_, 1, typed);
    ++caret_;
    return true;
}

bool LineEditor::apply(EditKey key) {
    switch (key) {
        case EditKey::backspace:
            if (caret_ == 0) return false;
            line_.erase(--caret_, 1);
            return true;
        case EditKey::deleteForward:
            if (caret_ == line_.size()) return false;
            line_.erase(caret_, 1);
            return true;
        case EditKey::left:
            if (caret_ == 0) return false;
            --caret_;
            return true;
        case EditKey::right:
            if (caret_ == line_.size()) return false;
            ++caret_;
            return true;
        case EditKey::home:
            if (caret_ == 0) return false;
            caret_ = 0;
            return true;
        case EditKey::end:
            if (caret_ == line_.size()) return false;
            caret_ = line_.size();
            return true;
    }
    return false;
}

/*
 * The screen model fills cells in reading order, so the k-th character of the answer
 * lands in cell startCell + k, counted from row 1 column 1. When the last character
 * falls below row 24, rows 1..24 have moved up once for each row it overshoots, and
 * every cell of the answer, the caret's too, stands that many rows higher. A caret
 * behind a last character in column 80 of row 24 has no cell of its own and is shown
 * on that column, as the screen's deferred wrap shows it.
 */
ScreenModel LineEditor::view() const {
    ScreenModel shown = base_;
    shown.write(line_);
    const int length = static_cast<int>(line_.size());
    int rowsScrolled = 0;
    if (startsInScrollingRows_ && length > 0) {
        const int lastRowIndex = (startCell_ + length - 1) / screenColumns;
        rowsScrolled = std::max(0, lastRowIndex - (scrollingRows - 1));
    }
    const int caretCell = startCell_ + static_cast<int>(caret_);
    int row = caretCell / screenColumns + 1 - rowsScrolled;
    int column = caretCell % screenColumns + 1;
    const int lastRow = startsInScrollingRows_ ? scrollingRows : screenRows;
    if (row > lastRow) {
        row = lastRow;
        column = screenColumns;
    }
    shown.moveCursor(row, column);
    return shown;
}

}  // namespace estuvane
