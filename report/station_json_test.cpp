/*
 * Checks the JSON line of one hand-filled station, without running the reductions: awkward bytes,
 * a failed value and the order of the keys, by parsing the output back.
 */
#include "report/station_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace estuvane {
namespace {

TEST(StationJson, OneLineWithNullsAndTheirErrorNumbers) {
    StationReduction reduction;
    reduction.fileName = "odd \"name\"\x01.txt";
    // The blank after \xff also ends the escape, which would otherwise take in the B as a hex
    // digit.
    reduction.station.header.headerLine1 = "PORT \xff BAD BYTE";
    reduction.station.header.unit = HeightUnit::metres;
    reduction.station.results.typeRatio = 7.0;  // kept from a failed step: never shown
    reduction.station.results.phaseAge = 1.25;
    // Set by hand, as reduceStation would do after a failed step.
    reduction.resultErrors[static_cast<std::size_t>(ResultField::typeRatio)] =
        ErrorNumber::divisionByZero;
    reduction.failures.push_back({"type_ratio", ErrorNumber::divisionByZero});
    reduction.warnings = {"a warning"};

    std::string out;
    appendJsonLine(out, reduction, stationColumns());
    ASSERT_TRUE(out.ends_with("\n"));
    // The first LF is also the last character, so the object takes one line.
    EXPECT_EQ(out.find('\n'), out.size() - 1);
    const nlohmann::json line = nlohmann::json::parse(out);

    EXPECT_EQ(line["file"], "odd \"name\"\x01.txt");
    EXPECT_EQ(line["station"], "PORT \xef\xbf\xbd BAD BYTE");  // U+FFFD for the byte
    EXPECT_EQ(line["header_line_1"], "PORT \xef\xbf\xbd BAD BYTE");
    EXPECT_EQ(line["unit"], "m");
    EXPECT_EQ(line["phase_age_h"], 1.25);
    EXPECT_TRUE(line["type_ratio"].is_null());
    EXPECT_TRUE(line["tide_type"].is_null());
    // Two columns rest on the one failed field; the exact match also shows that no other column
    // reports an error.
    EXPECT_EQ(line["errors"], (nlohmann::json{{"type_ratio", 11}, {"tide_type", 11}}));
    EXPECT_EQ(line["failed_steps"], nlohmann::json::parse(R"([{"step":"type_ratio","error":11}])"));
    EXPECT_EQ(line["warnings"], nlohmann::json::array({"a warning"}));
    // Every column is a key, in the table's order, then "errors".
    std::size_t index = 0;
    // Parsed again as ordered, since `line` has its keys sorted.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(out);
    for (const auto& [key, value] : ordered.items()) {
        if (index < stationColumns().size()) {
            EXPECT_EQ(key, stationColumns()[index].name);
        } else {
            EXPECT_EQ(key, "errors");
        }
        ++index;
    }
    // The count shows that no key is lacking and that "errors" came once, at the end.
    EXPECT_EQ(index, stationColumns().size() + 1);
}

}  // namespace
}  // namespace estuvane
