/*
 * Drives ScreenModel through its public calls and reads the cells and the cursor back, so no
 * terminal is needed. Each test builds its own screen, and the table tests build one per case, so
 * no state passes between them. The expected positions rest on the deferred wrap: filling column
 * 80 leaves the cursor there, and the move to the next row waits for another character or a line
 * end. The scrolling tests also rely on row 25 lying outside the scrolled area.
 */
#include "report/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace estuvane {
namespace {

// Fills rows 1..24 with "ROW 1" .. "ROW 24" and leaves the cursor on row 24.
void fillScrollingRows(ScreenModel& screen) {
    // Rows are reached with moveCursor, not line ends, because a line end on row 24 would scroll
    // "ROW 1" away. The label overwrites just its own cells, so older text to its right would
    // stay. The cursor ends at row 24, column 7.
    for (int row = 1; row <= scrollingRows; ++row) {
        screen.moveCursor(row, 1);
        screen.write("ROW " + std::to_string(row));
    }
}

TEST(ScreenModel, StartsBlankWithTheCursorHome) {
    const ScreenModel screen;
    for (int row = 1; row <= screenRows; ++row) {
        SCOPED_TRACE(row);
        // row() gives all 80 cells, so this also proves that they hold spaces and not the zero
        // bytes the array starts with.
        EXPECT_EQ(screen.row(row), std::string(80, ' '));
    }
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, ClearBlanksAllTwentyFiveRowsAndHomesTheCursor) {
    ScreenModel screen;
    fillScrollingRows(screen);
    // Row 25 gets text too, in columns 20 to 44, because scrolling never blanks it and clear()
    // must.
    screen.moveCursor(25, 20);
    screen.write("PRESS ANY KEY TO CONTINUE");
    screen.clear();
    for (int row = 1; row <= screenRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen.rowTrimmed(row), "");
    }
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    // A wrap pending before the clear must not move the first character after it.
    screen.write(std::string(80, 'A'));
    screen.clear();
    screen.write("B");
    // With the flag still set, putRun would call advanceRow first and "B" would land on row 2.
    EXPECT_EQ(screen.rowTrimmed(1), "B");
    EXPECT_EQ(screen.rowTrimmed(2), "");
}

TEST(ScreenModel, WriteLeavesTheCursorBehindTheText) {
    ScreenModel screen;
    screen.write("DATA FILE NAME = ");
    EXPECT_EQ(screen.cursorRow(), 1);
    // The prompt has 17 characters, its trailing blank included, so the next free column is 18.
    EXPECT_EQ(screen.cursorColumn(), 18);
    screen.write("x");
    EXPECT_EQ(screen.rowTrimmed(1), "DATA FILE NAME = x");
}

