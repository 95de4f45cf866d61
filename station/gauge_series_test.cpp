/*
 * Runs readGaugeSeries over small CSV texts held in two tables, one of texts it must accept and
 * one of texts it must refuse. An accepted text is checked for its unit, UTC times, heights,
 * missing count and sample interval. A refused one is checked for the place of the error and a
 * fragment of its message. Each row is traced by name, so a failure says which text caused it.
 */
#include "station/gauge_series.h"

#include <gtest/gtest.h>

#include <string>

namespace estuvane {
namespace {

TEST(GaugeSeriesTest, ReadsTimesHeightsUnitsAndGaps) {
    struct Row {
        const char* name;
        std::string text;
        SeriesOptions options;
        HeightUnit unit;
        // Only rows that hold a height have an entry here, so its length equals that of heights.
        std::vector<double> hoursAfterStart;  // 2010-01-01 00:00 UTC
        std::vector<double> heights;
        // Counts rows present without a height; an interval with no row at all adds nothing.
        std::size_t missing;
        double stepMinutes;
    };
    const UtcHours start = utcHoursOf(2010, 1, 1);
    // The step comes from the times of every row, those without a height included: the CO-OPS row
    // keeps heights 12 minutes apart, yet its step is 6. Its 10:00 with the offset -10 becomes
    // 20:00 UTC. In the feet row, 05:00-02 is 07:00 UTC, and the absent 06:00 leaves the step at
    // 60 and the missing count at 0.
    const Row rows[] = {
        {"plain, offsets, a gap of an empty height",
         "time,height_m\n2010-01-01T00:00:00+00:00,1.25\n2010-01-01T01:00:00+00:00,\n"
         "2010-01-01T02:00:00+00:00,1.5\n",
         {},
         HeightUnit::metres,
         {0.0, 2.0},
         {1.25, 1.5},
         1,
         60.0},
        {"comments, a heading in feet, a gap of whole intervals, zone offsets",
         "# Tuktoyaktuk\n\ntime,Height (ft)\n# skipped\n2010-01-01T02:00-02:00,1\n"
         "2010-01-01T03:00-0200,2\n2010-01-01T05:00-02,3\n",
         {},
         HeightUnit::feet,
         {4.0, 5.0, 7.0},
         {1.0, 2.0, 3.0},
         0,
         60.0},
        {"CO-OPS: no unit nor zone in the file, NaN, CR LF, six minutes",
         "Date Time, Water Level, Sigma, O or I (for verified), F, R, L, Quality\r\n"
         "2010-01-01 10:00,1.237,0.003,0,0,0,0,v\r\n2010-01-01 10:06,NaN,0.003,0,0,0,0,v\r\n"
         "2010-01-01 10:12, 1.5 ,0.003,0,0,0,0,v\r\n",
         {10.0 * -1.0, HeightUnit::metres},
         HeightUnit::metres,
         {20.0, 20.2},
         {1.237, 1.5},
         1,
         6.0},
        {"quoted fields, seconds with a fraction, Z",
         "\"time\",\"height_metres\"\n\"2010-01-01T00:00:00.000Z\",\"0.5\"\n"
         "\"2010-01-01T00:01:00.0Z\",\"-0.5\"\n",
         {},
         HeightUnit::metres,
         {0.0, 1.0 / 60.0},
         {0.5, -0.5},
         0,
         1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto series = readGaugeSeries(row.text, row.options);
        // Must be an ASSERT: the lines below dereference the result, which is undefined when it
        // holds an error.
        ASSERT_TRUE(series.has_value()) << series.error().place << ": " << series.error().message;
        EXPECT_EQ(series->unit, row.unit);
        ASSERT_EQ(series->times.size(), row.hoursAfterStart.size());
        for (std::size_t i = 0; i < row.hoursAfterStart.size(); ++i) {
            // Times such as 20.2 hours are not exact in binary, hence the tolerance; heights are
            // compared exactly with the same decimal literals.
            EXPECT_NEAR(series->times[i] - start, row.hoursAfterStart[i], 1e-9);
            EXPECT_EQ(series->heights[i], row.heights[i]);
        }
        EXPECT_EQ(series->missingCount, row.missing);
        EXPECT_NEAR(series->stepMinutes, row.stepMinutes, 1e-6);
    }
}

TEST(GaugeSeriesTest, RefusesWhatWouldBeAFitOfGarbage) {
    struct Row {
        const char* name;
        std::string text;
        SeriesOptions options;
        std::size_t line;
        const char* says;
    };
    const std::string heading = "time,height_m\n";
    const Row rows[] = {
        {"unsorted", heading + "2010-01-01T01:00Z,1\n2010-01-01T00:00Z,1\n", {}, 3, "ascend"},
        {"repeated",
         heading + "2010-01-01T01:00Z,1\n2010-01-01T02:00+01:00,1\n",
         {},
         3,
         "repeated"},
        {"a word for a height",
         heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,high\n",
         {},
         3,
         "not a number"},
        {"infinite",
         heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,inf\n",
         {},
         3,
         "not a number"},
        {"interval changes",
         heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,1\n"
                   "2010-01-01T01:30Z,1\n2010-01-01T02:15Z,1\n",
         {},
         5,
         "interval changes"},
        {"two hours", heading + "2010-01-01T00:00Z,1\n2010-01-01T02:00Z,1\n", {}, 0, "1 to 60"},
        {"no zone", heading + "2010-01-01T00:00,1\n", {}, 2, "--time-zone"},
        {"unit contradicted",
         heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,1\n",
         {std::nullopt, HeightUnit::feet},
         0,
         "--units says feet"},
        {"no unit", "time,level\n2010-01-01T00:00Z,1\n2010-01-01T01:00Z,1\n", {}, 0, "--units"},
        {"millimetres", "time,height_mm\n", {}, 1, "mm"},
        {"both units", "time,height m (ft)\n", {}, 1, "both"},
        {"no heading", "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,1\n", {}, 1, "heading"},
        {"no date", heading + "2010-02-30T00:00Z,1\n", {}, 2, "ISO 8601"},
        {"1899", heading + "1899-12-31T00:00Z,1\n", {}, 2, "1900"},
        {"no height column", heading + "2010-01-01T00:00Z\n", {}, 2, "no height"},
        {"one height", heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,\n", {}, 0, "two"},
        {"empty", "", {}, 0, "no heading"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto series = readGaugeSeries(row.text, row.options);
        ASSERT_FALSE(series.has_value());
        EXPECT_EQ(series.error().place, row.line);
        // Only a fragment is sought, so the rest of a message can be reworded without breaking the
        // test.
        EXPECT_NE(series.error().message.find(row.says), std::string::npos)
            << series.error().message;
    }
}

}  // namespace
}  // namespace estuvane
