/*
 * Pins the text, CSV and JSON forms of the tide table, and the small formatters behind them, to
 * literal expected output. The first four tests wrap one fixture of four tides in a TideTable with
 * tablesOf, under a heading from headingOf, and compare whole strings or search for telling lines.
 * The fixture constants build on each other, december, then start, then fixtureTides, so their
 * order of definition must stay. The later tests feed huge heights, an empty list, and rows of
 * input with the expected text.
 */
#include "report/tide_table.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

using namespace std::chrono_literals;

// Three tides across a zone midnight that is not UTC's, a tide with no rank and one
// below the datum.
const TideSpan december{std::chrono::sys_days{2026y / 12 / 1}, 2,
                        TideZone::fixed(ZoneOffset::fromWestHours(8.0))};
// Tide times are offsets from this instant, 00:00 of 1 December in the zone, which is 08:00 UTC.
const UtcHours start = spanStart(december);
const std::vector<DatumTide> fixtureTides{
    {start + 4.0 + 32.0 / 60.0, 11.2345, TideKind::high, TideRank::higher},
    {start + 10.0 + 58.4 / 60.0, 4.1, TideKind::low, TideRank::higher},
    {start + 17.0 + 0.6 / 60.0, 9.8765, TideKind::high, TideRank::single},
    {start + 23.0 + 59.7 / 60.0, -1.05, TideKind::low, TideRank::lower},
};
// Leaves datumName at its default "MLLW" and publishedAbovePredicted empty, so the expected
// outputs name MLLW with no published datum beside it.
TideHeading headingOf(std::string name, std::string text, HeightUnit unit) {
    TideHeading heading;
    heading.stationName = std::move(name);
    heading.stationText = std::move(text);
    heading.unit = unit;
    return heading;
}
const TideHeading seattleHeading = headingOf("SEATTLE, PUGET SOUND, WASHINGTON",
                                             "SEATTLE, PUGET SOUND, WASHINGTON", HeightUnit::feet);

// Builds a list of one table from all the fixture tides. smallPairs matches them by index and may
// be shorter than the fixture: a tide past its end is not marked, so {false, true} marks just the
// second of the four.
std::vector<TideTable> tablesOf(const TideHeading& heading, const TideSpan& span,
                                std::vector<bool> smallPairs = {}) {
    TideTable table{heading, span, {}};
    for (std::size_t i = 0; i < fixtureTides.size(); ++i) {
        table.tides.push_back({fixtureTides[i], i < smallPairs.size() && smallPairs[i]});
    }
    return {table};
}

// The whole text is compared, so column widths and the blank repeated dates are part of the test.
// 11.2345 shows as 11.2 feet, and the tide of rank single is named plain "high".
TEST(TideTable, TextTableByCalendarDay) {
    std::ostringstream out;
    writeTideTableText(out, tablesOf(seattleHeading, december));
    EXPECT_EQ(out.str(),
              "High and low waters at SEATTLE, PUGET SOUND, WASHINGTON\n"
              "2026-12-01 to 2026-12-02, zone time UTC-08:00, heights in feet above MLLW\n"
              "Higher and lower rank the tides within their tidal day (the datums' day)\n"
              "\n"
              "date            time            height  tide\n"
              "2026-12-01 Tue  04:32-08:00      11.2  H  higher high\n"
              "                10:58-08:00       4.1  L  higher low\n"
              "                17:01-08:00       9.9  H  high\n"
              "2026-12-02 Wed  00:00-08:00      -1.1  L  lower low\n");
}

// Two stations, a block each; the small pairs marked and explained.
TEST(TideTable, TextTableMarksSmallPairsAndSeparatesStations) {
    // Marks the 10:58 and 17:01 tides. The second station has no marks, so the explanation of the
    // asterisk comes from the first station alone.
    auto tables = tablesOf(seattleHeading, december, {false, true, true, false});
    auto metric = tablesOf(headingOf("HONOLULU", "HONOLULU", HeightUnit::metres), december);
    tables.push_back(metric.front());
    std::ostringstream out;
    writeTideTableText(out, tables);
    const std::string text = out.str();
    EXPECT_NE(text.find("; * a small pair the datums do not count\n"), std::string::npos);
    // The mark follows the full name of the tide and leaves the columns before it unmoved.
    EXPECT_NE(text.find("                10:58-08:00       4.1  L  higher low *\n"),
              std::string::npos);
    // Exactly one blank line parts the last tide of a station from the next heading.
    EXPECT_NE(text.find("lower low\n\nHigh and low waters at HONOLULU\n"), std::string::npos);
    // Metres are shown with two decimals where feet have one, so 11.2345 becomes 11.23 in a column
    // of the same width.
    EXPECT_NE(text.find("2026-12-01 Tue  04:32-08:00     11.23  H  higher high\n"),
              std::string::npos);
}

