/*
 * Exercises the station file reader from single reads up to whole files. The first tests push
 * tables of bytes through expectReads, where one reader serves all reads of a case, so each read
 * depends on where the one before stopped. The next group mostly uses the local readContents,
 * which takes the same bytes through the trap entry point and the batch entry point and compares
 * the two before the test looks at the values. The last tests check failure positions, opening by
 * name, reads that break off, chunk boundaries and the memory used for a huge file.
 */
#include "station/station_file.h"
#include "platform/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/memory_files.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"
#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

// One expected read: a text, or the error number it fails with.
struct Read {
    // Compared only when error is empty; for an expected failure the text is ignored.
    std::string text;
    std::optional<ErrorNumber> error = std::nullopt;  // none: the read gives text
};
// Lets a table mix texts and failures: {"ABC"} leaves error empty and expects a text, while
// fails(...) sets it and expects that number.
Read fails(ErrorNumber number) {
    return {"", number};
}

struct ReaderCase {
    std::string name;
    std::string bytes;
    // Expected results in reading order. The list may stop before the bytes do; whatever follows
    // the last listed read is then not checked.
    std::vector<Read> reads;
};

enum class ReadKind { textItem, wholeLine };

// Runs each case on a reader of its own. A read that takes one byte too many or too few shows up
// in the next read of the same case, which is why many tables list a further item or the failure
// at the end.
void expectReads(const std::vector<ReaderCase>& cases, ReadKind kind) {
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = StationFileReader::fromBytes(c.bytes);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            // Counted from 1, so the trace of a failed check names the read as one would count it
            // in the table.
            SCOPED_TRACE("read " + std::to_string(i + 1));
            const auto got =
                kind == ReadKind::textItem ? file.readTextItem() : file.readWholeLine();
            if (const std::optional<ErrorNumber> expected = c.reads[i].error) {
                // ASSERT and not EXPECT, because error() may be called only when there is no
                // value, and dereferencing below only when there is one. A failed ASSERT leaves
                // the whole function, so the cases after it are not run.
                ASSERT_FALSE(got.has_value()) << "read [" << *got << "]";
                EXPECT_EQ(got.error(), *expected);
            } else {
                ASSERT_TRUE(got.has_value()) << "error " << got.error();
                EXPECT_EQ(*got, c.reads[i].text);
            }
        }
    }
}

