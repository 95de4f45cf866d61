/*
 * Tests the station writer through the text it returns. A valid baseline station is built by
 * principalStation, the table tests change a few of its fields for each row, and linesOf splits
 * the result so that single lines can be compared. The first test also sends the bytes back
 * through StationFileReader and checkStation, which ties the writer's columns to what the reader
 * takes. The remaining tests cover rounding at the edges of the fields and the messages for
 * refused values.
 */
#include "station/station_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/station_check.h"
#include "test_support/recording_trap.h"

namespace estuvane {
namespace {

StationToWrite principalStation() {
    StationToWrite station;
    station.name = "THE BATTERY, NEW YORK HARBOR, NEW YORK";
    station.source = "TEST";
    station.longitude = Longitude::fromWestDegrees(74.0 + 0.9 / 60.0);
    station.zone = ZoneOffset::fromWestHours(5);
    for (Constituent c : {Constituent::M2, Constituent::S2, Constituent::K1, Constituent::O1}) {
        station.constituents[static_cast<std::size_t>(c)] = WrittenConstituent{1.0, 10.0};
    }
    return station;
}

// Text after the last CR LF is not returned as a line; it shows up as a start that falls short of
// the size. That check is an EXPECT because gtest's ASSERT macros need a function returning void.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos;
         end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    return lines;
}

TEST(WriteStationFile, WritesTheHeaderInTheReadersColumns) {
    const auto bytes = writeStationFile(principalStation());
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    const std::vector<std::string> lines = linesOf(*bytes);
    // Nine lines are two header items, the heading with the zone, the units line, the column
    // headings and four constituents. The count is asserted first because the indexing below
    // depends on it.
    ASSERT_EQ(lines.size(), 9U);
    // The name has 38 characters and gets 13 blanks to reach 51; the fourteenth blank belongs to
    // the right-aligned " 74".
    EXPECT_EQ(lines[0], "\"THE BATTERY, NEW YORK HARBOR, NEW YORK              74  0.9 W\"");
    EXPECT_EQ(lines[1], "\"TEST\"");
    EXPECT_EQ(lines[2], "AMPLITUDES IN FEET - EPOCHS FOR STANDARD TIME MERIDIAN +5 H");
    EXPECT_EQ(lines[3], "FEET                 5.00");
    EXPECT_EQ(lines[4], "NAME     AMPLITUDE  EPOCH");
    EXPECT_EQ(lines[5], "M2         1.000   10.0");
    EXPECT_EQ(lines[8], "O1         1.000   10.0");

    // What the reader and the check take from it.
    auto file = StationFileReader::fromBytes(*bytes);
    const StationCheck check = checkStation(file);
    EXPECT_TRUE(check.clean());
    ASSERT_TRUE(check.longitude.read.has_value());
    // The longitude has been through text and back, so it is compared within a tolerance.
    EXPECT_NEAR(check.longitude.read.value_or(Longitude{}).westDegrees(), 74.015, 1e-12);
    EXPECT_EQ(check.zone.westHours(), 5.0);
}

TEST(WriteStationFile, LongitudesZonesAndUnits) {
    // The rows include both zeros, which must give west, and two values just below a whole degree.
    // 179.99999 rounds to 108000 tenths of a minute and so carries to 180 degrees while staying
    // east.
    const struct {
        double longitudeEast;
        double utcOffset;
        HeightUnit unit;
        std::string longitudeText;  // characters 52 to 61
        std::string zoneLine;
        std::string zoneText;  // in header item 3
    } cases[] = {
        {-122.34, -8, HeightUnit::metres, "122 20.4 W", "METRIC               8.00", "+8"},
        {139.77, 9, HeightUnit::feet, "139 46.2 E", "FEET                -9.00", "-9"},
        {0.0, 0, HeightUnit::feet, "  0  0.0 W", "FEET                 0.00", "0"},
        {-0.0, 5.75, HeightUnit::feet, "  0  0.0 W", "FEET                -5.75", "-5.75"},
        {179.99999, -12, HeightUnit::feet, "180  0.0 E", "FEET                12.00", "+12"},
        {-70.999999, -3.5, HeightUnit::feet, " 71  0.0 W", "FEET                 3.50", "+3.5"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.longitudeText);
        StationToWrite station = principalStation();
        station.name = std::string(1, 'X');
        station.longitude = Longitude::fromEastDegrees(row.longitudeEast);
        station.zone = ZoneOffset::fromEastHours(row.utcOffset);
        station.unit = row.unit;
        const auto bytes = writeStationFile(station);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
        const std::vector<std::string> lines = linesOf(*bytes);
        // The opening quote takes index 0 of the line, so character 52 of the item is also index
        // 52.
        EXPECT_EQ(lines[0].substr(52, 10), row.longitudeText);
        EXPECT_EQ(lines[3], row.zoneLine);
        // The word before the zone and the " H" after it make the search match the whole number,
        // so "+3" could not pass for "+3.5".
        std::string meridian = "MERIDIAN ";
        meridian += row.zoneText;
        meridian += " H";
        EXPECT_NE(lines[2].find(meridian), std::string::npos) << lines[2];
        EXPECT_NE(lines[2].find(row.unit == HeightUnit::metres ? "IN METERS" : "IN FEET"),
                  std::string::npos);
    }
}

TEST(WriteStationFile, NumbersTakeTheirFieldsOrAreRefused) {
    // The rows follow the loss of decimals as amplitudes grow and the wrapping of epochs. -0.004
    // becomes 359.996, rounds to "360.00" and is written as 0.0. The three refused rows are too
    // large after rounding, too large outright, and negative.
    const struct {
        double amplitude;
        double epoch;
        std::string line;  // the M2 line; empty when refused
    } cases[] = {
        {3.516, 138.7, "M2         3.516  138.7"},
        {0.0, 0.0, "M2         0.000    0.0"},
        {11.58549, 206.94, "M2       11.5855 206.94"},
        {1234.5678, 359.996, "M2       1234.57    0.0"},
        {9999.99, 720.25, "M2       9999.99   0.25"},
        {0.00004, -0.004, "M2         0.000    0.0"},
        {2.5, -90, "M2         2.500  270.0"},
        {9999.996, 1, ""},
        {12345, 1, ""},
        {-0.5, 1, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.amplitude);
        StationToWrite station = principalStation();
        // Slot 1 belongs to M2, whose line is the first after the five heading lines, hence index
        // 5 below.
        station.constituents[1] = WrittenConstituent{row.amplitude, row.epoch};
        const auto bytes = writeStationFile(station);
        if (row.line.empty()) {
            ASSERT_FALSE(bytes.has_value());
            EXPECT_NE(bytes.error().message.find("does not fit characters 10 to 16"),
                      std::string::npos);
            continue;
        }
        ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
        EXPECT_EQ(linesOf(*bytes)[5], row.line);
    }
}

TEST(WriteStationFile, RefusesANameOrPlaceThatDoesNotFit) {
    // Each row breaks one rule and keeps the other fields valid, so the order of the writer's
    // checks does not affect which message appears. The name with \xC3\x89 is short enough but
    // holds bytes outside ASCII.
    const struct {
        std::string name;
        double longitudeEast;
        double utcOffset;
        std::string fragment;
    } cases[] = {
        {std::string(51, 'N'), 0, 0, "at most 50 fit"},
        {"A \"QUOTED\" NAME", 0, 0, "no double quote"},
        {"CAF\xC3\x89", 0, 0, "only printable ASCII"},
        {"X", 180.5, 0, "not between -180 and 180"},
        {"X", 0, 14.5, "between -14 and 14"},
        {"X", 0, 5.333, "in hundredths"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fragment);
        StationToWrite station = principalStation();
        station.name = row.name;
        station.longitude = Longitude::fromEastDegrees(row.longitudeEast);
        station.zone = ZoneOffset::fromEastHours(row.utcOffset);
        const auto bytes = writeStationFile(station);
        ASSERT_FALSE(bytes.has_value());
        EXPECT_NE(bytes.error().message.find(row.fragment), std::string::npos)
            << bytes.error().message;
    }
    // Fifty characters is the longest name accepted, the counterpart of the 51 refused in the
    // first row.
    StationToWrite fifty = principalStation();
    fifty.name = std::string(50, 'N');
    EXPECT_TRUE(writeStationFile(fifty).has_value());
}

}  // namespace
}  // namespace estuvane
