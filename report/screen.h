// The 25 x 80 text screen: the one model of what the user sees, which a terminal or
// the plain-text output shows and tests read back.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace estuvane {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int scrollingRows = 24;  // rows 1..24 scroll; row 25 is the pause row

class ScreenModel {
  public:
    ScreenModel();

    // All 25 rows blank, cursor at row 1, column 1.
    void clear();
    // Writes at the cursor with no line end. A character after column 80 goes to
    // column 1 of the next row (so a text of exactly 80 characters and its line end take
    // one row); a line end or wrap below row 24 scrolls rows 1..24 up by one.
    // A byte that is not printable ASCII is shown as '?'.
    void write(std::string_view text);
    // write(text), then the cursor moves to column 1 of the next row.
    void writeLine(std::string_view text);
    void newLine();
    // Row 1..25, column 1..80; values outside are brought to the nearest edge.
    void moveCursor(int row, int column);
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    // True when column 80 of the cursor row was just written: the next character goes to
    // column 1 of the next row.
    bool wrapPending() const { return wrapPending_; }

    // The 80 characters of a row, 1..25.
    std::string_view row(int rowNumber) const;
    // The row without its trailing blanks.
    std::string rowTrimmed(int rowNumber) const;

  private:
    std::size_t putRun(std::string_view text);
    void advanceRow();

    std::array<std::array<char, screenColumns>, screenRows> cells_{};
    int cursorRow_ = 1;
    bool wrapPending_ = false;  // column 80 was written; the next character wraps
    int cursorColumn_ = 1;
};

}  // namespace estuvane