TEST(ScreenModel, WrapsAtColumnEightyWithADeferredWrap) {
    struct Case {
        const char* name;
        int textLength;
        bool withLineEnd;
        int expectedRow;
        int expectedColumn;
    };
    // The first two cases end at the same position by different paths: 79 characters leave column
    // 80 free, while 80 fill it and leave a wrap pending. With 160 characters, two passes fill
    // rows 1 and 2, and the line end then uses up the pending wrap, giving row 3 and not row 4.
    const std::vector<Case> cases = {
        {"79 characters", 79, false, 1, 80},
        {"80 characters stay on the row", 80, false, 1, 80},
        {"80 characters and a line end take one row", 80, true, 2, 1},
        {"81 characters wrap one character", 81, false, 2, 2},
        {"160 characters and a line end take two rows", 160, true, 3, 1},
        {"79 characters and a line end", 79, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        std::string text;
        // 80 is not a multiple of 26, so row 2 starts with 'C' and not 'A'; a character lost or
        // doubled at the wrap changes the text read back.
        for (int i = 0; i < c.textLength; ++i) text += static_cast<char>('A' + i % 26);
        if (c.withLineEnd) {
            screen.writeLine(text);
        } else {
            screen.write(text);
        }
        EXPECT_EQ(screen.cursorRow(), c.expectedRow);
        EXPECT_EQ(screen.cursorColumn(), c.expectedColumn);
        std::string shown;
        // Rows are joined without a separator, so wrapped text reads as one string. Three rows are
        // 240 cells, more than the longest case of 160.
        for (int row = 1; row <= 3; ++row) shown += screen.row(row);
        EXPECT_EQ(shown.substr(0, text.size()), text);
        // Everything behind the text must still be blank; npos means no stray character was found.
        EXPECT_EQ(shown.find_first_not_of(' ', text.size()), std::string::npos);
    }
}

TEST(ScreenModel, ALineEndOnRowTwentyFourScrollsOnlyRowsOneToTwentyFour) {
    ScreenModel screen;
    screen.moveCursor(25, 20);
    screen.write("PRESS ANY KEY TO CONTINUE");
    // This must come after the pause text: it leaves the cursor on row 24, where newLine scrolls.
    // From row 25, newLine would just go back to row 24.
    fillScrollingRows(screen);
    screen.newLine();
    EXPECT_EQ(screen.rowTrimmed(1), "ROW 2");
    EXPECT_EQ(screen.rowTrimmed(23), "ROW 24");
    EXPECT_EQ(screen.rowTrimmed(24), "");
    EXPECT_EQ(screen.rowTrimmed(25), std::string(19, ' ') + "PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, AWrapOnRowTwentyFourScrollsToo) {
    ScreenModel screen;
    fillScrollingRows(screen);
    screen.moveCursor(24, 80);
    // "X" takes column 80 of row 24 and sets the wrap flag. "Y" needs a second putRun pass, which
    // scrolls first, so "X" moves up to row 23 and "Y" starts the blank row 24.
    screen.write("XY");
    EXPECT_EQ(screen.rowTrimmed(1), "ROW 2");
    EXPECT_EQ(screen.row(23).back(), 'X');
    EXPECT_EQ(screen.rowTrimmed(24), "Y");
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 2);
    EXPECT_EQ(screen.rowTrimmed(25), "");
}

TEST(ScreenModel, ExactlyEightyCharactersOnRowTwentyFourScrollOnlyAtTheLineEnd) {
    ScreenModel screen;
    fillScrollingRows(screen);
    screen.moveCursor(24, 1);
    screen.write(std::string(80, '='));
    EXPECT_EQ(screen.rowTrimmed(1), "ROW 1");  // no scroll yet
    // advanceRow clears the pending wrap as it moves, so the wrap and the line end together cost
    // one scroll.
    screen.newLine();
    EXPECT_EQ(screen.rowTrimmed(1), "ROW 2");  // one scroll, not two
    EXPECT_EQ(screen.rowTrimmed(23), std::string(80, '='));
    EXPECT_EQ(screen.rowTrimmed(24), "");
}

TEST(ScreenModel, ManyLinesScrollAndKeepTheLastTwentyFour) {
    ScreenModel screen;
    for (int line = 1; line <= 100; ++line) screen.writeLine("LINE " + std::to_string(line));
    // The cursor stands on an empty row 24 below line 100.
    EXPECT_EQ(screen.rowTrimmed(1), "LINE 78");
    EXPECT_EQ(screen.rowTrimmed(23), "LINE 100");
    EXPECT_EQ(screen.rowTrimmed(24), "");
    EXPECT_EQ(screen.rowTrimmed(25), "");
}

TEST(ScreenModel, MoveCursorClampsToTheScreen) {
    struct Case {
        int row, column, expectedRow, expectedColumn;
    };
    // Row and column are clamped separately: {-5, 40} becomes row 1 but keeps column 40. {24, 80}
    // lies on the edge of the range and must pass unchanged.
    const std::vector<Case> cases = {
        {12, 25, 12, 25}, {0, 0, 1, 1},     {-5, 40, 1, 40},  {26, 81, 25, 80},
        {25, 20, 25, 20}, {1000, 1, 25, 1}, {3, -1000, 3, 1}, {24, 80, 24, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        ScreenModel screen;
        screen.moveCursor(c.row, c.column);
        EXPECT_EQ(screen.cursorRow(), c.expectedRow);
        EXPECT_EQ(screen.cursorColumn(), c.expectedColumn);
    }
}

TEST(ScreenModel, MoveCursorCancelsAPendingWrap) {
    ScreenModel screen;
    screen.write(std::string(80, 'A'));
    // The 80 characters leave a wrap pending on row 1. If the move kept it, the next text would
    // start at row 13, column 1.
    screen.moveCursor(12, 25);
    screen.write("READING IN DATA");
    EXPECT_EQ(screen.rowTrimmed(12), std::string(24, ' ') + "READING IN DATA");
    EXPECT_EQ(screen.rowTrimmed(2), "");
}

TEST(ScreenModel, WritingOverwritesWhatStandsThere) {
    ScreenModel screen;
    screen.write("FILE NOT FOUND - RETYPE");
    screen.moveCursor(1, 1);
    // A write replaces cells one by one and does not blank the rest of the row. "DATA" is as long
    // as "FILE", so the remainder still reads on.
    screen.write("DATA");
    EXPECT_EQ(screen.rowTrimmed(1), "DATA NOT FOUND - RETYPE");
}

TEST(ScreenModel, NonPrintableBytesShowAsQuestionMarks) {
    struct Case {
        std::string text, shown;
    };
    // Each byte takes one cell, so the two UTF-8 bytes of the accented letter show as two question
    // marks. The zero byte is appended separately because a string built from a literal stops at
    // the first one. Blank and '~' are the ends of the printable range, and 0x7f lies just past
    // it.
    const std::vector<Case> cases = {
        {"A\tB", "A?B"}, {"CR\rLF\n", "CR?LF?"}, {std::string("NUL") + '\0', "NUL?"},
        {"\x7f", "?"},   {"\x0c", "?"},          {"caf\xc3\xa9", "caf??"},
        {" ~", " ~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ScreenModel screen;
        screen.write(c.text);
        EXPECT_EQ(screen.rowTrimmed(1), c.shown);
        EXPECT_EQ(screen.cursorRow(), 1);  // a line-end byte is not a line end
    }
}

TEST(ScreenModel, RowTrimmedDropsOnlyTrailingBlanks) {
    ScreenModel screen;
    screen.writeLine("  TWO LEADING AND THREE TRAILING   ");
    // A row of blanks alone has no last non-blank character, so rowTrimmed takes its npos branch
    // and gives an empty string.
    screen.writeLine(" ");
    EXPECT_EQ(screen.rowTrimmed(1), "  TWO LEADING AND THREE TRAILING");
    EXPECT_EQ(screen.rowTrimmed(2), "");
    EXPECT_EQ(screen.row(1).size(), 80u);
}

}  // namespace
}  // namespace estuvane
