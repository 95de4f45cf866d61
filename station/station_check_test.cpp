/*
 * Feeds station files built in memory to the check and compares the warnings, the stored
 * constituents and the line numbers it reports with values worked out by hand. Most tests start
 * from one faultless station of nine lines, change a line or append some, join the lines to bytes
 * and pass them to checkStation through an in-memory reader, so a warning in the result comes from
 * the change. The last two tests instead run the kept fuzz inputs through the plain reader and the
 * check, and require the same values from both. The tests share no state, because each builds its
 * own lines and readers.
 */
#include "station/station_check.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

// A clean station: header item 1 unquoted, so that its characters are the line's.
std::vector<std::string> cleanLines() {
    // The item is padded to 51 characters so that the longitude starts at character 52: "122"
    // fills 52 to 54, "20.4" fills 56 to 59 and "W" stands at 61. The other lines keep to fixed
    // columns too: the time zone in 20 to 25, an amplitude in 10 to 16 and an epoch in 18 to 23.
    // Tests replace these lines by number, so adding or removing one here shifts the expected line
    // numbers below.
    std::string header1 = "TEST STATION";
    header1.resize(51, ' ');
    header1 += "122 20.4 W";
    return {
        header1,
        "LAT 47.6 N",
        "AMPLITUDES IN FEET - EPOCHS FOR STANDARD TIME MERIDIAN +8 H",
        "FEET                 8.00",
        "NAME     AMPLITUDE  EPOCH",
        "M2         3.516  138.7",  // line 6
        "S2         0.880  157.0",
        "K1         2.735  156.7",
        "O1         1.513  143.1",  // line 9
    };
}

// Ends each line with CR LF, the last one too, so line n of the bytes is element n - 1 of the
// vector.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The reader needs a name of its own because checkStation takes it by non-const reference, so a
// temporary would not bind.
StationCheck checkBytes(std::string bytes) {
    auto file = StationFileReader::fromBytes(std::move(bytes));
    return checkStation(file);
}

struct ExpectedWarning {
    std::size_t line;
    std::size_t column;
    std::string fragment;  // a part of the text that names the fault
};

// The change is made on a fresh copy of the clean lines. The expected list must be complete,
// follow-on warnings included, because its length is compared with the number of warnings given.
struct WarningCase {
    std::string name;
    std::function<void(std::vector<std::string>&)> change;
    std::vector<ExpectedWarning> expected;
};

// Puts the text at firstColumn, counted from 1, by padding the name to firstColumn - 1 characters.
// With 52 the fields stand where the reader looks for them, and with 51 everything is one
// character too far left. A column below 13 would cut the name short.
std::string withLongitude(const std::string& longitudeText, std::size_t firstColumn) {
    std::string header1 = "TEST STATION";
    header1.resize(firstColumn - 1, ' ');
    return header1 + longitudeText;
}

TEST(CheckStation, TheCleanStationHasNoWarnings) {
    const StationCheck check = checkBytes(joinLines(cleanLines()));
    EXPECT_TRUE(check.clean());
    // Prints the text of each unexpected warning, since the failed clean() alone would not tell
    // which one was raised.
    for (const StationWarning& warning : check.warnings) ADD_FAILURE() << warning.text;
    EXPECT_EQ(check.constituents.size(), 4U);
    EXPECT_EQ(check.unitsLine, 4U);
    ASSERT_TRUE(check.longitude.read.has_value());
    // The comparison is exact, so the expected value is written as degrees plus minutes / 60 in
    // double arithmetic; a rounded literal such as 122.34 could differ in the last bit.
    EXPECT_EQ(check.longitude.read.value_or(Longitude{}).westDegrees(), 122.0 + 20.4 / 60.0);
    EXPECT_EQ(check.timeZoneText, "  8.00");
    EXPECT_EQ(check.unit, HeightUnit::feet);
}

