/*
 * Keeps a grid of character cells with a cursor counted from 1, as a model of the screen that
 * holds no terminal of its own. Text passes byte by byte through putCharacter, and wraps and line
 * ends go through advanceRow, the one place that scrolls. Public changes raise version_.
 */
#include "screen.h"

#include <algorithm>

namespace estuvane {

ScreenModel::ScreenModel() {
    clear();
}

void ScreenModel::clear() {
    for (auto& row : cells_) row.fill(' ');
    cursorRow_ = 1;
    cursorColumn_ = 1;
    wrapPending_ = false;
    ++version_;
}

void ScreenModel::advanceRow() {
    cursorColumn_ = 1;
    wrapPending_ = false;
    if (cursorRow_ < scrollingRows) {
        ++cursorRow_;
        return;
    }
    if (cursorRow_ == scrollingRows) {
        // Rows 1..24 move up by one; the pause row 25 stays as it is.
        std::copy(cells_.begin() + 1, cells_.begin() + scrollingRows, cells_.begin());
        cells_[scrollingRows - 1].fill(' ');
        return;
    }
    // A line end on row 25 (only the pause row is written there) goes back to row 24.
    cursorRow_ = scrollingRows;
}

void ScreenModel::putCharacter(char c) {
    if (wrapPending_) advanceRow();
    const auto byte = static_cast<unsigned char>(c);
    // Each byte outside 0x20..0x7e takes one cell as '?', so a character of two UTF-8 bytes shows
    // as two of them.
    const char shown = (byte >= 0x20 && byte < 0x7f) ? c : '?';
    cells_[static_cast<std::size_t>(cursorRow_ - 1)][static_cast<std::size_t>(cursorColumn_ - 1)] =
        shown;
    if (cursorColumn_ < screenColumns) {
        ++cursorColumn_;
    } else {
        // The cursor stays on the last column until another character comes. A full line on row 5
        // followed by newLine thus ends on row 6, not on row 7 after an empty row.
        wrapPending_ = true;
    }
}

void ScreenModel::write(std::string_view text) {
    for (char c : text) putCharacter(c);
    ++version_;
}

void ScreenModel::writeLine(std::string_view text) {
    write(text);
    newLine();
}

void ScreenModel::newLine() {
    advanceRow();
    ++version_;
}

void ScreenModel::moveCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, screenRows);
    cursorColumn_ = std::clamp(column, 1, screenColumns);
    wrapPending_ = false;
    ++version_;
}

// The view points into the model's own cells, so later writes show through it.
std::string_view ScreenModel::row(int rowNumber) const {
    const auto& cells = cells_[static_cast<std::size_t>(std::clamp(rowNumber, 1, screenRows) - 1)];
    return {cells.data(), cells.size()};
}

std::string ScreenModel::rowTrimmed(int rowNumber) const {
    std::string_view text = row(rowNumber);
    const auto last = text.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view{}
                                                      : text.substr(0, last + 1));
}

}  // namespace estuvane
