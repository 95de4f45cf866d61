/*
 * Checks the reading of a station file from single bytes up to the dialogue on the screen.
 * Table-driven tests feed in-memory bytes to a reader and compare successive text items or whole
 * lines. The next group reads whole station contents through a recording trap and compares the
 * stored header, the constants and the order of the errors. Tests on the fixture work with real
 * files in a temporary directory, for what depends on the system: refused opens, chunked reads,
 * memory use and the dialogue with its scripted answers.
 */
#include "station_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_console.h"
#include "test_support.h"

namespace estuvane {
namespace {

// One expected read: a text, or the error number it fails with.
struct Read {
    std::string text;
    // When this is set, the text above is not compared.
    std::optional<ErrorNumber> error = std::nullopt;  // none: the read gives text
};
Read fails(ErrorNumber number) {
    return {"", number};
}

struct ReaderCase {
    std::string name;
    std::string bytes;
    // Made one after another on the same reader, so each read also checks where the one before it
    // stopped. A list that ends without a readPastEnd entry says nothing about what is left.
    std::vector<Read> reads;
};

enum class ReadKind { textItem, wholeLine };

// A failed ASSERT returns from this function only: the remaining cases of the table are skipped,
// while a second call in the same test still runs.
void expectReads(const std::vector<ReaderCase>& cases, ReadKind kind) {
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = StationFileReader::fromBytes(c.bytes);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            const auto got =
                kind == ReadKind::textItem ? file.readTextItem() : file.readWholeLine();
            if (c.reads[i].error) {
                // The streamed text is evaluated only when the assertion fails, which is just when
                // got holds a value, so the dereference is valid. The error streamed in the other
                // branch works the same way.
                ASSERT_FALSE(got.has_value()) << "read [" << *got << "]";
                EXPECT_EQ(got.error(), *c.reads[i].error);
            } else {
                ASSERT_TRUE(got.has_value()) << "error " << got.error();
                EXPECT_EQ(*got, c.reads[i].text);
            }
        }
    }
}

// In "AB\r\r\nC" the first CR ends "AB" because no LF follows it directly; the CR LF after it then
// ends an empty item. Text after a closing quote is not lost: in "\"A\" X" the blank is skipped
// and X starts the next item. Blanks before the end give one empty item, since the check for the
// end comes before the blanks are skipped.
TEST(ReadTextItem, LineEndsQuotesCommasAndTheEnd) {
    // The literals with byte 26 are split after \x1a because a hex escape takes every hex digit
    // that follows: written in one piece, the C and D of "CD" would become part of the escape.
    expectReads(
        {
            {"CR LF", "ABC\r\nDEF\r\n", {{"ABC"}, {"DEF"}, fails(ErrorNumber::readPastEnd)}},
            {"CR alone", "ABC\rDEF\r", {{"ABC"}, {"DEF"}, fails(ErrorNumber::readPastEnd)}},
            {"lone LF", "ABC\nDEF\n", {{"ABC"}, {"DEF"}, fails(ErrorNumber::readPastEnd)}},
            {"empty CR LF line", "\r\nX\r\n", {{""}, {"X"}}},
            {"empty lone LF line", "\nX\n", {{""}, {"X"}}},
            {"CR then CR LF", "AB\r\r\nC", {{"AB"}, {""}, {"C"}, fails(ErrorNumber::readPastEnd)}},
            {"blanks and tabs around",
             "  \t ABC  \r\n",
             {{"ABC"}, fails(ErrorNumber::readPastEnd)}},
            {"inner blanks kept", "A B\r\n", {{"A B"}}},
            {"comma splits", "A,B\r\nC\r\n", {{"A"}, {"B"}, {"C"}}},
            {"quoted comma", "\"A,B\"\r\nC\r\n", {{"A,B"}, {"C"}}},
            {"quoted line end kept", "\"A\r\nB\nC\"\r\nD\r\n", {{"A\r\nB\nC"}, {"D"}}},
            {"quoted, blanks, comma", "\"A\"  ,B\r\n", {{"A"}, {"B"}}},
            {"quoted, blanks, LF", "\"A\"  \nB\n", {{"A"}, {"B"}}},
            {"quoted, other text left", "\"A\" X\r\n", {{"A"}, {"X"}}},
            {"quoted empty", "\"\"\r\nX", {{""}, {"X"}}},
            {"quote never closed",
             "\"open\r\nrest",
             {{"open\r\nrest"}, fails(ErrorNumber::readPastEnd)}},
            {"no line end at the end", "ABC", {{"ABC"}, fails(ErrorNumber::readPastEnd)}},
            {"blanks then the end", "  \t ", {{""}, fails(ErrorNumber::readPastEnd)}},
            {"empty file", "", {fails(ErrorNumber::readPastEnd)}},
            {"byte 26 ends the file",
             "AB\x1a"
             "CD\r\n",
             {{"AB"}, fails(ErrorNumber::readPastEnd)}},
            {"byte 26 first",
             "\x1a"
             "AB",
             {fails(ErrorNumber::readPastEnd)}},
            {"byte 26 inside quotes",
             "\"AB\x1a"
             "CD\"",
             {{"AB"}, fails(ErrorNumber::readPastEnd)}},
        },
        ReadKind::textItem);
}