// Across the date line the zone is compared with the longitude nearest its meridian:
// no warning for stations whose zone is right, and the nearer difference when it is not.
TEST(CheckStation, TheZoneAcrossTheDateLine) {
    // Zones are hours west, so UTC+13 is written -13.00. For 175 10.0 W the longitude gives 175.17
    // / 15 = 11.68 h, which is 24.68 h from -13; less 24 h it is -12.32 h, only 0.68 h away, and
    // no warning is due. In the last row -9 is 3.32 h from that same -12.32 h, which is too far.
    struct Case {
        std::string name;
        std::string longitudeText;
        std::string zoneText;
        std::string warning;  // empty: none
    };
    const std::vector<Case> cases = {
        {"Nuku'alofa, UTC+13", "175 10.0 W", "-13.00", ""},
        {"Kiritimati, UTC+14", "157 24.0 W", "-14.00", ""},
        {"Suva, UTC+12", "178 25.0 E", "-12.00", ""},
        {"Baker Island, UTC-12", "176 29.0 W", " 12.00", ""},
        {"Adak, UTC-10", "176 39.0 W", " 10.00", ""},
        {"Nuku'alofa with UTC-9", "175 12.0 W", " -9.00",
         "the time zone -9 h is 3.32 h from the longitude's 11.68 h (longitude 175.2 degrees "
         "west / 15, less 24 h across the date line)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines = cleanLines();
        lines[0] = withLongitude(row.longitudeText, 52);
        // The literal is 19 characters long and each zone text is 6, so the zone fills characters
        // 20 to 25 exactly. A zone text of another length would bring in warnings about the
        // field's edges.
        lines[3] = "FEET               " + row.zoneText;
        const StationCheck check = checkBytes(joinLines(lines));
        std::string warnings;
        for (const StationWarning& warning : check.warnings) warnings += warning.text + "\n";
        // An empty text demands that there are no warnings of whatever kind, whereas a text given
        // needs only to occur somewhere among them.
        if (row.warning.empty()) {
            EXPECT_EQ(warnings, "");
        } else {
            EXPECT_NE(warnings.find(row.warning), std::string::npos) << warnings;
        }
    }
}

TEST(CheckStation, OneWarningPerFault) {
    // Makes a change that replaces one whole line, numbered from 1 as in the warnings. Number and
    // text are captured by value because the change runs long after this call has returned.
    auto line = [](std::size_t number, const std::string& text) {
        return [number, text](std::vector<std::string>& lines) { lines[number - 1] = text; };
    };
    const std::vector<WarningCase> cases = {
        {"amplitude over its right edge",
         line(6, "M2         3.5161 38.7"),
         {{6, 17, "amplitude runs on past character 16"}}},
        {"amplitude over its left edge",
         line(6, "M2      1234.567 138.7"),
         {{6, 9, "amplitude begins before character 10"}}},
        {"epoch one column to the right",
         line(6, "M2         3.516   138.7"),
         {{6, 24, "epoch runs on past character 23: the reader stops there and takes 138"}}},
        {"epoch's sign left of its field",
         line(6, "M2         3.51 -138.7"),
         {{6, 17, "epoch begins before character 18"}}},
        {"time zone over its right edge",
         line(4, "FEET                 8.005"),
         {{4, 26, "time zone runs on past character 25"}}},
        {"time zone's sign left of its field",
         line(4, "FEET              -8.00"),
         {{4, 19, "time zone begins before character 20"}}},
        {"longitude degrees one column to the left",
         line(1, withLongitude("122 20.4  W", 51)),
         {{1, 51, "longitude degrees (header item 1) begins before character 52"},
          {1, 55, "longitude minutes (header item 1) begins before character 56"},
          {4, 20, "the time zone 8 h is 6.53 h from the longitude's 1.47 h"}}},
        {"longitude minutes over their right edge",
         line(1, withLongitude("122 20.45W", 52)),
         {{1, 60, "longitude minutes (header item 1) runs on past character 59"}}},
        {"a lower-case e for east",
         line(1, withLongitude("122 20.4 e", 52)),
         {{1, 61, "only a capital E in character 61 means east"}}},
        {"an E one column to the right",
         line(1, withLongitude("122 20.4  E", 52)),
         {{1, 62, "only a capital E in character 61 means east"}}},
        {"no longitude at all",
         line(1, "TEST STATION"),
         {{1, 52, "holds no longitude"}, {4, 20, "the time zone 8 h"}}},
        {"letters in the degrees field",
         line(1, withLongitude("ABC 20.4 W", 52)),
         {{1, 52,
           "longitude degrees (header item 1) \"ABC\" (characters 52 to 54) is not a "
           "number"},
          {4, 20, "the time zone 8 h"}}},
        {"METRES", line(4, "METRES               8.00"), {{4, 1, "\"METRES\" looks metric"}}},
        {"METERS", line(4, "METERS               8.00"), {{4, 1, "\"METERS\" looks metric"}}},
        {"M", line(4, "M                    8.00"), {{4, 1, "\"M\" looks metric"}}},
        {"metric", line(4, "metric               8.00"), {{4, 1, "\"metric\" looks metric"}}},
        {"M2 missing",
         [](std::vector<std::string>& lines) { lines.erase(lines.begin() + 5); },
         {{0, 0, "M2 is not listed"}}},
        {"K1 with zero amplitude",
         line(8, "K1         0.000  156.7"),
         {{8, 10, "K1 has amplitude 0"}}},
        {"time zone far from the longitude",
         line(4, "FEET                 3.00"),
         {{4, 20, "the time zone 3 h is 5.16 h from the longitude's 8.16 h"}}},
        {"time zone of the wrong sign",
         line(4, "FEET                -8.00"),
         {{4, 20,
           "the time zone -8 h is 7.84 h from the longitude's 8.16 h (longitude 122.34 "
           "degrees west / 15, less 24 h across the date line)"}}},
        {"negative amplitude", line(9, "O1        -1.513  143.1"), {{9, 10, "negative amplitude"}}},
        {"epoch above 360", line(9, "O1         1.513  400.0"), {{9, 18, "outside 0 to 360"}}},
        {"epoch below 0", line(9, "O1         1.513  -10.0"), {{9, 18, "outside 0 to 360"}}},
        {"a constituent listed twice",
         [](std::vector<std::string>& lines) { lines.push_back("M2         3.600  138.7"); },
         {{10, 1, "M2 is listed again (first on line 6)"}}},
        {"a constituent listed three times",
         [](std::vector<std::string>& lines) {
             lines.push_back("M2         3.600  138.7");
             lines.push_back("M2         3.700  138.7");
         },
         {{10, 1, "M2 is listed again (first on line 6)"},
          {11, 1, "M2 is listed again (first on line 6)"}}},
        {"one byte that is not ASCII in header item 1",
         [](std::vector<std::string>& lines) { lines[0][4] = '\xB0'; },
         {{1, 5, "1 byte that is not printable ASCII before character 61"}}},
        {"a letter of two bytes shifts the longitude",
         [](std::vector<std::string>& lines) { lines[0].replace(4, 1, "\xC3\x89"); },
         {{1, 5, "2 bytes that are not printable ASCII"},
          {1, 55, "longitude degrees (header item 1) runs on past character 54"},
          {1, 60, "longitude minutes (header item 1) runs on past character 59"},
          {4, 20, "the time zone 8 h"}}},
        {"a comma in header item 1",
         line(1, "TEST, STATION"),
         {{1, 0, "header item 1 holds no longitude"},
          {1, 7, "header item 2 begins on the line of item 1"},
          {3, 20, "the time zone \"- EPOC\" (characters 20 to 25) is not a number"}}},
        {"a tab after the name",
         line(7, "S2\t0.880\t157.0"),
         {{7, 1, "a tab after the name \"S2\""}, {0, 0, "S2 is not listed"}}},
        {"a lower-case name",
         line(7, "s2         0.880  157.0"),
         {{7, 1, "lower-case name \"s2\""}, {0, 0, "S2 is not listed"}}},
        {"a name alone on its line",
         line(7, "S2"),
         {{7, 1, "holds no blank to end a name (error 5)"}, {0, 0, "S2 is not listed"}}},
        {"an amplitude beyond the range of numbers",
         line(7, "S2        1E999  157.0"),
         {{7, 10, "beyond the range of numbers (error 6)"}, {7, 10, "S2 has amplitude 0"}}},
        {"letters after the amplitude",
         line(7, "S2         0.88x  157.0"),
         {{7, 16, "amplitude \"  0.88x\" (characters 10 to 16) holds more than a number"}}},
        {"an empty epoch field", line(7, "S2         0.880"), {{7, 18, "epoch"}}},
    };
    for (const WarningCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines = cleanLines();
        row.change(lines);
        const StationCheck check = checkBytes(joinLines(lines));
        std::string got;
        for (const StationWarning& warning : check.warnings) {
            got += std::to_string(warning.line) + ":" + std::to_string(warning.column) + ": " +
                   warning.text + "\n";
        }
        // Shows the whole list of warnings with a failure of the count or of a single match below.
        SCOPED_TRACE("warnings:\n" + got);
        // The loop below looks only for warnings that are expected, so this count is what catches
        // an extra one. A mismatch ends the test here and the remaining rows are not run.
        ASSERT_EQ(check.warnings.size(), row.expected.size());
        for (const ExpectedWarning& expected : row.expected) {
            // The order of the warnings is not compared, and the text is matched by a fragment so
            // that its wording can change around it.
            const bool found = std::ranges::any_of(check.warnings, [&](const StationWarning& w) {
                return w.line == expected.line &&
                       (expected.column == 0 || w.column == expected.column) &&
                       w.text.find(expected.fragment) != std::string::npos;
            });
            EXPECT_TRUE(found) << "missing " << expected.line << ":" << expected.column << ": "
                               << expected.fragment;
        }
    }
}

TEST(CheckStation, ListsTheLinesThatStoreNothing) {
    std::vector<std::string> lines = cleanLines();
    lines.insert(lines.end(), {"", " M2        1.000  10.0", "SIG1       0.100  20.0", "m4 1",
                               "N2\t0.5", "ENDS"});
    const StationCheck check = checkBytes(joinLines(lines));
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {10, "blank line"},
        {11, "begins with a blank: no name"},
        {12, "unknown name \"SIG1\""},
        {13, "lower-case name \"m4\": names are matched exactly"},
        {14, "a tab after the name \"N2\": only a blank ends a name"},
        {15, "holds no blank to end a name (error 5)"},
    };
    // The sizes must agree before the loop, which indexes both lists by the same i.
    ASSERT_EQ(check.unstoredLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(check.unstoredLines[i].line, expected[i].first);
        EXPECT_EQ(check.unstoredLines[i].reason, expected[i].second);
    }
}

