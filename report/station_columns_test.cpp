/*
 * Checks the column table against the manual page and against itself, then calls the identity
 * column functions on StationReduction objects filled in by hand. No station file is read; the
 * manual is the one file opened, found through ESTUVANE_SOURCE_DIR.
 */
#include "report/station_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace estuvane {
namespace {

// The words of the manual page's bold lines (".B", ".BR", ".BI"), where the columns and
// the step names are listed.
std::set<std::string> boldWordsOfTheManual() {
    // If the file cannot be opened, the loop does not run and the set stays empty, which the
    // caller asserts against.
    std::ifstream in(std::string(ESTUVANE_SOURCE_DIR) + "/man/estuvane.1");
    std::set<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(".B")) continue;
        std::string word;
        // The added blank ends the last word of the line, so it is inserted without a second
        // insert after the loop.
        for (const char c : line + ' ') {
            // Any other character ends a word. Upper case is left out, so the macro name itself
            // adds nothing: ".BR phase_age_h ," gives just "phase_age_h".
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
                word += c;
            } else if (!word.empty()) {
                words.insert(word);
                word.clear();
            }
        }
    }
    return words;
}

TEST(StationColumns, TheManualNamesEveryColumnAndStep) {
    const std::set<std::string> documented = boldWordsOfTheManual();
    ASSERT_FALSE(documented.empty());
    for (const StationColumn& column : stationColumns()) {
        EXPECT_TRUE(documented.contains(std::string(column.name))) << column.name;
    }
    // The field table is checked apart from the columns, since a field such as stationLongitude
    // has no resultColumn entry there.
    for (const ResultFieldRow& field : resultFields) {
        EXPECT_TRUE(documented.contains(std::string(field.name))) << field.name;
    }
}

TEST(StationColumns, EachNameOnceAndValueColumnsReadable) {
    std::set<std::string_view> names;
    for (const StationColumn& column : stationColumns()) {
        SCOPED_TRACE(column.name);
        EXPECT_TRUE(names.insert(column.name).second);
        // The comparison works both ways: appendCsvRow calls the function of a value column
        // without a null check, and the two list columns must have none.
        EXPECT_EQ(column.kind == ColumnKind::value, column.value != nullptr);
    }
}

// The file's west-positive longitude and zone turned east positive, the longitude into
// (-180, 180], never a negative zero; the name alone without the longitude's columns.
TEST(StationColumns, StationNamedEastPositiveAsIso8601HasIt) {
    struct Row {
        double westDegrees;
        double zoneHoursWest;
        double eastDegrees;
        double utcOffsetHours;
    };
    // 185 west is -185 east, which std::remainder brings to 175. 180 west comes out as -180, the
    // excluded end of the range, and is turned into 180.
    const Row rows[] = {
        {122.34, 8.0, -122.34, -8.0},     {-135.34, -9.0, 135.34, 9.0}, {0.0, 0.0, 0.0, 0.0},
        {180.0, 12.0, 180.0, -12.0},      {-180.0, -12.0, 180.0, 12.0}, {185.0, -11.5, 175.0, 11.5},
        {-175.167, -13.0, 175.167, 13.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.westDegrees);
        StationReduction reduction;
        // The longitude is read from the results but the zone from the header, so both places are
        // filled.
        reduction.station.results.stationLongitude = row.westDegrees;
        reduction.station.header.zone = ZoneOffset::fromWestHours(row.zoneHoursWest);
        const ColumnValue east = longitudeEastColumn(reduction);
        const ColumnValue offset = utcOffsetColumn(reduction);
        ASSERT_EQ(east.kind, ColumnValue::Kind::number);
        EXPECT_NEAR(east.number, row.eastDegrees, 1e-12);
        // -0.0 compares equal to 0.0, so the checks on the value cannot see a negative zero;
        // signbit can.
        EXPECT_FALSE(std::signbit(east.number) && east.number == 0.0);
        EXPECT_EQ(offset.number, row.utcOffsetHours);
        EXPECT_FALSE(std::signbit(offset.number) && offset.number == 0.0);
    }

    StationReduction reduction;
    // The name ends at character 34 and blanks run to character 51, so the longitude starts at 52,
    // where stationNameColumn cuts before it trims both ends.
    reduction.station.header.headerLine1 =
        "  SEATTLE, PUGET SOUND, WASHINGTON                 122 20.4 W";
    reduction.station.header.unit = HeightUnit::metres;
    EXPECT_EQ(stationNameColumn(reduction).text, "SEATTLE, PUGET SOUND, WASHINGTON");
    EXPECT_EQ(headerLine1Column(reduction).text, reduction.station.header.headerLine1);
    EXPECT_EQ(unitSymbolColumn(reduction).text, "m");
    reduction.station.header.unit = HeightUnit::feet;
    EXPECT_EQ(unitSymbolColumn(reduction).text, "ft");
}

}  // namespace
}  // namespace estuvane