// Cases for one item at a time. In "AB\r\r\nC" the first CR ends AB, the CR LF after it ends an
// empty item, and C runs to the end. Blanks followed by the end give an empty item and not a
// failure, because the end is tested before the blanks are skipped; the next read then fails.
// After a closing quote only blanks, one comma or one line end are taken, so the X in "\"A\" X" is
// left as the next item.
TEST(ReadTextItem, LineEndsQuotesCommasAndTheEnd) {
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

// Unlike an item, a whole line keeps its blanks, tabs, quotes and commas, since the scan stops
// only at CR, LF and the byte 26. Fields are later cut from it by column, so trimming at the front
// would shift them.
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

// The loop over constituent lines runs until atEnd. If a closing byte 26, or the position after a
// last line end, did not count as the end, the loop would make one more pass and report a read
// past the end for an ordinary file.
TEST(StationFileReader, AtEndBeforeTheByte26AndAfterTheLastLine) {
    auto dosFile = StationFileReader::fromBytes("LINE\r\n\x1a");
    EXPECT_FALSE(dosFile.atEnd());
    // The result compares equal to the text only when it holds a value, so a failed read fails
    // this check too.
    EXPECT_EQ(dosFile.readWholeLine(), "LINE");
    EXPECT_TRUE(dosFile.atEnd());

    auto unixFile = StationFileReader::fromBytes("LINE\n");
    EXPECT_EQ(unixFile.readWholeLine(), "LINE");
    EXPECT_TRUE(unixFile.atEnd());
}

// The limit is 32767 bytes. Exactly that many are accepted; one more makes scanUntil stop with
// cap, and the read must then skip to a place where the next read starts cleanly.
TEST(StationFileReader, AnItemOrLineOverTheLimitFailsWith15AndReadingGoesOnAfterItsLine) {
    const std::string longest(longestStationLine, 'x');
    const std::string over(longestStationLine + 1, 'x');
    // 32765 bytes, so that with the CR LF kept inside the quotes the item has exactly 32767 and
    // still fits.
    const std::string shortByTwo(longestStationLine - 2, 'x');
    // An unquoted item at the cap still succeeds if only blanks lie between it and a comma or line
    // end. A tab is not a blank in this sense, so one tab after 32767 bytes is enough to fail.
    // After a failure the rest of the line goes too, so the B behind an overlong item is not
    // returned as an item.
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
            // Trailing blanks are no part of an item, and do not count against the limit.
            {"longest item, then blanks", longest + "   \r\nNEXT\r\n", {{longest}, {"NEXT"}}},
            {"longest item, blanks, comma", longest + "  ,B\r\n", {{longest}, {"B"}}},
            {"longest item, blanks, more text",
             longest + "  y\r\nNEXT\r\n",
             {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"longest item, a tab after it",
             longest + "\t\r\nNEXT\r\n",
             {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            // A quoted item ends at its closing quote: the line skipped is the one that
            // quote stands on, even when the item holds line ends beyond the limit.
            {"quoted over, holding a line end",
             "\"" + over + "\r\nSTILL, QUOTED\" A\r\nNEXT\r\n",
             {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"quoted over, then a comma",
             "\"" + over + "\",B\r\nNEXT\r\n",
             {fails(ErrorNumber::lineTooLong), {"NEXT"}}},
            {"quoted over, never closed",
             "\"" + over + "\r\nREST\r\n",
             {fails(ErrorNumber::lineTooLong), fails(ErrorNumber::readPastEnd)}},
            {"quoted longest, holding a line end",
             "\"" + shortByTwo + "\r\n\"\r\nNEXT",
             {{shortByTwo + "\r\n"}, {"NEXT"}}},
            {"over, no line end",
             over,
             {fails(ErrorNumber::lineTooLong), fails(ErrorNumber::readPastEnd)}},
        },
        ReadKind::textItem);
    // A whole line has no allowance for trailing blanks, because they belong to its text. With a
    // byte 26 after the overlong text, the skip stops in front of that byte, which stays next, so
    // the following read fails at the end and NEXT is not reached.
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

// What one reading gave: the station and the error numbers in the order they were reported.
struct Contents {
    Station station;
    std::vector<ErrorNumber> errors;
};

// Keeps the numbers and drops line and item, so that batch failures can be compared with the trap,
// which is handed the number alone.
std::vector<ErrorNumber> errorsOf(const StationFileRead& read) {
    std::vector<ErrorNumber> numbers;
    numbers.reserve(read.failures.size());
    for (const StationReadFailure& failure : read.failures) numbers.push_back(failure.number);
    return numbers;
}

// The file read through the trap, as the dialogue reads it, and through the batch
// entry point: both must give the same station and the same errors.
Contents readContents(const std::string& bytes) {
    // The result returned is the one read through the trap; the batch result serves for comparison
    // and is then dropped.
    Contents result;
    auto file = StationFileReader::fromBytes(bytes);
    RecordingErrorTrap trap;
    // readStationContents writes into the station as it finds it, while the batch entry point
    // resets its own first. Both must start from a reset station for the comparison below to be
    // fair.
    resetStation(result.station);
    readStationContents(file, result.station, trap);
    result.errors = trap.errors;

    const StationFileRead batch = readStationBytes(bytes);
    // EXPECT is required here: the ASSERT forms return without a value and do not compile in a
    // function that returns Contents. Values can be compared exactly, since both readings parse
    // the same bytes with the same code.
    EXPECT_EQ(errorsOf(batch), result.errors);
    EXPECT_EQ(batch.station.header.headerLine1, result.station.header.headerLine1);
    EXPECT_EQ(batch.station.header.zone, result.station.header.zone);
    EXPECT_EQ(batch.station.constants.amplitude, result.station.constants.amplitude);
    EXPECT_EQ(batch.station.constants.epoch, result.station.constants.epoch);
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
    // The first line is quoted because it holds a comma, which would otherwise split it into two
    // items and move all later steps down by one. The units line is inserted as given, so a test
    // can pass one that is too short or malformed.
    return "\"THE STATION, SOMEWHERE                             74  0.9 W\"\r\n"
           "LAT 40.7000 N\r\n"
           "AMPLITUDES IN FEET\r\n" +
           unitsLineText + "\r\nNAME     AMPLITUDE  EPOCH\r\n";
}
// A units line: the word, blanks up to character 19, and the time zone field from
// character 20 on.
std::string unitsLine(const std::string& word, const std::string& fromColumn20) {
    // The word may have at most 19 characters: the subtraction is unsigned, and a longer word
    // would ask for an enormous number of blanks. FEET gets 15 blanks, which puts the first
    // character of the field at 20.
    return word + std::string(19 - word.size(), ' ') + fromColumn20;
}
const std::string plainHeader = headerWithUnitsLine(unitsLine("FEET", "  5.00"));

// Each constituent has its amplitude within characters 10 to 16 and its epoch within 18 to 23;
// 2.189 stands at 12 to 16 and 234.1 at 19 to 23. The K1 line has no line end, so it also shows
// that a last line closed by the end of the file is stored.
TEST(ReadStationContents, ReadsTheHeaderAndTheConstituents) {
    const Contents read = readContents(plainHeader +
                                       "M2         2.189  234.1\r\n"
                                       "S2         0.420  253.3\r\n"
                                       "K1         0.333  104.4");  // last line without line end
    EXPECT_EQ(read.errors, std::vector<ErrorNumber>{});
    EXPECT_EQ(read.station.header.headerLine1,
              "THE STATION, SOMEWHERE                             74  0.9 W");
    EXPECT_EQ(read.station.header.headerLine3, "AMPLITUDES IN FEET");
    // 0.9 minutes are 0.015 degrees, so the longitude is 74.015 degrees west.
    EXPECT_EQ(read.station.header.longitude, Longitude::fromWestDegrees(74.0 + 0.9 / 60.0));
    EXPECT_EQ(read.station.header.zone.westHours(), 5.0);
    EXPECT_EQ(read.station.header.unit, HeightUnit::feet);
    // Exact comparison: the field must be converted to the same double as the literal in this
    // source.
    EXPECT_EQ(amplitudeOf(read.station, Constituent::M2), 2.189);
    EXPECT_EQ(epochOf(read.station, Constituent::M2), 234.1);
    EXPECT_EQ(amplitudeOf(read.station, Constituent::S2), 0.420);
    EXPECT_EQ(epochOf(read.station, Constituent::K1), 104.4);
}

// The numbers in the name follow the steps: three items, the units line, the units word and the
// headings line. The word fails with 5 because the empty line holds no blank, while an empty time
// zone field counts as 0 without a failure. The constituent loop makes no pass.
TEST(ReadStationContents, AnEmptyFileReports62_62_62_62_5_62) {
    const Contents read = readContents("");
    EXPECT_EQ(read.errors,
              (std::vector<ErrorNumber>{ErrorNumber::readPastEnd, ErrorNumber::readPastEnd,
                                        ErrorNumber::readPastEnd, ErrorNumber::readPastEnd,
                                        ErrorNumber::noBlank, ErrorNumber::readPastEnd}));
    // The failed units word stays empty, and any word other than METRIC means feet.
    EXPECT_EQ(read.station.header.unit, HeightUnit::feet);
    EXPECT_EQ(read.station.header.zone.westHours(), 0.0);
    EXPECT_EQ(read.station.header.headerLine1, "");
}

// Unquoted, the first line yields the items "THE STATION" and "SOMEWHERE", so "LAT 40.7000 N"
// becomes the third. The amplitudes line is then read as the units line, and the real units line
// is skipped as the headings.
TEST(ReadStationContents, ACommaInHeaderLine1ShiftsTheFileUnlessQuoted) {
    const std::string rest =
        "LAT 40.7000 N\r\n"
        "AMPLITUDES IN FEET +5 -3.5\r\n" +
        unitsLine("FEET", "  8.00") +
        "\r\n"
        "NAME     AMPLITUDE  EPOCH\r\n"
        "M2         2.189  234.1\r\n";

    const Contents shifted = readContents("THE STATION, SOMEWHERE\r\n" + rest);
    EXPECT_EQ(shifted.station.header.headerLine1, "THE STATION");
    EXPECT_EQ(shifted.station.header.headerLine3, "LAT 40.7000 N");
    // The units line is the real line 3: characters 20 to 25 are "+5 -3." there.
    EXPECT_EQ(shifted.station.header.zone.westHours(), 5.0);
    // Constituents are found by name and not by line count, so M2 still gets its value although
    // the headings line goes through the constituent loop before it.
    EXPECT_EQ(amplitudeOf(shifted.station, Constituent::M2), 2.189);

    const Contents quoted = readContents("\"THE STATION, SOMEWHERE\"\r\n" + rest);
    EXPECT_EQ(quoted.station.header.headerLine1, "THE STATION, SOMEWHERE");
    EXPECT_EQ(quoted.station.header.headerLine3, "AMPLITUDES IN FEET +5 -3.5");
    // With the comma inside quotes the steps meet their own lines again, and the zone comes from
    // the real units line: 8 and not 5.
    EXPECT_EQ(quoted.station.header.zone.westHours(), 8.0);
}

// One units line with what it must give. A failed step leaves the reset value, so a case with an
// error also fixes the fallback: feet for the word, 0 for the zone.
struct UnitsCase {
    std::string unitsLine;
    HeightUnit unit;
    double timeZone;
    std::vector<ErrorNumber> errors;
};

// The word must match METRIC in full and in case; METRICAL and a word after a leading blank both
// mean feet. "METRIC\t8.00" has no blank, so the word fails, and with 11 characters it does not
// reach the zone field, which gives 0 without a second error. Of "+10.5XX" the field takes
// "+10.5X", and the number ends before the X.
TEST(ReadStationContents, TheUnitsLineGivesUnitLabelAndTimeZone) {
    const std::vector<UnitsCase> cases = {
        {unitsLine("METRIC", "  8.00"), HeightUnit::metres, 8.0, {}},
        {unitsLine("metric", "  8.00"), HeightUnit::feet, 8.0, {}},
        {unitsLine("METRICAL", "  8.00"), HeightUnit::feet, 8.0, {}},
        {unitsLine(" METRIC", "  8.00"),
         HeightUnit::feet,
         8.0,
         {}},  // begins with a blank: empty word
        {"METRIC\t8.00", HeightUnit::feet, 0.0, {ErrorNumber::noBlank}},  // a tab is no blank
        {"METRIC", HeightUnit::feet, 0.0, {ErrorNumber::noBlank}},
        {"FEET FEET", HeightUnit::feet, 0.0, {}},  // shorter than 20 characters
        {unitsLine("FEET", "   5.0"), HeightUnit::feet, 5.0, {}},
        {unitsLine("FEET", "-1"), HeightUnit::feet, -1.0, {}},
        {unitsLine("FEET", "+10.5XX"), HeightUnit::feet, 10.5, {}},  // only 20..25 are read
        {unitsLine("FEET", "1E999"), HeightUnit::feet, 0.0, {ErrorNumber::overflow}},
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE("units line [" + c.unitsLine + "]");
        // The file stops after the headings line, so each error in the list comes from the units
        // line.
        const Contents read = readContents(headerWithUnitsLine(c.unitsLine));
        EXPECT_EQ(read.station.header.unit, c.unit);
        EXPECT_EQ(read.station.header.zone.westHours(), c.timeZone);
        EXPECT_EQ(read.errors, c.errors);
    }
}

struct ConstituentCase {
    std::string name;
    std::string lines;  // the constituent lines
    // Zero here and in epochM2 means that nothing was stored for M2, as the reset station holds 0.
    double amplitudeM2;
    double epochM2;
    std::vector<ErrorNumber> errors;
};

// The name is all text before the first blank, so "M2\t" and the empty name of a line that starts
// with a blank match no constituent. A line without a blank reports one error, not three: its
// number fields are empty and read as 0. Numbers end at the first character that cannot continue
// them, so "1.5ft" gives 1.5 and "120deg" gives 120.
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

// 40000 bytes exceed the limit of 32767. The failed read leaves the M2 line as the current one, so
// its fields are cut and stored a second time with the same result, and no further error is added.
// S2 shows that reading resumed right after the overlong line.
TEST(ReadStationContents, AnOverlongConstituentLineIsReportedAndTheNextLineRead) {
    const Contents read =
        readContents(plainHeader + "M2       1.5     120\r\n" + std::string(40000, 'x') + "\r\n" +
                     "S2       0.5      45\r\n");
    EXPECT_EQ(read.errors, std::vector<ErrorNumber>{ErrorNumber::lineTooLong});
    EXPECT_EQ(amplitudeOf(read.station, Constituent::M2), 1.5);
    EXPECT_EQ(amplitudeOf(read.station, Constituent::S2), 0.5);
}

// Binary mode keeps CR LF as it stands on disk. A file that cannot be opened gives an empty
// string, which the caller's search for CR LF then catches.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Works on its own copy. It suits text whose CRs each precede an LF; a CR standing alone would
// vanish and join two lines.
std::string withoutCarriageReturns(std::string bytes) {
    std::erase(bytes, '\r');
    return bytes;
}

TEST(ReadStationContents, AFileWithLoneLineFeedsReadsAsItsCarriageReturnCopy) {
    const std::string sample =
        fileBytes(std::filesystem::path(ESTUVANE_SOURCE_DIR) / "examples/thebattery.txt");
    // Without a CR LF in the sample both copies would be identical and the comparison would prove
    // nothing.
    ASSERT_NE(sample.find("\r\n"), std::string::npos);
    const Contents dos = readContents(sample);
    const Contents unix = readContents(withoutCarriageReturns(sample));
    EXPECT_EQ(dos.errors, std::vector<ErrorNumber>{});
    EXPECT_EQ(unix.errors, std::vector<ErrorNumber>{});
    EXPECT_EQ(unix.station.header.headerLine1, dos.station.header.headerLine1);
    EXPECT_EQ(unix.station.header.headerLine3, dos.station.header.headerLine3);
    EXPECT_EQ(unix.station.header.zone, dos.station.header.zone);
    EXPECT_EQ(unix.station.header.unit, dos.station.header.unit);
    EXPECT_EQ(unix.station.constants.amplitude, dos.station.constants.amplitude);
    EXPECT_EQ(unix.station.constants.epoch, dos.station.constants.epoch);
    // Guards against two empty stations passing as equal.
    EXPECT_NE(dos.station.constants.H(Constituent::M2), 0.0);
}

TEST(ReadStationBytes, EachFailureNamesItsLineAndWhatItRead) {
    const StationFileRead read = readStationBytes(
        "\"A STATION,\r\nON TWO LINES\"\r\n"  // lines 1 and 2: one quoted item
        "LAT 40.7000 N\r\n"                   // line 3
        "AMPLITUDES IN FEET\r\n"              // line 4
        "FEET               1E999\r\n"        // line 5: the units line
        "NAME     AMPLITUDE  EPOCH\r\n"       // line 6
        "M2       1.5     120\r\n"            // line 7
        "K1\r\n"                              // line 8: a name alone
        "O1       1E999    45\n"              // line 9
        "S2       0.5      1D999");           // line 10
    const std::vector<StationReadFailure> expected = {
        {ErrorNumber::overflow, 5, StationItem::timeZone},
        {ErrorNumber::noBlank, 8, StationItem::constituentName},
        {ErrorNumber::overflow, 9, StationItem::amplitude},
        {ErrorNumber::overflow, 10, StationItem::epoch},
    };
    // Must hold before the loop, which indexes both lists by the same counter.
    ASSERT_EQ(read.failures.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("failure " + std::to_string(i + 1));
        EXPECT_EQ(read.failures[i].number, expected[i].number);
        EXPECT_EQ(read.failures[i].lineNumber, expected[i].lineNumber);
        // The names are distinct, so comparing them is as strict as comparing the items, and a
        // mismatch prints readable text.
        EXPECT_EQ(stationItemName(read.failures[i].item), stationItemName(expected[i].item));
    }
    EXPECT_EQ(read.station.header.headerLine1, "A STATION,\r\nON TWO LINES");
    EXPECT_EQ(read.station.constants.H(Constituent::M2), 1.5);
    EXPECT_EQ(read.station.constants.H(Constituent::O1), 0.0);
    EXPECT_EQ(read.station.constants.k(Constituent::O1), 45.0);
}

// Separates two kinds of failure: one of the open makes the call itself fail with its number,
// while one inside the file would still return a station with a list of failures. The good file
// therefore has both checked.
TEST(ReadStationFileAt, ReadsByNameOrGivesTheOpensErrorNumber) {
    MemoryFiles files;
    files.add("good.txt", plainHeader + "M2       1.5     120\r\n");
    files.refuse("folder", ErrorNumber::pathAccess);

    const auto good = readStationFileAt("good.txt", files);
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(good->failures.empty());
    EXPECT_EQ(good->station.constants.H(Constituent::M2), 1.5);
    EXPECT_EQ(good->station.header.headerLine3, "AMPLITUDES IN FEET");

    const auto refused = readStationFileAt("folder", files);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), ErrorNumber::pathAccess);
    const auto missing = readStationFileAt("missing.txt", files);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), ErrorNumber::fileNotFound);
}