TEST(CheckStation, CountsLinesPastTheLimit) {
    std::vector<std::string> lines = cleanLines();
    for (std::size_t i = 0; i < checkListLimit + 5; ++i) lines.push_back("m2 1");
    const StationCheck check = checkBytes(joinLines(lines));
    EXPECT_EQ(check.unstoredLines.size(), checkListLimit);
    EXPECT_EQ(check.unstoredLinesNotListed, 5U);
    EXPECT_EQ(check.warnings.size(), checkListLimit);
    EXPECT_EQ(check.warningsNotListed, 5U);
}

TEST(CheckStation, LineNumbersFollowEveryKindOfLineEnd) {
    const struct {
        std::string name;
        std::string bytes;
        std::size_t unitsLine;
        std::size_t m2Line;
    } cases[] = {
        {"LF only", "A\nB\nC\nFEET  8\nNAMES\nM2         1.000  10.0\n", 4, 6},
        {"CR only", "A\rB\rC\rFEET  8\rNAMES\rM2         1.000  10.0\r", 4, 6},
        {"a quoted item over two lines",
         "\"A\r\nA\"\r\nB\r\nC\r\nFEET  8\r\nNAMES\r\nM2         1.000  10.0", 5, 7},
        {"blank lines are items", "\r\n\r\n\r\nFEET  8\r\nNAMES\r\nM2         1.000  10.0", 4, 6},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const StationCheck check = checkBytes(row.bytes);
        EXPECT_EQ(check.unitsLine, row.unitsLine);
        // Stops before constituents[0] is used on an empty list.
        ASSERT_EQ(check.constituents.size(), 1U);
        EXPECT_EQ(check.constituents[0].line, row.m2Line);
    }
}

