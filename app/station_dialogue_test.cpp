#include "app/station_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/memory_files.h"
#include "test_support/scripted_console.h"

namespace estuvane {
namespace {

const std::string plainHeader =
    "\"THE STATION, SOMEWHERE                             74  0.9 W\"\r\n"
    "LAT 40.7000 N\r\n"
    "AMPLITUDES IN FEET\r\n"
    "FEET                 5.00\r\n"
    "NAME     AMPLITUDE  EPOCH\r\n";

// The dialogue as the driver runs it: below the two heading rows, on in-memory files.
struct Session {
    ScreenModel screen;
    ScreenErrorTrap trap{screen};
    ScriptedConsole console;
    Dialogue dialogue{screen, console, trap};
    MemoryFiles files;
    Station station;

    explicit Session(std::vector<std::string> script) : console(std::move(script)) {}
    StationRead read() {
        screen.clear();
        screen.writeLine("TITLE LINE");
        screen.writeLine(" ");
        return readStationFile(dialogue, files, station);
    }
    std::size_t promptsAsked() const { return console.shownScreens().size(); }
};

TEST(StationDialogue, AWrongNameShowsTheRetypeMessageAndThePromptAgainOnItsRow) {
    Session session({"missing.txt", "station.txt"});
    session.files.add("station.txt", plainHeader + "M2       1.5     120\r\n");
    EXPECT_EQ(session.read(), StationRead::stationRead);

    ASSERT_EQ(session.promptsAsked(), 2u);
    const auto& retry = session.console.shownScreens()[1];
    EXPECT_EQ(retry[0], "TITLE LINE");
    EXPECT_EQ(retry[2], "DATA FILE NAME =");  // the row was blanked and the prompt rewritten
    EXPECT_EQ(retry[3], "");
    EXPECT_EQ(retry[4], "FILE NOT FOUND - RETYPE");

    EXPECT_EQ(session.screen.rowTrimmed(3), "DATA FILE NAME = station.txt");
    EXPECT_EQ(session.screen.rowTrimmed(5), "");  // erased once the next name was typed
    EXPECT_EQ(session.screen.cursorRow(), 4);
    EXPECT_EQ(session.station.constants.H(Constituent::M2), 1.5);
    // The file found is opened once more to see that it is no table for import.
    EXPECT_EQ(session.files.openedNames,
              (std::vector<std::string>{"missing.txt", "station.txt", "station.txt"}));
}

// The retry erases every row the prompt and the typed name took, however long the name,
// and the message of one attempt never stands under what the next one writes.
TEST(StationDialogue, TheRetryLeavesNothingBehind) {
    const std::string fills(63, 'f');   // with the prompt, exactly the 80 columns of row 3
    const std::string wraps(70, 'w');   // row 3 and 7 columns of row 4
    const std::string three(150, 't');  // rows 3, 4 and 5
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::size_t screen;             // the screen shown at that prompt
        std::vector<std::string> rows;  // rows 3 on, trimmed
    };
    const std::vector<Case> cases = {
        {"a name that fills its row",
         {fills, ""},
         1,
         {"DATA FILE NAME =", "", "FILE NOT FOUND - RETYPE", ""}},
        {"a name that wraps",
         {wraps, ""},
         1,
         {"DATA FILE NAME =", "", "", "FILE NOT FOUND - RETYPE", ""}},
        {"a name over three rows",
         {three, ""},
         1,
         {"DATA FILE NAME =", "", "", "", "FILE NOT FOUND - RETYPE", ""}},
        {"a refused answer after the message",
         {"missing.txt", "a,b", ""},
         2,
         {"DATA FILE NAME = a,b", "", "Redo from start", "DATA FILE NAME =", ""}},
        {"a second missing name",
         {"missing.txt", "other.txt", ""},
         2,
         {"DATA FILE NAME =", "", "FILE NOT FOUND - RETYPE", ""}},
        {"a long missing name after a short one",
         {"missing.txt", wraps, ""},
         2,
         {"DATA FILE NAME =", "", "", "FILE NOT FOUND - RETYPE", ""}},
        {"a short missing name after a long one",
         {wraps, "missing.txt", ""},
         2,
         {"DATA FILE NAME =", "", "FILE NOT FOUND - RETYPE", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(c.script);
        EXPECT_EQ(session.read(), StationRead::programEnds);
        ASSERT_GT(session.promptsAsked(), c.screen);
        const auto& shown = session.console.shownScreens()[c.screen];
        for (std::size_t index = 0; index < c.rows.size(); ++index) {
            EXPECT_EQ(shown[2 + index], c.rows[index]) << "row " << 3 + index;
        }
    }
}

TEST(StationDialogue, AnyOtherOpenErrorLeavesItsMessageAndThePromptFollowsIt) {
    Session session({"folder", "station.txt"});
    session.files.refuse("folder", ErrorNumber::pathAccess);
    session.files.add("station.txt", plainHeader);
    EXPECT_EQ(session.read(), StationRead::stationRead);
    ASSERT_EQ(session.promptsAsked(), 2u);
    EXPECT_EQ(session.console.shownScreens()[1][3], "ERR0R # 75 DATA FILE NAME =");
    EXPECT_EQ(session.screen.rowTrimmed(4), "ERR0R # 75 DATA FILE NAME = station.txt");
}

struct EndCase {
    std::string answer;
    bool ends;
};

TEST(StationDialogue, AnEmptyNameOrOneBeginningWithQQEndsTheProgram) {
    const std::vector<EndCase> cases = {
        {"", true},       {"   ", true},     {"QQ", true}, {"qq", true},   {"qQx", true},
        {"QQ.txt", true}, {" \"QQ\"", true}, {"Q", false}, {"AQQ", false}, {"Q Q", false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE("answer [" + c.answer + "]");
        // The names that do not end the program are not found; the end of input then
        // ends it at the next prompt.
        Session session({c.answer});
        EXPECT_EQ(session.read(), StationRead::programEnds);
        EXPECT_EQ(session.promptsAsked(), c.ends ? 1u : 2u);
        EXPECT_EQ(session.files.openedNames.size(), c.ends ? 0u : 1u);
    }
}

TEST(StationDialogue, EachStationStartsFromNothing) {
    Session session({"first.txt", "second.txt"});
    session.files.add("first.txt", plainHeader + "K1       0.3      90\r\n");
    session.files.add("second.txt",
                      "\"SECOND\"\r\nX\r\nY\r\n"
                      "METRIC 8.00\r\nNAME\r\n"
                      "M2       1.5     120\r\n");
    ASSERT_EQ(session.read(), StationRead::stationRead);
    EXPECT_EQ(session.station.constants.H(Constituent::K1), 0.3);
    session.station.results.meanRange = 4.0;

    ASSERT_EQ(session.read(), StationRead::stationRead);
    EXPECT_EQ(session.station.constants.H(Constituent::K1), 0.0);
    EXPECT_EQ(session.station.constants.H(Constituent::M2), 1.5);
    EXPECT_EQ(session.station.results.meanRange, 0.0);
    EXPECT_EQ(session.station.header.unit, HeightUnit::metres);
    EXPECT_EQ(session.station.header.headerLine1, "SECOND");
}

TEST(StationDialogue, TheErrorsOfAnEmptyFileStandSideBySideBelowThePrompt) {
    Session session({"empty.txt"});
    session.files.add("empty.txt", "");
    ASSERT_EQ(session.read(), StationRead::stationRead);
    EXPECT_EQ(session.screen.rowTrimmed(4),
              "ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 5 ERR0R # 62");
}

}  // namespace
}  // namespace estuvane
