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
const TideSpan december{std::chrono::sys_days{2026y / 12 / 1}, 2, 8.0};
const UtcHours start = spanStart(december);
const std::vector<TideExtreme> fixtureTides{
    {start + 4.0 + 32.0 / 60.0, 11.2345, TideKind::high, TideRank::higher},
    {start + 10.0 + 58.4 / 60.0, 4.1, TideKind::low, TideRank::higher},
    {start + 17.0 + 0.6 / 60.0, 9.8765, TideKind::high, TideRank::single},
    {start + 23.0 + 59.7 / 60.0, -1.05, TideKind::low, TideRank::lower},
};
const TideHeading seattle{"SEATTLE, PUGET SOUND, WASHINGTON", "FEET"};

TEST(TideTable, TextTableForPeople) {
    std::ostringstream out;
    writeTideTableText(out, seattle, december, fixtureTides);
    EXPECT_EQ(out.str(),
              "High and low waters at SEATTLE, PUGET SOUND, WASHINGTON\n"
              "2026-12-01 to 2026-12-02, zone time UTC-08:00, heights in feet above MLLW\n"
              "\n"
              "date        time     height  tide\n"
              "2026-12-01  04:32     11.235  higher high\n"
              "2026-12-01  10:58      4.100  higher low\n"
              "2026-12-01  17:01      9.877  high\n"
              "2026-12-02  00:00     -1.050  lower low\n");
}

TEST(TideTable, CsvColumnsWithUtcEndingInZ) {
    std::ostringstream out;
    writeTideTableCsv(out, seattle, december, fixtureTides);
    EXPECT_EQ(out.str(),
              "time_local,time_utc,type,height,unit,rank\r\n"
              "2026-12-01T04:32,2026-12-01T12:32Z,high,11.235,ft,higher\r\n"
              "2026-12-01T10:58,2026-12-01T18:58Z,low,4.100,ft,higher\r\n"
              "2026-12-01T17:01,2026-12-02T01:01Z,high,9.877,ft,\r\n"
              "2026-12-02T00:00,2026-12-02T08:00Z,low,-1.050,ft,lower\r\n");
}

TEST(TideTable, JsonHasTheKeysOfTheCsv) {
    std::ostringstream out;
    writeTideTableJson(out, {"HONOLULU", "METERS"}, december, fixtureTides);
    const auto rows = nlohmann::json::parse(out.str());
    ASSERT_EQ(rows.size(), fixtureTides.size());
    EXPECT_EQ(rows[0].dump(), R"({"height":11.235,"rank":"higher","time_local":"2026-12-01T04:32",)"
                              R"("time_utc":"2026-12-01T12:32Z","type":"high","unit":"m"})");
    EXPECT_TRUE(rows[2]["rank"].is_null());
    EXPECT_EQ(rows[3]["height"].get<double>(), -1.05);
    // The keys keep the order of the CSV columns.
    EXPECT_TRUE(out.str().find("\"time_local\"") < out.str().find("\"rank\""));
}

TEST(TideTable, EmptySpanIsAHeaderOnly) {
    std::ostringstream csv;
    std::ostringstream json;
    writeTideTableCsv(csv, seattle, december, {});
    writeTideTableJson(json, seattle, december, {});
    EXPECT_EQ(csv.str(), "time_local,time_utc,type,height,unit,rank\r\n");
    EXPECT_EQ(json.str(), "[]\n");
}

TEST(TideTable, SmallFormatters) {
    struct Case {
        double height;
        std::string_view text;
    };
    for (const Case& c : std::vector<Case>{{11.2345, "11.235"},  // 11.2345 is just above
                                           {-0.0004, "0.000"},
                                           {-0.0006, "-0.001"},
                                           {0.0, "0.000"},
                                           {123.4, "123.400"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatTideHeight(c.height), c.text);
    }
    EXPECT_EQ(tideName(TideKind::low, TideRank::lower), "lower low");
    EXPECT_EQ(tideName(TideKind::high, TideRank::single), "high");
    EXPECT_EQ(heightUnitSymbol("METERS"), "m");
    EXPECT_EQ(heightUnitSymbol("FEET"), "ft");
}

TEST(TideTable, StationNameStopsBeforeTheLongitude) {
    struct Case {
        std::string_view headerLine1;
        std::string_view name;
    };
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

}  // namespace
}  // namespace estuvane