// A read that fails part way is a failure of the file, never its end: wherever it comes,
// the station is marked failed with 57 at the line where reading stopped.
TEST(ReadStationFileAt, AFailedReadIsAFailureNotTheEndOfTheFile) {
    // Seven complete lines: five of header and two constituents.
    const std::string whole = plainHeader + "M2       1.5     120\r\nS2       0.5      90\r\n";
    const struct {
        std::size_t bytesBeforeFailure;
        std::size_t line;
    } rows[] = {{0, 1}, {plainHeader.size(), 6}, {whole.size(), 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytesBeforeFailure);
        MemoryFiles files;
        files.addFailing("disk.txt", whole.substr(0, row.bytesBeforeFailure), EIO);
        const auto read = readStationFileAt("disk.txt", files);
        // The open succeeded, so the call returns a value even though the read failed later.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->readError, EIO);
        ASSERT_FALSE(read->failures.empty());
        // The read failure is reported after the constituent loop, so it comes last, behind
        // failures that the early end caused in other steps.
        const StationReadFailure& last = read->failures.back();
        EXPECT_EQ(last.number, ErrorNumber::deviceIoError);
        EXPECT_EQ(last.item, StationItem::fileRead);
        EXPECT_EQ(last.lineNumber, row.line);
    }
    // The same bytes without the failing read: no errno and no failures, so those above stem from
    // the failed read and not from the text.
    MemoryFiles files;
    files.add("whole.txt", whole);
    const auto read = readStationFileAt("whole.txt", files);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->readError, 0);
    EXPECT_TRUE(read->failures.empty());
}