// Unlike a text item, a line keeps its outer blanks, quotes and commas. The fields are cut by
// character position, so dropping a leading blank would shift them.
TEST(ReadWholeLine, EveryByteBeforeTheLineEnd) {
    expectReads(
        {
            {"CR LF, blanks kept",
             " A B \r\nC",
             {{" A B "}, {"C"}, fails(ErrorNumber::readPastEnd)}},
            {"CR alone", "A\rB\r", {{"A"}, {"B"}, fails(ErrorNumber::readPastEnd)}},
            {"lone LF", "A\nB", {{"A"}, {"B"}, fails(ErrorNumber::readPastEnd)}},
            {"empty CR LF lines", "\r\n\r\n", {{""}, {""}, fails(ErrorNumber::readPastEnd)}},
            {"empty lone LF lines", "\n\n", {{""}, {""}, fails(ErrorNumber::readPastEnd)}},
            {"quotes and commas are text", "\"Q,R\" S\r\n", {{"\"Q,R\" S"}}},
            {"tab kept, byte 26 ends",
             "A\tB\x1a"
             "C\r\n",
             {{"A\tB"}, fails(ErrorNumber::readPastEnd)}},
            {"empty file", "", {fails(ErrorNumber::readPastEnd)}},
        },
        ReadKind::wholeLine);
}

// The mark ends the file without being consumed, so atEnd is true while a byte is still in the
// buffer, and stays true when asked again.
TEST(StationFileReader, AtEndBeforeTheByte26AndAfterTheLastLine) {
    auto dosFile = StationFileReader::fromBytes("LINE\r\n\x1a");
    EXPECT_FALSE(dosFile.atEnd());
    EXPECT_EQ(dosFile.readWholeLine(), "LINE");
    EXPECT_TRUE(dosFile.atEnd());

    auto unixFile = StationFileReader::fromBytes("LINE\n");
    EXPECT_EQ(unixFile.readWholeLine(), "LINE");
    EXPECT_TRUE(unixFile.atEnd());
}

