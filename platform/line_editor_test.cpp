/*
 * Plays lists of presses into a LineEditor, characters through insert() and editing keys through
 * apply(), and checks what comes of them. One table looks at the text, the caret and the refusals;
 * the other tests look mostly at view(), where wrapping, scrolling and the cursor's place matter.
 * A test that needs a certain start places the screen's cursor before it builds the editor,
 * because the constructor takes the start cell and the capacity from the screen.
 */
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace estuvane {
namespace {

using Press = std::variant<char, EditKey>;

std::vector<Press> typed(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<Press> operator+(std::vector<Press> first, const std::vector<Press>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// times must not be negative: the cast would turn it into a huge count.
std::vector<Press> pressed(EditKey key, int times = 1) {
    return std::vector<Press>(static_cast<std::size_t>(times), key);
}

// Plays the presses; returns how many were refused (each one a beep at the terminal).
int play(LineEditor& editor, const std::vector<Press>& presses) {
    int refused = 0;
    for (const Press& press : presses) {
        const bool taken = std::holds_alternative<char>(press)
                               ? editor.insert(std::get<char>(press))
                               : editor.apply(std::get<EditKey>(press));
        // insert() and apply() both return false for a press that changes nothing, so one count
        // serves both.
        if (!taken) ++refused;
    }
    return refused;
}

TEST(LineEditor, EditsTheAnswer) {
    const std::string longest(longestAnswer, 'x');
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::string line;
        std::size_t caret;
        int refused;
    };
    // Refusals are counted per press: in "moving past the ends" Right and End are refused behind
    // "ab", the first Home moves, and the second Home and Left are refused, which makes 4. A byte
    // above ASCII counts by itself, so the two bytes of the accented letter give 2. In the last
    // row substr(1) stands for the Backspace at the end, which works because every character is an
    // x.
    const std::vector<Case> cases = {
        {"typing", typed("abc"), "abc", 3, 0},
        {"insert after two Lefts", typed("abc") + pressed(EditKey::left, 2) + typed("X"), "aXbc", 2,
         0},
        {"Home then type", typed("abc") + pressed(EditKey::home) + typed("X"), "Xabc", 1, 0},
        {"Home, End, type",
         typed("abc") + pressed(EditKey::home) + pressed(EditKey::end) + typed("d"), "abcd", 4, 0},
        {"Backspace", typed("abc") + pressed(EditKey::backspace), "ab", 2, 0},
        {"Backspace in the middle",
         typed("abc") + pressed(EditKey::left) + pressed(EditKey::backspace), "ac", 1, 0},
        {"Delete at Home", typed("abc") + pressed(EditKey::home) + pressed(EditKey::deleteForward),
         "bc", 0, 0},
        {"Right after Home",
         typed("abc") + pressed(EditKey::home) + pressed(EditKey::right, 2) +
             pressed(EditKey::deleteForward),
         "ab", 2, 0},
        {"Backspace on an empty line", pressed(EditKey::backspace, 2), "", 0, 2},
        {"Delete at the end", typed("ab") + pressed(EditKey::deleteForward), "ab", 2, 1},
        {"moving past the ends",
         typed("ab") + pressed(EditKey::right) + pressed(EditKey::end) + pressed(EditKey::home, 2) +
             pressed(EditKey::left),
         "ab", 0, 4},
        {"blanks and quotes are characters", typed(" \"Y\" "), " \"Y\" ", 5, 0},
        {"control bytes are refused", typed("a\tb\x01\x7f\r"), "ab", 2, 4},
        {"bytes above ASCII are refused", typed("caf\xc3\xa9"), "caf", 3, 2},
        {"the longest answer", typed(longest), longest, longestAnswer, 0},
        {"one more is refused", typed(longest + "yz"), longest, longestAnswer, 2},
        {"a full line takes nothing at Home either",
         typed(longest) + pressed(EditKey::home) + typed("y"), longest, 0, 1},
        {"room again after a Backspace", typed(longest) + pressed(EditKey::backspace) + typed("y"),
         longest.substr(1) + "y", longestAnswer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        LineEditor editor(screen);
        EXPECT_EQ(play(editor, c.presses), c.refused);
        EXPECT_EQ(editor.line(), c.line);
        EXPECT_EQ(editor.caret(), c.caret);
    }
}

// The prompt is 17 characters long, so the answer starts in column 18 and "abc" fills columns 18
// to 20. After one Left the caret is 2, in cell 177 + 2 = 179, which is row 3, column 20.
TEST(LineEditor, ShowsTheAnswerBehindThePromptWithTheCursorAtTheCaret) {
    ScreenModel screen;
    screen.moveCursor(3, 1);
    screen.write("DATA FILE NAME = ");
    LineEditor editor(screen);
    play(editor, typed("abc") + pressed(EditKey::left));
    const ScreenModel view = editor.view();
    EXPECT_EQ(view.rowTrimmed(3), "DATA FILE NAME = abc");
    EXPECT_EQ(view.cursorRow(), 3);
    EXPECT_EQ(view.cursorColumn(), 20);
    // The screen itself holds only the prompt until the line is finished.
    EXPECT_EQ(screen.rowTrimmed(3), "DATA FILE NAME =");
    // The editor works on its own copy of the screen, so this cursor has not moved.
    EXPECT_EQ(screen.cursorColumn(), 18);
}

// Wherever the answer begins (mid-screen, on row 24 where it scrolls, behind a full row),
// the view holds exactly what writing the answer would show, and the cursor stands on
// the character at the caret.
TEST(LineEditor, TheCaretStandsOnItsCharacterWhereverTheLineWrapsOrScrolls) {
    struct Start {
        int row;
        int column;
        bool behindFullRow;
    };
    // Behind a full row the wrap is still pending and the answer begins one cell further on: {24,
    // 1, true} starts in cell 1920, below row 24, so even one character scrolls the screen.
    const std::vector<Start> starts = {
        {1, 1, false},   {3, 18, false}, {23, 50, false},
        {24, 18, false}, {24, 1, true},  {5, 1, true},
    };
    for (const Start& start : starts) {
        // From column 18 a row has room for 63 characters, so 62, 63 and 64 lie around its edge,
        // and 143 = 63 + 80 ends exactly on the next one.
        for (std::size_t length : {1u, 62u, 63u, 64u, 80u, 143u, 200u, 255u}) {
            SCOPED_TRACE("row " + std::to_string(start.row) + " column " +
                         std::to_string(start.column) + (start.behindFullRow ? " wrapped" : "") +
                         " length " + std::to_string(length));
            ScreenModel screen;
            // Labels that differ from row to row make a wrong number of scrolled rows show up in
            // the comparison.
            for (int row = 1; row <= scrollingRows; ++row) {
                screen.moveCursor(row, 1);
                screen.write("ROW " + std::to_string(row));
            }
            screen.moveCursor(start.row, start.column);
            if (start.behindFullRow) screen.write(std::string(80, '='));
            std::string answer;
            // Neighbouring cells hold different letters, and so do cells one row apart (80 leaves
            // 2 when divided by 26), so a caret one cell or one row off is noticed.
            for (std::size_t i = 0; i < length; ++i) answer += static_cast<char>('a' + i % 26);
            LineEditor editor(screen);
            play(editor, typed(answer) + pressed(EditKey::home));
            ScreenModel written = screen;
            written.write(answer);
            // The positions must not decrease, since the loop below only moves right from Home.
            // The shortest length is 1, so length - 1 cannot wrap around.
            for (std::size_t caret : {std::size_t{0}, length / 2, length - 1}) {
                while (editor.caret() < caret) editor.apply(EditKey::right);
                const ScreenModel view = editor.view();
                for (int row = 1; row <= screenRows; ++row) {
                    ASSERT_EQ(view.row(row), written.row(row)) << "row " << row;
                }
                EXPECT_EQ(
                    view.row(view.cursorRow())[static_cast<std::size_t>(view.cursorColumn() - 1)],
                    answer[caret])
                    << "caret " << caret;
            }
        }
    }
}

TEST(LineEditor, TheCaretBehindTheLastCharacter) {
    struct Case {
        const char* name;
        int row;
        int column;
        std::size_t length;
        int caretRow;
        int caretColumn;
    };
    // From row 24, column 18 (cell 1857), 63 characters end in cell 1919, still on row 24: nothing
    // scrolls, and the caret's cell 1920 is pulled back to column 80. With 64 the last character
    // is in cell 1920, one row scrolls, and the caret's cell 1921 shows as row 24, column 2.
    const std::vector<Case> cases = {
        {"nothing typed", 3, 18, 0, 3, 18},
        {"mid-row", 3, 18, 3, 3, 21},
        {"behind column 80 the next row begins", 3, 18, 63, 4, 1},
        {"on row 24 column 80 it waits there", 24, 18, 63, 24, 80},
        {"one more scrolls", 24, 18, 64, 24, 2},
        {"the pause row does not scroll", 25, 46, 35, 25, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        screen.moveCursor(c.row, c.column);
        LineEditor editor(screen);
        play(editor, typed(std::string(c.length, 'k')));
        // A refused character would put the caret elsewhere; on the pause row 35 is exactly the
        // capacity, 80 - 45.
        ASSERT_EQ(editor.line().size(), c.length);
        const ScreenModel view = editor.view();
        EXPECT_EQ(view.cursorRow(), c.caretRow);
        EXPECT_EQ(view.cursorColumn(), c.caretColumn);
    }
}

// The 25 characters of the prompt fill columns 20 to 44, so 36 of the 40 typed fit and 4 are
// refused. The blank row 24 shows that filling row 25 to its end moved nothing up.
TEST(LineEditor, OnThePauseRowOnlyTheRestOfTheRowIsRoom) {
    ScreenModel screen;
    screen.moveCursor(25, 20);
    screen.write("PRESS ANY KEY TO CONTINUE");
    LineEditor editor(screen);
    EXPECT_EQ(editor.capacity(), 36u);  // columns 45 to 80
    EXPECT_EQ(play(editor, typed(std::string(40, 'p'))), 4);
    EXPECT_EQ(editor.view().rowTrimmed(24), "");
}

}  // namespace
}  // namespace estuvane
