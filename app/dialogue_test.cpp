#include "app/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/scripted_console.h"

namespace estuvane {
namespace {

struct ParseCase {
    std::string line;
    std::expected<std::string, AnswerRefusal> expected;
};

TEST(ParseAnswer, FollowsTheTypedAnswerRules) {
    using enum AnswerRefusal;
    const std::vector<ParseCase> cases = {
        {"yes", "yes"},
        {" y", "y"},
        {" \t y", "y"},               // leading blanks and tabs dropped
        {"name.txt   ", "name.txt"},  // trailing blanks removed
        {"two words", "two words"},   // inner blanks kept
        {"\"Y\"", "Y"},
        {"\" lead and trail \"", " lead and trail "},
        {"\"a,b\"", "a,b"},  // a comma inside quotes is part of the answer
        {"\"a\" \t ", "a"},  // only blanks and tabs after the closing quote
        {"\"open, to the end ", "open, to the end "},  // no closing quote: the rest of the line
        {"", ""},
        {"    ", ""},
        {"\"\"", ""},
        {"Y,N", std::unexpected(commaOutsideQuotes)},
        {",", std::unexpected(commaOutsideQuotes)},
        {"\"a\"x", std::unexpected(textAfterClosingQuote)},
        {"\"a\",", std::unexpected(textAfterClosingQuote)},
        {"\"a\" \"b\"", std::unexpected(textAfterClosingQuote)},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("line [" + c.line + "]");
        EXPECT_EQ(parseAnswer(c.line), c.expected);
    }
}

struct AskCase {
    std::string name;
    std::vector<std::string> script;
    std::string answer;
    std::vector<std::string> rows;  // rows 1.. trimmed, after the answer was taken
    int cursorRow;
};

TEST(AskAnswer, WritesThePromptReadsALineAndAsksAgainAfterARefusal) {
    const std::string prompt = "PRINT RESULTS (Y/N) ?";
    const std::string tooLong(longestAnswer + 1, 'Y');
    const std::vector<AskCase> cases = {
        {"accepted at once", {"yes"}, "yes", {prompt + "yes"}, 2},
        {"typed behind a blank", {" y"}, "y", {prompt + " y"}, 2},
        {"comma refused, then accepted",
         {"Y,N", "n"},
         "n",
         {prompt + "Y,N", "", "Redo from start", prompt + "n"},
         5},
        {"text after the closing quote refused",
         {"\"a\"x", "\"a\""},
         "a",
         {prompt + "\"a\"x", "", "Redo from start", prompt + "\"a\""},
         5},
        // None of an overlong line is taken, so it cannot turn into another answer.
        {"too long refused", {tooLong, "Y"}, "Y", {prompt, "", "Redo from start", prompt + "Y"}, 5},
        {"end of input", {}, "", {prompt}, 2},
        {"refused, then end of input",
         {"a,b"},
         "",
         {prompt + "a,b", "", "Redo from start", prompt},
         5},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel screen;
        ScriptedConsole console(c.script);
        ScreenErrorTrap trap(screen);
        Dialogue dialogue{screen, console, trap};
        EXPECT_EQ(askAnswer(dialogue, prompt), c.answer);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(screen.rowTrimmed(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
        }
        EXPECT_EQ(screen.cursorRow(), c.cursorRow);
        EXPECT_EQ(screen.cursorColumn(), 1);
    }
}

TEST(AskAnswer, ThePromptStandsAtTheCursorWithNothingAdded) {
    ScreenModel screen;
    screen.moveCursor(7, 11);
    screen.write("ERR0R # 75 ");
    ScriptedConsole console({"file.txt"});
    ScreenErrorTrap trap(screen);
    Dialogue dialogue{screen, console, trap};
    EXPECT_EQ(askAnswer(dialogue, "DATA FILE NAME = "), "file.txt");
    EXPECT_EQ(screen.row(7).substr(10, 36), "ERR0R # 75 DATA FILE NAME = file.txt");
}

TEST(AskAnswer, EndsWhenInputEndsHoweverManyLinesWereRefused) {
    const std::vector<std::string> refused(500, "Y,N");
    ScreenModel screen;
    ScriptedConsole console(refused);
    ScreenErrorTrap trap(screen);
    Dialogue dialogue{screen, console, trap};
    EXPECT_EQ(askAnswer(dialogue, "?"), "");
    // One read per refused line and one that met the end of input.
    EXPECT_EQ(console.shownScreens().size(), refused.size() + 1);
}

TEST(PauseForKey, WritesTheMessageOnRow25AndTakesOneKey) {
    ScreenModel screen;
    screen.writeLine("page text");
    ScriptedConsole console({"k", "after"});
    ScreenErrorTrap trap(screen);
    Dialogue dialogue{screen, console, trap};
    pauseForKey(dialogue);

    ASSERT_EQ(console.shownScreens().size(), 1u);
    const auto& shown = console.shownScreens().front();
    EXPECT_EQ(shown[24], std::string(19, ' ') + "PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(shown[0], "page text");
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 45);  // no line end after the message
    // The key was taken: the next entry of the script answers the next read.
    EXPECT_EQ(askAnswer(dialogue, ""), "after");
}

}  // namespace
}  // namespace estuvane
