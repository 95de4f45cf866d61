// The answer being typed at a prompt: its editing keys, and how it stands on the screen.
#pragma once

#include <cstddef>
#include <string>

#include "report/screen.h"

namespace estuvane {

enum class EditKey {
    backspace,      // removes the character before the caret
    deleteForward,  // removes the character under the caret
    left,
    right,
    home,  // caret before the first character
    end,   // caret behind the last character
};

class LineEditor {
  public:
    // The answer begins at the cursor of screen; the screen itself is not changed.
    explicit LineEditor(const ScreenModel& screen);

    // Inserts a printable ASCII character at the caret. False (nothing changes) for any
    // other byte, or when the answer already holds capacity() characters.
    bool insert(char typed);
    // Applies an editing key. False when it can change nothing (Backspace at the start,
    // Right at the end, ...).
    bool apply(EditKey key);

    const std::string& line() const { return line_; }
    std::size_t caret() const { return caret_; }
    // longestAnswer, or less when the answer begins on the pause row, which does not
    // scroll: there only the rest of row 25 is room.
    std::size_t capacity() const { return capacity_; }
    // The screen with the answer written behind the prompt (scrolling rows 1..24 as the
    // finished line will) and the cursor at the caret.
    ScreenModel view() const;

  private:
    ScreenModel base_;
    int startCell_;               // (row - 1) * 80 + (column - 1) of the answer's first character
    bool startsInScrollingRows_;  // rows 1..24; else the pause row, which never scrolls
    std::size_t capacity_;
    std::string line_;
    std::size_t caret_ = 0;
};

}  // namespace estuvane