TEST(StationFileReader, ReadingAcrossChunksLosesNoByte) {
    // Lines of every length around the reader's chunk boundaries.
    std::string bytes;
    std::vector<std::string> lines;
    // Lengths run 0, 997, 1994 and so on up to 24925, which stays below the line limit. Together
    // they exceed 300 KiB, so a reader with 64 KiB chunks refills several times, and in the middle
    // of lines.
    for (std::size_t length = 0; bytes.size() < std::size_t{300} * 1024;
         length = (length + 997) % 30000) {
        // Neighbouring lines use different letters, so a byte lost, repeated or taken from the
        // wrong line changes the text compared.
        lines.push_back(std::string(length, static_cast<char>('a' + lines.size() % 26)));
        // The size is taken after the push, so the first line ends in CR LF, the second in a lone
        // LF, and so on in turn.
        bytes += lines.back() + (lines.size() % 2 ? "\r\n" : "\n");
    }
    // A chunk that an earlier reader filled with other bytes, as a batch hands it on.
    StationFileReader earlier(memoryFile(std::string(std::size_t{200} * 1024, 'Z')));
    // 200 KiB without a line end pass the limit, so the read fails and the skip then runs through
    // the remaining chunks to the end of the file.
    EXPECT_EQ(earlier.readWholeLine(), std::unexpected(ErrorNumber::lineTooLong));
    EXPECT_TRUE(earlier.atEnd());
    // releaseChunk can be called only on a reader given up with std::move. The string keeps its
    // full chunk size, so the next reader does not resize it and starts with the old bytes still
    // in place.
    std::string usedChunk = std::move(earlier).releaseChunk();
    ASSERT_FALSE(usedChunk.empty());

    struct Way {
        std::string name;
        StationFileReader file;
    };
    // Filled by push_back of temporaries: a reader owns its file through a unique_ptr and cannot
    // be copied, which an initializer list would require.
    std::vector<Way> ways;
    ways.push_back({"held in memory", StationFileReader::fromBytes(bytes)});
    ways.push_back({"read in chunks", StationFileReader(memoryFile(bytes))});
    ways.push_back({"through a used chunk", StationFileReader(memoryFile(bytes), usedChunk)});
    for (Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            // Checked before each read, so a CR LF counted as two lines, or a line end lost at a
            // refill, shows at the line where it happens.
            EXPECT_EQ(way.file.position().line, i + 1);
            ASSERT_EQ(way.file.readWholeLine(), lines[i]);
        }
        EXPECT_TRUE(way.file.atEnd());
    }
}