TEST(CheckStation, AFileThatCannotBeOpenedGivesTheOpensError) {
    EXPECT_EQ(checkStationFile("/nonexistent/station.txt", systemFiles()).error(),
              ErrorNumber::pathNotFound);
    // The root exists but is a directory, so this reaches the error for a path that is not a
    // regular file, apart from the one for a missing path.
    EXPECT_EQ(checkStationFile("/", systemFiles()).error(), ErrorNumber::pathAccess);
}

// Calls each with the bytes of every kept fuzz input of the station reader; there are
// more than ten.
void forEachKeptStation(const std::function<void(const std::string&)>& each) {
    // The path is built from the source directory given at compile time, so the test does not
    // depend on the directory it is run from. A missing corpus directory makes the iterator throw,
    // which fails the test.
    const std::filesystem::path corpus =
        std::filesystem::path(ESTUVANE_SOURCE_DIR) / "fuzz" / "corpus" / "station";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // Binary mode keeps CR, LF and other control bytes as they are on disk, since line ends
        // are part of what is tested.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        each(bytes);
    }
    // Without this an empty directory would let the tests that use it pass having compared
    // nothing.
    EXPECT_GT(files, 10U);
}

// The check reads with the program's reader: on every kept fuzz input it reports exactly
// the values the reader stores.
TEST(CheckStation, AgreesWithTheReaderOnEveryKeptStation) {
    forEachKeptStation([](const std::string& bytes) {
        Station station;
        RecordingErrorTrap trap;
        auto file = StationFileReader::fromBytes(bytes);
        readStationContents(file, station, trap);
        // The check gets a reader of its own on the same bytes, so that it starts at the first
        // byte and not where the read above stopped.
        const StationCheck check = checkBytes(bytes);

        EXPECT_EQ(check.headerLine1, station.header.headerLine1);
        EXPECT_EQ(check.headerLine3, station.header.headerLine3);
        EXPECT_EQ(check.zone, station.header.zone);
        EXPECT_EQ(check.unit, station.header.unit);
        // Constituent numbers run from 1, so the array has one place more and index 0 stays
        // unused.
        std::array<bool, constituentCount + 1> listed{};
        for (const StoredConstituent& stored : check.constituents) {
            const auto index = static_cast<std::size_t>(stored.number);
            listed[index] = true;
            EXPECT_EQ(stored.amplitude, station.constants.amplitude[index]);
            EXPECT_EQ(stored.epochDegrees, station.constants.epoch[index]);
        }
        // Looks at the other direction: a constituent that the check does not list must still be
        // zero in the reader's station. Otherwise one that the check missed would go unnoticed by
        // the loop above.
        for (std::size_t index = 1; index <= constituentCount; ++index) {
            if (listed[index]) continue;
            EXPECT_EQ(station.constants.amplitude[index], 0.0) << ConstituentNames[index];
            EXPECT_EQ(station.constants.epoch[index], 0.0) << ConstituentNames[index];
        }
    });
}