// The size is tested before a byte is added and after the check for a line end: 32767 bytes
// followed by CR LF pass, and the 32768th byte gives the error. The rest of the line is then
// discarded, including a comma and the text after it, so the next read starts at "NEXT".
TEST(StationFileReader, AnItemOrLineOverTheLimitFailsWith15AndReadingGoesOnAfterItsLine) {
    const std::string longest(longestStationLine, 'x');
    const std::string over(longestStationLine + 1, 'x');
    expectReads(
        {
            {"longest item", longest + "\r\nNEXT\r\n", {{longest}, {"NEXT"}}},
            {"one byte over", over + "\r\nNEXT\r\n", {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"over, comma later on the line",
             over + ",B\nNEXT\n",
             {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"quoted over",
             "\"" + over + "\" A\r\nNEXT\r\n",
             {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"over, no line end",
             over,
             {fails(ErrorNumber::lineTooLong), fails(ErrorNumber::readPastEnd)}},
        },
        ReadKind::textItem);
    // The same limit for whole lines. Skipping stops at byte 26 as at the end of the file, so the
    // "NEXT" behind it is never reached and the second read fails with 62.
    expectReads(
        {
            {"longest line", longest + "\r\nNEXT\r\n", {{longest}, {"NEXT"}}},
            {"one byte over", over + "\r\nNEXT\r\n", {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"over, lone LF", over + "\nNEXT\n", {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"over, then byte 26",
             over + "\x1a"
                    "NEXT\r\n",
             {fails(ErrorNumber::lineTooLong), fails(ErrorNumber::readPastEnd)}},
        },
        ReadKind::wholeLine);
}

struct Contents {
    Station station;
    // In the order they were reported; the tests compare the order as well as the numbers.
    std::vector<ErrorNumber> errors;
};

// Reads into a newly made station, so a constituent the bytes do not name keeps its initial value.
// Failures do not stop the reading: the station and the error list are both filled to the end of
// the bytes.
Contents readContents(std::string bytes) {
    Contents result;
    auto file = StationFileReader::fromBytes(std::move(bytes));
    RecordingErrorTrap trap;
    readStationContents(file, result.station, trap);
    result.errors = trap.errors;
    return result;
}

double amplitudeOf(const Station& station, Constituent c) {
    return station.constants.H(c);
}
double epochOf(const Station& station, Constituent c) {
    return station.constants.k(c);
}

// The first five lines of a station file, CR LF ended, with the given units line.
std::string headerWithUnitsLine(const std::string& unitsLineText) {
    // The quotes keep the comma inside item 1. The next two lines hold no comma, so each is
    // exactly one item and the units line is the fourth line of the file.
    return "\"THE STATION, SOMEWHERE                             74  0.9 W\"\r\n"
           "LAT 40.7000 N\r\n"
           "AMPLITUDES IN FEET\r\n" +
           unitsLineText + "\r\nNAME     AMPLITUDE  EPOCH\r\n";
}
// A units line: the word, blanks up to character 19, and the time zone field from
// character 20 on.
std::string unitsLine(const std::string& word, const std::string& fromColumn20) {
    // For "FEET" this adds 15 blanks, which puts the field at character 20. The word must have at
    // most 19 characters, because the subtraction is unsigned; it needs 18 or fewer to have a
    // blank after it.
    return word + std::string(19 - word.size(), ' ') + fromColumn20;
}
// The six characters "  5.00" fill columns 20 to 25 exactly.
const std::string plainHeader = headerWithUnitsLine(unitsLine("FEET", "  5.00"));

// The amplitudes end at character 16 and the epochs at character 23, the last columns of their
// fields, so a field cut one column short would lose a digit here.
TEST(ReadStationContents, ReadsTheHeaderAndTheConstituents) {
    const Contents read = readContents(plainHeader +
                                       "M2         2.189  234.1\r\n"
                                       "S2         0.420  253.3\r\n"
                                       "K1         0.333  104.4");  // last line without line end
    EXPECT_EQ(read.errors, std::vector<ErrorNumber>{});
    EXPECT_EQ(read.station.header.headerLine1,
              "THE STATION, SOMEWHERE                             74  0.9 W");
    EXPECT_EQ(read.station.header.headerLine3, "AMPLITUDES IN FEET");
    EXPECT_EQ(read.station.header.timeZone, 5.0);
    EXPECT_EQ(read.station.header.unitLabel, "FEET");
    EXPECT_EQ(amplitudeOf(read.station, Constituent::M2), 2.189);
    EXPECT_EQ(epochOf(read.station, Constituent::M2), 234.1);
    EXPECT_EQ(amplitudeOf(read.station, Constituent::S2), 0.420);
    EXPECT_EQ(epochOf(read.station, Constituent::K1), 104.4);
}

// The three items and the units line fail with 62. The line therefore stays empty: it holds no
// blank, which gives the 5, while its time zone field reads as 0 without an error. The last 62 is
// the column headings line; the constituent loop does not run at all.
TEST(ReadStationContents, AnEmptyFileReports62_62_62_62_5_62) {
    const Contents read = readContents("");
    EXPECT_EQ(read.errors,
              (std::vector<ErrorNumber>{ErrorNumber::readPastEnd, ErrorNumber::readPastEnd,
                                        ErrorNumber::readPastEnd, ErrorNumber::readPastEnd,
                                        ErrorNumber::noBlank, ErrorNumber::readPastEnd}));
    EXPECT_EQ(read.station.header.unitLabel, "FEET");
    EXPECT_EQ(read.station.header.timeZone, 0.0);
    EXPECT_EQ(read.station.header.headerLine1, "");
}

TEST(ReadStationContents, ACommaInHeaderLine1ShiftsTheFileUnlessQuoted) {
    const std::string rest =
        "LAT 40.7000 N\r\n"
        "AMPLITUDES IN FEET +5 -3.5\r\n" +
        unitsLine("FEET", "  8.00") +
        "\r\n"
        "NAME     AMPLITUDE  EPOCH\r\n"
        "M2         2.189  234.1\r\n";

    // The unquoted comma makes "THE STATION" item 1 and "SOMEWHERE" item 2, so the LAT line
    // becomes item 3 and each later part is taken one line early.
    const Contents shifted = readContents("THE STATION, SOMEWHERE\r\n" + rest);
    EXPECT_EQ(shifted.station.header.headerLine1, "THE STATION");
    EXPECT_EQ(shifted.station.header.headerLine3, "LAT 40.7000 N");
    // The units line is the real line 3: characters 20 to 25 are "+5 -3." there.
    EXPECT_EQ(shifted.station.header.timeZone, 5.0);
    // The real units line is skipped as the column headings, and the real headings are read as a
    // constituent line. From the M2 line on, the file is back in step.
    EXPECT_EQ(amplitudeOf(shifted.station, Constituent::M2), 2.189);

    const Contents quoted = readContents("\"THE STATION, SOMEWHERE\"\r\n" + rest);
    EXPECT_EQ(quoted.station.header.headerLine1, "THE STATION, SOMEWHERE");
    EXPECT_EQ(quoted.station.header.headerLine3, "AMPLITUDES IN FEET +5 -3.5");
    EXPECT_EQ(quoted.station.header.timeZone, 8.0);
}

struct UnitsCase {
    std::string unitsLine;
    std::string unitLabel;
    double timeZone;
    std::vector<ErrorNumber> errors;
};

// The word is compared exactly, so another case or a longer word means feet. A line without any
// blank gives no word at all: "METRIC" alone reports 5 and stays in feet. "FEET FEET" has 9
// characters, so its time zone field is empty and gives 0 without an error. Of "+10.5XX" the field
// holds "+10.5X", and the number ends before the X.
TEST(ReadStationContents, TheUnitsLineGivesUnitLabelAndTimeZone) {
    const std::vector<UnitsCase> cases = {
        {unitsLine("METRIC", "  8.00"), "METERS", 8.0, {}},
        {unitsLine("metric", "  8.00"), "FEET", 8.0, {}},
        {unitsLine("METRICAL", "  8.00"), "FEET", 8.0, {}},
        {unitsLine(" METRIC", "  8.00"), "FEET", 8.0, {}},      // begins with a blank: empty word
        {"METRIC\t8.00", "FEET", 0.0, {ErrorNumber::noBlank}},  // a tab is no blank
        {"METRIC", "FEET", 0.0, {ErrorNumber::noBlank}},
        {"FEET FEET", "FEET", 0.0, {}},  // shorter than 20 characters
        {unitsLine("FEET", "   5.0"), "FEET", 5.0, {}},
        {unitsLine("FEET", "-1"), "FEET", -1.0, {}},
        {unitsLine("FEET", "+10.5XX"), "FEET", 10.5, {}},  // only 20..25 are read
        {unitsLine("FEET", "1E999"), "FEET", 0.0, {ErrorNumber::overflow}},
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE("units line [" + c.unitsLine + "]");
        const Contents read = readContents(headerWithUnitsLine(c.unitsLine));
        EXPECT_EQ(read.station.header.unitLabel, c.unitLabel);
        EXPECT_EQ(read.station.header.timeZone, c.timeZone);
        EXPECT_EQ(read.errors, c.errors);
    }
}

struct ConstituentCase {
    std::string name;
    std::string lines;  // the constituent lines
    // Zero where no line is stored under M2, which is the value the station starts with.
    double amplitudeM2;
    double epochM2;
    std::vector<ErrorNumber> errors;
};

// Only the blank, byte 32, ends a name: with a tab after it the name is "M2\t", which matches
// nothing. A name that matches nothing is passed over without an error; only a line holding no
// blank is reported. In the case with text after the field, "1.5ft" starts at character 10 and
// "120deg" fills 18 to 23, and each number ends before its letters.
TEST(ReadStationContents, ConstituentLinesMatchTheNameExactly) {
    const std::vector<ConstituentCase> cases = {
        {"M2", "M2       1.5     120\r\n", 1.5, 120.0, {}},
        {"lower case", "m2       1.5     120\r\n", 0.0, 0.0, {}},
        {"tab after the name", "M2\t      1.5     120\r\n", 0.0, 0.0, {}},
        {"leading blank", " M2      1.5     120\r\n", 0.0, 0.0, {}},
        {"name alone, no blank", "M2\r\n", 0.0, 0.0, {ErrorNumber::noBlank}},
        {"empty line", "\r\n", 0.0, 0.0, {ErrorNumber::noBlank}},
        {"the later line wins", "M2       1.5     120\r\nM2       2.5     130\r\n", 2.5, 130.0, {}},
        {"lone LF lines", "S2       9.9      99\nM2       1.5     120\n", 1.5, 120.0, {}},
        {"text after the field", "M2       1.5ft   120deg\r\n", 1.5, 120.0, {}},
        {"nothing after byte 26",
         "M2       1.5     120\r\n\x1aM2       2.5     130\r\n",
         1.5,
         120.0,
         {}},
    };
    for (const ConstituentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Contents read = readContents(plainHeader + c.lines);
        EXPECT_EQ(amplitudeOf(read.station, Constituent::M2), c.amplitudeM2);
        EXPECT_EQ(epochOf(read.station, Constituent::M2), c.epochM2);
        EXPECT_EQ(read.errors, c.errors);
    }
}

// Amplitude and epoch fail independently: S2 loses its amplitude but keeps the epoch 45, and N2
// the reverse. The M2 line comes first so that a value carried over would show as 1.5 or 120
// instead of 0.
TEST(ReadStationContents, AFailedFieldStoresZeroNotThePreviousLinesValue) {
    const Contents read = readContents(plainHeader +
                                       "M2       1.5     120\r\n"
                                       "S2       1E999    45\r\n"
                                       "N2       0.5      1E999\r\n");
    EXPECT_EQ(read.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow}));
    EXPECT_EQ(amplitudeOf(read.station, Constituent::S2), 0.0);
    EXPECT_EQ(epochOf(read.station, Constituent::S2), 45.0);
    EXPECT_EQ(amplitudeOf(read.station, Constituent::N2), 0.5);
    EXPECT_EQ(epochOf(read.station, Constituent::N2), 0.0);
}

// The 40000 bytes exceed the limit of 32767. The failed read leaves the M2 line as the current
// text, so M2 is stored again with the same values. That is why there is just one error, with no 5
// for a missing blank after it.
TEST(ReadStationContents, AnOverlongConstituentLineIsReportedAndTheNextLineRead) {
    const Contents read =
        readContents(plainHeader + "M2       1.5     120\r\n" + std::string(40000, 'x') + "\r\n" +
                     "S2       0.5      45\r\n");
    EXPECT_EQ(read.errors, std::vector<ErrorNumber>{ErrorNumber::lineTooLong});
    EXPECT_EQ(amplitudeOf(read.station, Constituent::M2), 1.5);
    EXPECT_EQ(amplitudeOf(read.station, Constituent::S2), 0.5);
}

// Binary mode keeps the CR LF pairs as they are in the file. A file that cannot be opened gives an
// empty string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string withoutCarriageReturns(std::string bytes) {
    std::erase(bytes, '\r');
    return bytes;
}

TEST(ReadStationContents, AFileWithLoneLineFeedsReadsAsItsCarriageReturnCopy) {
    const std::string sample =
        fileBytes(std::filesystem::path(ESTUVANE_SOURCE_DIR) / "examples/thebattery.txt");
    // Without a CR LF in the sample both copies would be the same bytes and the comparison would
    // prove nothing. This also stops the test when the sample could not be read.
    ASSERT_NE(sample.find("\r\n"), std::string::npos);
    const Contents dos = readContents(sample);
    const Contents unix = readContents(withoutCarriageReturns(sample));
    EXPECT_EQ(dos.errors, std::vector<ErrorNumber>{});
    EXPECT_EQ(unix.errors, std::vector<ErrorNumber>{});
    EXPECT_EQ(unix.station.header.headerLine1, dos.station.header.headerLine1);
    EXPECT_EQ(unix.station.header.headerLine3, dos.station.header.headerLine3);
    EXPECT_EQ(unix.station.header.timeZone, dos.station.header.timeZone);
    EXPECT_EQ(unix.station.header.unitLabel, dos.station.header.unitLabel);
    EXPECT_EQ(unix.station.constants.amplitude, dos.station.constants.amplitude);
    EXPECT_EQ(unix.station.constants.epoch, dos.station.constants.epoch);
    // Two stations full of zeros would compare equal too; this shows that constants were really
    // read.
    EXPECT_NE(dos.station.constants.H(Constituent::M2), 0.0);
}

// A directory of its own for each test, removed afterwards.
class StationFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A string of its own, because mkdtemp replaces the six X characters in place and so needs
        // writable memory.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "estuvane-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        // Passed so that failures do not throw: a test that writes no locked.txt makes the
        // permissions call fail.
        std::error_code ignored;
        std::filesystem::permissions(directory / "locked.txt", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(directory, ignored);
    }
    std::string pathOf(const std::string& name) const { return (directory / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned. Binary mode leaves the line ends as given.
        std::ofstream(directory / name, std::ios::binary) << bytes;
        return pathOf(name);
    }

    std::filesystem::path directory;
};

struct OpenCase {
    std::string name;
    std::string path;
    std::optional<ErrorNumber> errorNumber;  // none: opens
};

// A missing name gives 76 instead of 53 when its directory is missing too. The component of 300
// characters is longer than file systems commonly allow. The name with a NUL byte must be refused
// before any system call: passed on as a C string it would end at the NUL and open the existing
// station.txt.
TEST_F(StationFiles, OpenRefusesWhatIsNoRegularFileAndMapsTheSystemsErrors) {
    write("station.txt", plainHeader);
    std::filesystem::create_directory(directory / "folder");
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(pathOf("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(pathOf("station.txt"), directory / "link.txt");
    write("locked.txt", plainHeader);
    std::filesystem::permissions(directory / "locked.txt", std::filesystem::perms::none);

    std::vector<OpenCase> cases = {
        {"regular file", pathOf("station.txt"), std::nullopt},
        {"link to a regular file", pathOf("link.txt"), std::nullopt},
        {"missing file", pathOf("missing.txt"), ErrorNumber::fileNotFound},
        {"missing directory", pathOf("nodir/missing.txt"), ErrorNumber::pathNotFound},
        {"a file used as a directory", pathOf("station.txt/x"), ErrorNumber::pathNotFound},
        {"directory", pathOf("folder"), ErrorNumber::pathAccess},
        {"directory with slash", pathOf("folder") + "/", ErrorNumber::pathAccess},
        {"FIFO, without blocking", pathOf("pipe"), ErrorNumber::pathAccess},
        {"device", "/dev/null", ErrorNumber::pathAccess},
        {"component too long", pathOf(std::string(300, 'a')), ErrorNumber::badFileName},
        {"NUL byte in the name", pathOf("station.txt") + std::string(1, '\0') + "x",
         ErrorNumber::badFileName},
    };
    // Permission bits do not stop root.
    if (geteuid() != 0)
        cases.push_back({"unreadable", pathOf("locked.txt"), ErrorNumber::permissionDenied});

    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = StationFileReader::open(c.path);
        if (!c.errorNumber) {
            ASSERT_TRUE(opened.has_value()) << "error " << opened.error();
        } else {
            ASSERT_FALSE(opened.has_value());
            EXPECT_EQ(opened.error(), *c.errorNumber);
        }
    }
}

// Items and lines share one position: the comma is consumed with "ONE" and the LF with "TWO", so
// the line read starts at "LINE" and not with an empty line.
TEST_F(StationFiles, AnOpenedFileReadsAsItsBytes) {
    auto opened = StationFileReader::open(write("station.txt", "ONE,TWO\nLINE\r\n"));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->readTextItem(), "ONE");
    EXPECT_EQ(opened->readTextItem(), "TWO");
    EXPECT_EQ(opened->readWholeLine(), "LINE");
    EXPECT_TRUE(opened->atEnd());
}

TEST_F(StationFiles, ReadingAcrossChunksLosesNoByte) {
    // Lines of every length around the reader's chunk boundaries.
    std::string bytes;
    std::vector<std::string> lines;
    // At least 300 KB against chunks of 64 KB crosses four chunk boundaries. The modulus keeps
    // each length below 30000, under the limit of 32767, so no line may fail with 15.
    for (std::size_t length = 0; bytes.size() < std::size_t{300} * 1024;
         length = (length + 997) % 30000) {
        // The letter changes from line to line, so bytes taken from a neighbouring line show up in
        // the comparison.
        lines.push_back(std::string(length, static_cast<char>('a' + lines.size() % 26)));
        // The line is already counted here: the first makes the size 1 and gets CR LF, the second
        // gets a lone LF, and so on in turn.
        bytes += lines.back() + (lines.size() % 2 ? "\r\n" : "\n");
    }
    auto opened = StationFileReader::open(write("long.txt", bytes));
    ASSERT_TRUE(opened.has_value());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        // Stops at the first difference, since one lost byte could put the following lines out of
        // step as well.
        ASSERT_EQ(opened->readWholeLine(), lines[i]);
    }
    EXPECT_TRUE(opened->atEnd());
}

// The high-water mark of the whole process, in KiB on Linux. It never falls, so only the
// difference between two calls tells something about the code between them.
long peakResidentKibibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Zero bytes are neither blanks, commas nor line ends, so item 1 fails with 15 at byte 32768 and
// the skip runs through the rest of the file. What follows finds the end, which gives the errors
// of an empty file from the second one on.
TEST_F(StationFiles, A200MegabyteFileWithoutLineEndIsReadInBoundedMemory) {
    // A sparse file: 200 MB of zero bytes without taking the disk space.
    const std::string path = pathOf("huge.txt");
    const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, 200L * 1024 * 1024), 0);
    ::close(descriptor);

    const long peakBefore = peakResidentKibibytes();
    auto opened = StationFileReader::open(path);
    ASSERT_TRUE(opened.has_value());
    Station station;
    RecordingErrorTrap trap;
    readStationContents(*opened, station, trap);
    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::lineTooLong, ErrorNumber::readPastEnd,
                                        ErrorNumber::readPastEnd, ErrorNumber::readPastEnd,
                                        ErrorNumber::noBlank, ErrorNumber::readPastEnd}));
    // The limit is 8 MiB for a file of 200 MiB, so holding the file, or even a tenth of it, in
    // memory would fail.
    EXPECT_LT(peakResidentKibibytes() - peakBefore, 8 * 1024);
}