// The highest resident size the process has reached so far, which Linux gives in KiB. It does not
// fall when memory is released, so the difference of two calls shows growth beyond the earlier
// peak.
long peakResidentKibibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Zero bytes are neither blanks, commas, quotes nor line ends, so the whole file is one item. The
// reader should hold one 64 KiB chunk and at most 32767 bytes of that item while it skips the
// rest.
TEST(ReadStationFileAt, A200MegabyteFileWithoutLineEndIsReadInBoundedMemory) {
    // A sparse file: 200 MB of zero bytes without taking the disk space.
    const TemporaryDirectory directory;
    const std::string path = directory.pathOf("huge.txt");
    const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(descriptor, 0);
    // Extending an empty file this way makes it read as zeros; 200 * 1024 * 1024 is 209715200
    // bytes.
    ASSERT_EQ(ftruncate(descriptor, 200L * 1024 * 1024), 0);
    ::close(descriptor);

    const long peakBefore = peakResidentKibibytes();
    const auto read = readStationFileAt(path, systemFiles());
    ASSERT_TRUE(read.has_value());
    // The list of an empty file except for its first entry: item 1 is too long, and skipping the
    // rest of its line uses up the file, so the later steps find nothing.
    EXPECT_EQ(errorsOf(*read),
              (std::vector<ErrorNumber>{ErrorNumber::lineTooLong, ErrorNumber::readPastEnd,
                                        ErrorNumber::readPastEnd, ErrorNumber::readPastEnd,
                                        ErrorNumber::noBlank, ErrorNumber::readPastEnd}));
    // 8 MiB leaves room for the allocator and the test itself, yet is far below the 200 MB that
    // keeping the file would take.
    EXPECT_LT(peakResidentKibibytes() - peakBefore, 8 * 1024);
}

}  // namespace
}  // namespace estuvane
