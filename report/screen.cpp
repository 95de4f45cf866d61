#include "report/screen.h"

#include <algorithm>

#include "base/printable_text.h"

namespace estuvane {

ScreenModel::ScreenModel() {
    clear();
}

void ScreenModel::clear() {
    for (auto& row : cells_) row.fill(' ');
    cursorRow_ = 1;
    cursorColumn_ = 1;
    wrapPending_ = false;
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

// The run of text that fits on the cursor's row goes in at once; a byte that is not
// printable ASCII is shown as '?'.
std::size_t ScreenModel::putRun(std::string_view text) {
    if (wrapPending_) advanceRow();
    auto& cells = cells_[static_cast<std::size_t>(cursorRow_ - 1)];
    const auto firstColumn = static_cast<std::size_t>(cursorColumn_ - 1);
    const std::size_t count =
        std::min(text.size(), static_cast<std::size_t>(screenColumns) - firstColumn);
    for (std::size_t i = 0; i < count; ++i) {
        cells[firstColumn + i] = isPrintableAscii(text[i]) ? text[i] : '?';
    }
    if (firstColumn + count < static_cast<std::size_t>(screenColumns)) {
        cursorColumn_ += static_cast<int>(count);
    } else {
        cursorColumn_ = screenColumns;  // column 80 written: the next character wraps
        wrapPending_ = true;
    }
    return count;
}

void ScreenModel::write(std::string_view text) {
    // Each pass fills the cursor's row as far as the text goes: at most
    // text.size() / 80 + 1 passes.
    while (!text.empty()) text.remove_prefix(putRun(text));
}

void ScreenModel::writeLine(std::string_view text) {
    write(text);
    newLine();
}

void ScreenModel::newLine() {
    advanceRow();
}

void ScreenModel::moveCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, screenRows);
    cursorColumn_ = std::clamp(column, 1, screenColumns);
    wrapPending_ = false;
}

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