// The order of the members matters: the trap is built on the screen, and the dialogue on the
// screen, the console and the trap, so those must be declared first.
struct Session {
    ScreenModel screen;
    ScreenErrorTrap trap{screen};
    ScriptedConsole console;
    Dialogue dialogue{screen, console, trap};
    PageHeading heading;
    Station station;

    explicit Session(std::vector<std::string> script) : console(std::move(script)) {
        heading.lines[0] = "TITLE LINE";
    }
    // Can be called again in one session: the screen is cleared each time, while the script goes
    // on with its next answer.
    StationRead read() { return readStationFile(dialogue, heading, station); }
    std::size_t promptsAsked() const { return console.shownScreens().size(); }
};

// The headings take rows 1 and 2 and the prompt row 3. After the typed name and the line end of
// the trap the cursor is on row 5, where the message goes; 5 - 2 = 3 is the row to blank and ask
// on again. The recorded screens count rows from 0, rowTrimmed from 1.
TEST_F(StationFiles, AWrongNameShowsTheRetypeMessageAndThePromptAgainOnItsRow) {
    const std::string good = write("station.txt", plainHeader + "M2       1.5     120\r\n");
    Session session({pathOf("missing.txt"), good});
    EXPECT_EQ(session.read(), StationRead::stationRead);

    ASSERT_EQ(session.promptsAsked(), 2u);
    const auto& retry = session.console.shownScreens()[1];
    EXPECT_EQ(retry[0], "TITLE LINE");
    EXPECT_EQ(retry[2], "DATA FILE NAME =");  // the row was blanked and the prompt rewritten
    EXPECT_EQ(retry[3], "");
    EXPECT_EQ(retry[4], "FILE NOT FOUND - RETYPE");

    EXPECT_EQ(session.screen.rowTrimmed(3), "DATA FILE NAME = " + good);
    // The message stays, because the accepted name only moves the cursor to row 4 and nothing is
    // written on row 5 after it.
    EXPECT_EQ(session.screen.rowTrimmed(5), "FILE NOT FOUND - RETYPE");
    EXPECT_EQ(session.screen.cursorRow(), 4);
    EXPECT_EQ(session.heading.lines[2], session.station.header.headerLine1);
    EXPECT_EQ(session.station.constants.H(Constituent::M2), 1.5);
}