// Heights keep three decimals here, 4.1 as 4.100, unlike the rounded text table. A single rank
// leaves its field empty, and the commas in the station's name force quotes round it. UTC is eight
// hours ahead, so 17:01 on the 1st is 01:01Z on the 2nd.
TEST(TideTable, CsvColumnsWithOffsetsAndUtcEndingInZ) {
    std::ostringstream out;
    writeTideTableCsv(out, tablesOf(seattleHeading, december, {false, true}));
    EXPECT_EQ(out.str(),
              "time_local,time_utc,type,height,unit,rank,datum,small_pair,station\r\n"
              "2026-12-01T04:32-08:00,2026-12-01T12:32Z,high,11.235,ft,higher,MLLW,no,"
              "\"SEATTLE, PUGET SOUND, WASHINGTON\"\r\n"
              "2026-12-01T10:58-08:00,2026-12-01T18:58Z,low,4.100,ft,higher,MLLW,yes,"
              "\"SEATTLE, PUGET SOUND, WASHINGTON\"\r\n"
              "2026-12-01T17:01-08:00,2026-12-02T01:01Z,high,9.877,ft,,MLLW,no,"
              "\"SEATTLE, PUGET SOUND, WASHINGTON\"\r\n"
              "2026-12-02T00:00-08:00,2026-12-02T08:00Z,low,-1.050,ft,lower,MLLW,no,"
              "\"SEATTLE, PUGET SOUND, WASHINGTON\"\r\n");
}

// The two names of the heading differ on purpose: the expected station is the UTF-8 stationText,
// not the "TROMS?" of stationName.
TEST(TideTable, JsonHasTheKeysOfTheCsv) {
    std::ostringstream out;
    writeTideTableJson(
        out, tablesOf(headingOf("TROMS?", "TROMS\xc3\x98", HeightUnit::metres), december));
    // Parsing proves the output well formed, but nlohmann::json sorts object keys by name, so
    // dump() below shows them alphabetically. The order as written can be seen only in the raw
    // text.
    const auto rows = nlohmann::json::parse(out.str());
    ASSERT_EQ(rows.size(), fixtureTides.size());
    EXPECT_EQ(rows[0].dump(),
              "{\"datum\":\"MLLW\",\"height\":11.235,\"rank\":\"higher\",\"small_pair\":false,"
              "\"station\":\"TROMS\xc3\x98\",\"time_local\":\"2026-12-01T04:32-08:00\","
              "\"time_utc\":\"2026-12-01T12:32Z\",\"type\":\"high\",\"unit\":\"m\"}");
    EXPECT_TRUE(rows[2]["rank"].is_null());
    // Exact equality holds because the written decimal parses back to the double nearest -1.05,
    // the one the literal gives.
    EXPECT_EQ(rows[3]["height"].get<double>(), -1.05);
    // The keys keep the order of the CSV columns.
    EXPECT_TRUE(out.str().find("\"time_local\"") < out.str().find("\"rank\""));
}

// A height of any size the station file holds is written whole: every digit in CSV, the
// same number in JSON.
TEST(TideTable, HugeHeightsAreWrittenWhole) {
    // No double equals 1e35, and the nearest one has the digits expected below. -2.5e300 needs 301
    // digits before the point, so a writer with a short fixed buffer would fail on it.
    const std::vector<DatumTide> huge{
        {fixtureTides[0].time, 1e35, TideKind::high, TideRank::single},
        {fixtureTides[1].time, -2.5e300, TideKind::low, TideRank::single}};
    TideTable table{headingOf("HONOLULU", "HONOLULU", HeightUnit::feet), december, {}};
    for (const DatumTide& tide : huge) table.tides.push_back({tide, false});
    const std::vector<TideTable> tables{table};
    std::ostringstream csv, json, text;
    writeTideTableCsv(csv, tables);
    writeTideTableJson(json, tables);
    writeTideTableText(text, tables);
    EXPECT_NE(text.str().find("99999999999999996863366107917975552.0  H"), std::string::npos)
        << text.str();
    EXPECT_NE(csv.str().find(",high,99999999999999996863366107917975552.000,ft,"),
              std::string::npos)
        << csv.str();
    const auto rows = nlohmann::json::parse(json.str());
    // JSON may write the number in another notation, so the parsed value is compared and not its
    // text.
    EXPECT_EQ(rows[0]["height"].get<double>(), 1e35);
    EXPECT_EQ(rows[1]["height"].get<double>(), -2.5e300);
}

