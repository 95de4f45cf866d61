/*
 * Compares the CSV writer's output with exact expected text, from single fields and numbers up to
 * a whole header and row. The row test uses the real table from stationColumns(), so adding or
 * renaming a column near either end of it changes what is expected here.
 */
#include "report/station_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace estuvane {
namespace {

TEST(StationCsv, FieldsQuotedOnlyWhenTheyMustBe) {
    const struct {
        std::string field;
        std::string expected;
    } rows[] = {
        {"", ""},
        {"THE BATTERY", "THE BATTERY"},
        {"ANCHORAGE, KNIK ARM", "\"ANCHORAGE, KNIK ARM\""},
        {"THE \"OLD\" PIER", "\"THE \"\"OLD\"\" PIER\""},
        {"\"", "\"\"\"\""},
        {"TWO\r\nLINES", "\"TWO\r\nLINES\""},
        {"LF\nONLY", "\"LF\nONLY\""},
        {" LEADING AND TRAILING ", " LEADING AND TRAILING "},
        {"caf\xc3\xa9;\xff", "caf\xc3\xa9;\xff"},
    };
    // A lone quote becomes four: the opening one, the doubled one and the closing one. Line ends
    // inside a field are kept as they are, while blanks, semicolons and bytes above 0x7f do not
    // cause quoting.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        std::string out;
        appendCsvField(out, row.field);
        EXPECT_EQ(out, row.expected);
    }
}

TEST(StationCsv, DoublesInTheirShortestExactText) {
    const struct {
        double value;
        std::string expected;
    } rows[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {5.0, "5"},
        {-2.3694932189794207, "-2.3694932189794207"},
        {1e308, "1e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        std::string out;
        appendShortestDouble(out, row.value);
        EXPECT_EQ(out, row.expected);
        // from_chars leaves its target alone when it cannot parse. Starting at 1.0, a value not in
        // the table, keeps a failed parse from passing as zero.
        double back = 1.0;
        std::from_chars(out.data(), out.data() + out.size(), back);
        // -0.0 equals 0.0 in the comparison below, so the sign is checked separately.
        EXPECT_EQ(std::signbit(back), std::signbit(row.value));
        EXPECT_EQ(back, row.value);
    }
}

TEST(StationCsv, ARowPerStationWithFailedStepsInOneField) {
    StationReduction reduction;
    reduction.fileName = "a,b.txt";
    // With openError set, the value columns other than the file name come out missing. The failure
    // is also added to the list below, because failed_steps is built from failures and not from
    // openError.
    reduction.openError = ErrorNumber::fileNotFound;
    reduction.failures.push_back({openStep, ErrorNumber::fileNotFound});
    reduction.warnings = {"line 6: M2 missing", "units \"METRES\""};
    std::string header;
    appendCsvHeader(header, stationColumns());
    std::string row;
    appendCsvRow(row, reduction, stationColumns());

    ASSERT_TRUE(header.starts_with(
        "file,station,header_line_1,longitude_east_deg,utc_offset_h,unit,phase_age_h,"));
    EXPECT_TRUE(header.ends_with(",failed_steps,warnings\r\n"));
    EXPECT_TRUE(row.starts_with("\"a,b.txt\",,,"));
    // "open:53" needs no quotes. The warnings do, because of the LF that joins them and the quotes
    // in the second one, which are doubled.
    EXPECT_TRUE(row.ends_with(",open:53,\"line 6: M2 missing\nunits \"\"METRES\"\"\"\r\n"));
    // As many fields as columns: one comma fewer than columns outside the quotes.
    const std::size_t commas =
        static_cast<std::size_t>(std::count(header.begin(), header.end(), ','));
    EXPECT_EQ(commas + 1, stationColumns().size());
    // The row has one comma more than the header: the one inside the quoted file name.
    EXPECT_EQ(static_cast<std::size_t>(std::count(row.begin(), row.end(), ',')), commas + 1);
}

}  // namespace
}  // namespace estuvane