TEST_F(StationFiles, AnyOtherOpenErrorLeavesItsMessageAndThePromptFollowsIt) {
    std::filesystem::create_directory(directory / "folder");
    const std::string good = write("station.txt", plainHeader);
    Session session({pathOf("folder"), good});
    EXPECT_EQ(session.read(), StationRead::stationRead);
    ASSERT_EQ(session.promptsAsked(), 2u);
    // Index 3 is row 4, below the first prompt. The cursor is not moved back for this error, so
    // the new prompt continues on the row of the message.
    EXPECT_EQ(session.console.shownScreens()[1][3], "ERR0R # 75 DATA FILE NAME =");
    EXPECT_EQ(session.screen.rowTrimmed(4), "ERR0R # 75 DATA FILE NAME = " + good);
}

struct EndCase {
    std::string answer;
    bool ends;
};

// Blanks and quotes around an answer do not count as part of the name, so " \"QQ\"" ends the
// program. "Q Q" does not, because its second character is a blank. The number of prompts tells
// the cases apart, as the result is programEnds in both.
TEST_F(StationFiles, AnEmptyNameOrOneBeginningWithQQEndsTheProgram) {
    const std::vector<EndCase> cases = {
        {"", true},       {"   ", true},     {"QQ", true}, {"qq", true},   {"qQx", true},
        {"QQ.txt", true}, {" \"QQ\"", true}, {"Q", false}, {"AQQ", false}, {"Q Q", false},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    // The answers are relative names, so a file called "Q" in the directory the tests were started
    // from would otherwise be opened.
    std::filesystem::current_path(directory);
    for (const EndCase& c : cases) {
        SCOPED_TRACE("answer [" + c.answer + "]");
        // The names that do not end the program are looked for (and not found) in the
        // test's empty directory; the end of input then ends it at the next prompt.
        Session session({c.answer});
        EXPECT_EQ(session.read(), StationRead::programEnds);
        EXPECT_EQ(session.promptsAsked(), c.ends ? 1u : 2u);
    }
    // Must come before TearDown, which removes this directory; later tests would otherwise run in
    // one that no longer exists.
    std::filesystem::current_path(previous);
}

TEST_F(StationFiles, EachStationStartsFromNothing) {
    const std::string first = write("first.txt", plainHeader + "K1       0.3      90\r\n");
    const std::string second = write("second.txt",
                                     "\"SECOND\"\r\nX\r\nY\r\n"
                                     "METRIC 8.00\r\nNAME\r\n"
                                     "M2       1.5     120\r\n");
    Session session({first, second});
    ASSERT_EQ(session.read(), StationRead::stationRead);
    EXPECT_EQ(session.station.constants.H(Constituent::K1), 0.3);
    // Reading a file does not set this value, so finding 0 after the second read shows that the
    // whole station was reset and not just overwritten.
    session.station.results.meanRange = 4.0;

    ASSERT_EQ(session.read(), StationRead::stationRead);
    // The second file has no K1 line, so the 0.3 of the first would still be here without the
    // reset.
    EXPECT_EQ(session.station.constants.H(Constituent::K1), 0.0);
    EXPECT_EQ(session.station.constants.H(Constituent::M2), 1.5);
    EXPECT_EQ(session.station.results.meanRange, 0.0);
    EXPECT_EQ(session.station.header.unitLabel, "METERS");
    EXPECT_EQ(session.heading.lines[2], "SECOND");
}

// A file that opens counts as read even when each part of it fails: the dialogue does not ask
// again, and the errors stand on the screen in the order they were reported.
TEST_F(StationFiles, TheErrorsOfAnEmptyFileStandSideBySideBelowThePrompt) {
    Session session({write("empty.txt", "")});
    ASSERT_EQ(session.read(), StationRead::stationRead);
    EXPECT_EQ(session.screen.rowTrimmed(4),
              "ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 5 ERR0R # 62");
    EXPECT_EQ(session.heading.lines[2], "");
}

}  // namespace
}  // namespace estuvane