// The list holds no tables at all. The CSV still has its header row and the JSON is still a valid,
// empty array, so a reader of either needs no special case.
TEST(TideTable, EmptySpanIsAHeaderOnly) {
    std::ostringstream csv;
    std::ostringstream json;
    writeTideTableCsv(csv, {});
    writeTideTableJson(json, {});
    EXPECT_EQ(csv.str(), "time_local,time_utc,type,height,unit,rank,datum,small_pair,station\r\n");
    EXPECT_EQ(json.str(), "[]\n");
}

TEST(TideTable, SmallFormatters) {
    struct Case {
        double height;
        std::string_view text;
    };
    // The two small negatives lie on either side of half a thousandth: -0.0004 rounds to zero and
    // must lose its sign, while -0.0006 rounds to -0.001 and keeps it.
    for (const Case& c : std::vector<Case>{{11.2345, "11.235"},  // 11.2345 is just above
                                           {-0.0004, "0.000"},
                                           {-0.0006, "-0.001"},
                                           {0.0, "0.000"},
                                           {123.4, "123.400"},
                                           {1e35, "99999999999999996863366107917975552.000"},
                                           {-1e35, "-99999999999999996863366107917975552.000"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatTideHeight(c.height), c.text);
    }
    EXPECT_EQ(tideName(TideKind::low, TideRank::lower), "lower low");
    EXPECT_EQ(tideName(TideKind::high, TideRank::single), "high");
    struct Rounded {
        double height;
        HeightUnit unit;
        std::string_view text;
    };
    // The unit sets the number of decimals, so zero without a sign is checked for both: -0.04 feet
    // gives "0.0" and -0.004 metres gives "0.00".
    for (const Rounded& c :
         std::vector<Rounded>{{11.25, HeightUnit::feet, "11.2"},  // 11.25 is below
                              {-0.04, HeightUnit::feet, "0.0"},
                              {-0.004, HeightUnit::metres, "0.00"},
                              {3.456, HeightUnit::metres, "3.46"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatTableHeight(c.height, c.unit), c.text);
    }
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    // Inside a quoted field each quote is doubled, and the field gains an outer pair.
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("plain"), "plain");
}

TEST(TideTable, StationNameStopsBeforeTheLongitude) {
    struct Case {
        std::string_view headerLine1;
        std::string_view name;
    };
    // The longitude starts at character 52, so at most 51 characters make the name: of the 52
    // letters below, the final Z is cut. A line blank up to the longitude gives the longitude's
    // own text and not an empty name.
    const std::vector<Case> cases{
        {"SEATTLE, PUGET SOUND, WASHINGTON                   122 20.4 W",
         "SEATTLE, PUGET SOUND, WASHINGTON"},
        {"  HONOLULU", "HONOLULU"},
        {"", ""},
        {std::string_view("BREST\x1b[31m\xe9", 11), "BREST?[31m?"},
        // A name that fills the first 51 characters keeps all of them.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ  1 2.0 E",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"                                                    74  0.9 W", "74  0.9 W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printableStationName(c.headerLine1), c.name);
    }
}

// Valid UTF-8 is kept as it is; anything else falls back to the printable name.
TEST(TideTable, StationTextKeepsValidUtf8) {
    struct Case {
        std::string_view headerLine1;
        std::string_view text;
    };
    // The fallback puts one '?' for each byte, not for each character: the three bytes of the
    // surrogate give three. C2 85 is well-formed UTF-8 and still falls back, because it encodes a
    // control character.
    const std::vector<Case> cases{
        {"TROMS\xc3\x98, NORWAY", "TROMS\xc3\x98, NORWAY"},
        {"\xe6\x9d\xb1\xe4\xba\xac", "\xe6\x9d\xb1\xe4\xba\xac"},
        {"TROMS\xd8", "TROMS?"},    // Latin-1, not UTF-8
        {"A\xc0\xaf", "A??"},       // an overlong '/'
        {"A\xed\xa0\x80", "A???"},  // a surrogate
        {"A\xc2\x85", "A??"},       // a C1 control
        {"A\xe2\x82", "A??"},       // cut short
        {"BREST\x1b[31m", "BREST?[31m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stationNameText(c.headerLine1), c.text);
    }
}

}  // namespace
}  // namespace estuvane
