/*
 * Drives a trap over an in-memory screen and compares the row text, the cursor position and the
 * recorded number afterwards. Each test builds its own screen and trap, so no state passes between
 * tests. Within a test the trap writes at the screen's current cursor, so earlier writes decide
 * where a message lands.
 */
#include "app/error_trap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace estuvane {
namespace {

struct TrapCase {
    ErrorNumber number;
    std::string rowAfter;  // row 3, trimmed, after the trap ran with the cursor at its start
    int cursorRow;
    int cursorColumn;
};

TEST(ScreenErrorTrap, WritesTheMessageAtTheCursorOrOnlyALineEnd) {
    const std::vector<TrapCase> cases = {
        {ErrorNumber::readPastEnd, "ERR0R # 62", 3,
         12},  // the blank behind the number is written too
        {ErrorNumber::badFileName, "ERR0R # 64", 3, 12},
        {ErrorNumber::noBlank, "ERR0R # 5", 3, 11},
        {ErrorNumber::divisionByZero, "ERR0R # 11", 3, 12},
        {ErrorNumber::channelNotOpen, "", 4,
         1},  // printer channel not open: a line end and nothing else
        {ErrorNumber::fileNotFound, "", 4, 1},  // file not found: the same
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(errorDescription(c.number));
        ScreenModel screen;
        screen.moveCursor(3, 1);
        // With no errorLines stream given, the trap's line for standard error is skipped and only
        // the screen changes.
        ScreenErrorTrap trap(screen);
        trap.onRunError(c.number);
        EXPECT_EQ(screen.rowTrimmed(3), c.rowAfter);
        EXPECT_EQ(screen.cursorRow(), c.cursorRow);
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);
        // The number is stored before the early return for a bare line end, so those cases record
        // it too.
        EXPECT_EQ(trap.lastErrorCode(), c.number);
    }
}

TEST(ScreenErrorTrap, MessagesFollowOneAnotherOnTheRowAndWhatComesNextContinuesIt) {
    ScreenModel screen;
    ScreenErrorTrap trap(screen);
    screen.write("DATA FILE NAME = ");
    trap.onRunError(ErrorNumber::readPastEnd);
    trap.onRunError(ErrorNumber::noBlank);
    screen.write("next");
    EXPECT_EQ(screen.rowTrimmed(1), "DATA FILE NAME = ERR0R # 62 ERR0R # 5 next");
    EXPECT_EQ(trap.lastErrorCode(), ErrorNumber::noBlank);
}

TEST(ScreenErrorTrap, AMessageAtTheEndOfARowWrapsToTheNext) {
    ScreenModel screen;
    ScreenErrorTrap trap(screen);
    // 75 characters leave five columns of an 80-column row, just enough for "ERR0R". The remaining
    // six characters, " # 62 ", fill columns 1 to 6 of row 2 and leave the cursor at 7.
    screen.write(std::string(75, 'x'));
    trap.onRunError(ErrorNumber::readPastEnd);
    EXPECT_EQ(screen.rowTrimmed(1), std::string(75, 'x') + "ERR0R");
    EXPECT_EQ(screen.rowTrimmed(2), " # 62");
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 7);
}

TEST(ScreenErrorTrap, KeepsTheLastNumberUntilCleared) {
    ScreenModel screen;
    ScreenErrorTrap trap(screen);
    EXPECT_EQ(trap.lastErrorCode(), std::nullopt);
    trap.onRunError(ErrorNumber::fileNotFound);
    trap.onRunError(ErrorNumber::pathAccess);
    EXPECT_EQ(trap.lastErrorCode(), ErrorNumber::pathAccess);
    // Clearing empties only the stored number; anyFailure stays true, as the exit status depends
    // on it.
    trap.clearLastErrorCode();
    EXPECT_EQ(trap.lastErrorCode(), std::nullopt);
}

}  // namespace
}  // namespace estuvane