// The batch commands read each file once for the reductions and the warnings: on every
// kept fuzz input that read gives the failures and the station of the reader alone.
TEST(ReadAndCheckStation, OneReadGivesWhatTheReaderAndTheCheckGiveApart) {
    forEachKeptStation([](const std::string& bytes) {
        const StationFileRead apart = readStationBytes(bytes);
        auto file = StationFileReader::fromBytes(bytes);
        const CheckedStationRead both = readAndCheckStation(file);

        // Inside the lambda a failed assertion leaves only this call, so the next kept input is
        // still compared. The failures are then matched one by one in order, by number, line and
        // item.
        ASSERT_EQ(both.read.failures.size(), apart.failures.size());
        for (std::size_t i = 0; i < apart.failures.size(); ++i) {
            SCOPED_TRACE("failure " + std::to_string(i + 1));
            EXPECT_EQ(both.read.failures[i].number, apart.failures[i].number);
            EXPECT_EQ(both.read.failures[i].lineNumber, apart.failures[i].lineNumber);
            EXPECT_EQ(both.read.failures[i].item, apart.failures[i].item);
        }
        EXPECT_EQ(both.read.station.header.headerLine1, apart.station.header.headerLine1);
        EXPECT_EQ(both.read.station.header.headerLine3, apart.station.header.headerLine3);
        EXPECT_EQ(both.read.station.header.zone.westHours(), apart.station.header.zone.westHours());
        EXPECT_EQ(both.read.station.header.unit, apart.station.header.unit);
        // Compares the whole arrays, so constituents that no line named are covered as well.
        EXPECT_EQ(both.read.station.constants.amplitude, apart.station.constants.amplitude);
        EXPECT_EQ(both.read.station.constants.epoch, apart.station.constants.epoch);
    });
}

}  // namespace
}  // namespace estuvane
