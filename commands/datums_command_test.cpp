#include "commands/datums_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/command_runner.h"
#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

const std::string examples = std::string(ESTUVANE_SOURCE_DIR) + "/examples/";

// The records of a CSV (or the lines of JSON Lines): a line end inside a quoted field,
// as the warnings hold, stays in its record.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string record;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == '\n' && !quoted) {
            if (!record.empty() && record.back() == '\r') record.pop_back();
            result.push_back(record);
            record.clear();
        } else {
            record += c;
        }
    }
    if (!record.empty()) result.push_back(record);
    return result;
}

// The fields of one CSV row (RFC 4180: a quoted field may hold commas and "" for ").
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> result(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            result.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            result.emplace_back();
        } else {
            result.back() += c;
        }
    }
    return result;
}

// The columns in their documented order: the list, then failed_steps.
TEST(DatumsCommand, CsvHasTheDocumentedColumnsAndOneRowPerStation) {
    const CommandOutcome outcome = runCommand(
        {"datums", "--format", "csv", examples + "seattle.txt", examples + "seattle-metric.txt"});
    EXPECT_EQ(outcome.status, exitSuccess);
    EXPECT_EQ(outcome.err, "2 stations, 0 failed\n");
    const std::vector<std::string> rows = lines(outcome.out);
    ASSERT_EQ(rows.size(), 3u);
    std::string expected =
        "file,station,header_line_1,longitude_east_deg,utc_offset_h,unit,pred_mhhw,pred_mhw,pred_"
        "dtl,pred_mtl,pred_msl,pred_mlw,pred_gt,"
        "pred_mn,pred_dhq,pred_dlq,pred_lat,pred_hat,pred_hwi_h,pred_lwi_h,form_factor,"
        "tide_class";
    for (const char* key :
         {"mhw", "mlw", "dhq", "dlq", "z0", "mn", "hwi_h", "lwi_h", "tide_type"}) {
        for (const char* prefix : {"emp_", "diff_", "flag_"})
            expected += std::string(",") + prefix + key;
    }
    expected += ",failed_steps,warnings";
    EXPECT_EQ(rows[0], expected);

    // Seattle in feet and in metres: the same tide, so the same datums in each unit.
    const std::vector<std::string> header = fields(rows[0]);
    const std::vector<std::string> feet = fields(rows[1]);
    const std::vector<std::string> metres = fields(rows[2]);
    ASSERT_EQ(feet.size(), header.size());
    ASSERT_EQ(metres.size(), header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        SCOPED_TRACE(header[i]);
        if (!header[i].starts_with("pred_m") || header[i] == "pred_hwi_h") continue;
        EXPECT_NEAR(std::stod(feet[i]) * 0.3048, std::stod(metres[i]), 0.005);
    }
}

// Each compared quantity: its difference is the empirical less the predicted value, and
// the flag says whether that passes the unit's bound; json has the csv's keys.
TEST(DatumsCommand, DifferencesAndFlagsFollowTheirValues) {
    const CommandOutcome outcome =
        runCommand({"datums", "--format", "json", examples + "pensacola.txt",
                    examples + "seattle-metric.txt"});
    EXPECT_EQ(outcome.status, exitSuccess);
    const std::vector<std::string> rows = lines(outcome.out);
    ASSERT_EQ(rows.size(), 2u);
    const CommandOutcome csv =
        runCommand({"datums", "--format", "csv", examples + "pensacola.txt"});
    const std::vector<std::string> header = fields(lines(csv.out)[0]);
    for (const std::string& row : rows) {
        const nlohmann::json station = nlohmann::json::parse(row);
        for (const std::string& key : header) EXPECT_TRUE(station.contains(key)) << key;
        const double bound = station["unit"] == "ft" ? 0.1 : 0.03;
        for (const char* key : {"mhw", "mlw", "dhq", "dlq", "z0", "mn"}) {
            SCOPED_TRACE(key);
            const double emp = station[std::string("emp_") + key];
            const double diff = station[std::string("diff_") + key];
            EXPECT_NEAR(
                diff,
                emp - static_cast<double>(
                          station[std::string("pred_") + (std::string(key) == "z0" ? "msl" : key)]),
                1e-12);
            EXPECT_EQ(station[std::string("flag_") + key], std::abs(diff) > bound ? 1 : 0);
        }
    }
    // Pensacola is diurnal: the formulas' inequalities are far off, the flags say so.
    const nlohmann::json pensacola = nlohmann::json::parse(rows[0]);
    EXPECT_EQ(pensacola["tide_class"], "diurnal");
    EXPECT_EQ(pensacola["flag_dhq"], 1);
    EXPECT_EQ(pensacola["flag_tide_type"], 0);
    // Seattle's page says semidiurnal (type ratio under 2), its form factor mixed mainly
    // semidiurnal: two schemes, no disagreement, no flag.
    const nlohmann::json seattle = nlohmann::json::parse(rows[1]);
    EXPECT_EQ(seattle["emp_tide_type"], "semidiurnal");
    EXPECT_EQ(seattle["tide_class"], "mixed semidiurnal");
    EXPECT_EQ(seattle["flag_tide_type"], 0);
}

// The station file at path with its amplitudes in metres (four decimals) and METRIC
// for its units word: the same tide, measured in the other unit.
std::string inMetres(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string converted;
    std::size_t lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (lineNumber == 4) {
            line = "METRIC" + line.substr(6);
        } else if (lineNumber > 5 && line.size() >= 16) {
            std::array<char, 8> amplitude{};
            std::snprintf(amplitude.data(), amplitude.size(), "%7.4f",
                          std::stod(line.substr(9, 7)) * 0.3048);
            line.replace(9, 7, amplitude.data());
        }
        converted += line + '\n';
    }
    return converted;
}

// One station in feet and in metres: a height is flagged past 0.1 foot and past
// 0.03 metre, bounds 0.0005 m apart, so both copies flag the same quantities. Eastport's
// differences of mean high and low water, Z0 and range lie between 0.03 and 0.1 metre.
TEST(DatumsCommand, OneStationInEitherUnitIsFlaggedOnTheSameHeights) {
    TemporaryDirectory directory;
    const std::string metres =
        directory.write("eastport-metres.txt", inMetres(examples + "eastport.txt"));
    const CommandOutcome outcome =
        runCommand({"datums", "--format", "json", examples + "eastport.txt", metres});
    EXPECT_EQ(outcome.status, exitSuccess);
    const std::vector<std::string> rows = lines(outcome.out);
    ASSERT_EQ(rows.size(), 2u);
    const nlohmann::json feet = nlohmann::json::parse(rows[0]);
    const nlohmann::json metric = nlohmann::json::parse(rows[1]);
    EXPECT_EQ(metric["unit"], "m");
    const struct {
        const char* key;
        int flagged;
    } heights[] = {{"mhw", 1}, {"mlw", 1}, {"dhq", 0}, {"dlq", 0}, {"z0", 1}, {"mn", 1}};
    for (const auto& height : heights) {
        SCOPED_TRACE(height.key);
        const std::string diff = std::string("diff_") + height.key;
        const std::string flag = std::string("flag_") + height.key;
        EXPECT_NEAR(static_cast<double>(feet[diff]) * 0.3048, static_cast<double>(metric[diff]),
                    0.002);
        EXPECT_EQ(feet[flag], height.flagged);
        EXPECT_EQ(metric[flag], height.flagged);
    }
}

// The Greenwich intervals two ways: the page's modified interval referred back from the
// zone's meridian, and the mean interval of the 19-year prediction from Greenwich phases.
// For a tide with a clear semidiurnal high and low water they agree within a quarter of
// an hour; the zone added with the wrong sign moves the first by twice the zone
// (The Battery's high water interval from 0.78 to 3.20 hours).
TEST(DatumsCommand, TheGreenwichIntervalsOfBothMethodsAgreeForSemidiurnalTides) {
    const char* const stations[] = {"anchorage.txt",    "eastport.txt", "honolulu.txt",
                                    "sanfrancisco.txt", "seattle.txt",  "seattle-metric.txt",
                                    "thebattery.txt"};
    std::vector<std::string> arguments = {"datums", "--format", "json"};
    for (const char* station : stations) arguments.push_back(examples + station);
    const CommandOutcome outcome = runCommand(arguments);
    EXPECT_EQ(outcome.status, exitSuccess);
    const std::vector<std::string> rows = lines(outcome.out);
    ASSERT_EQ(rows.size(), std::size(stations));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(stations[i]);
        const nlohmann::json station = nlohmann::json::parse(rows[i]);
        for (const char* key : {"hwi_h", "lwi_h"}) {
            SCOPED_TRACE(key);
            const double empirical = station[std::string("emp_") + key];
            const double predicted = station[std::string("pred_") + key];
            const double apart = std::remainder(empirical - predicted, 12.42);
            EXPECT_LT(std::abs(apart), 0.25);
            EXPECT_EQ(station[std::string("flag_") + key], 0);
        }
    }
}

TEST(DatumsCommand, FailuresAreRowsAndTheRunGoesOn) {
    TemporaryDirectory directory;
    // Only long-period constituents: nothing to predict, though the file reads.
    std::string station =
        "\"LONG PERIOD ONLY                                   70  0.0 W\"\r\nLAT 40 N\r\n"
        "AMPLITUDES IN FEET\r\nFEET                 5.00\r\nNAME     AMPLITUDE  EPOCH\r\n"
        "SA         0.300  100.0\r\nMF         0.100   20.0\r\n";
    const std::string longPeriod = directory.write("long-period.txt", station);
    const CommandOutcome outcome = runCommand(
        {"datums", "--format", "csv", longPeriod, "no-such-file.txt", examples + "honolulu.txt"});
    EXPECT_EQ(outcome.status, exitSomeFailed);
    // The check's warnings on the station without M2, each on its own line, then the
    // summary.
    EXPECT_NE(outcome.err.find("estuvane: " + longPeriod +
                               ": M2 is not listed: the reductions need M2, S2, K1 and O1\n"),
              std::string::npos)
        << outcome.err;
    // The summary names both that failed, with the number of each one's first failure.
    const std::string summary = outcome.err.substr(outcome.err.rfind("\n3 stations"));
    EXPECT_TRUE(summary.starts_with("\n3 stations, 2 failed: " + longPeriod + " (")) << summary;
    EXPECT_TRUE(summary.ends_with("), no-such-file.txt (53)\n")) << summary;
    const std::vector<std::string> rows = lines(outcome.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[1].find("prediction:90"), std::string::npos) << rows[1];
    EXPECT_NE(fields(rows[1]).back().find("M2 is not listed"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("open:53"), std::string::npos) << rows[2];
    EXPECT_EQ(rows[3].find("prediction:"), std::string::npos) << rows[3];
    EXPECT_EQ(fields(rows[3]).back(), "");
    EXPECT_EQ(fields(rows[3])[fields(rows[3]).size() - 2], "");

    const CommandOutcome text = runCommand({"datums", longPeriod});
    EXPECT_EQ(text.status, exitSomeFailed);
    EXPECT_NE(text.out.find("NO PREDICTION, ERROR 90:\n  NOTHING TO PREDICT"), std::string::npos)
        << text.out;
}

// A lake's tide: M2 of 0.03 foot and K1 of 0.01, never 0.1 foot from low to high. The
// tide counting rule leaves no tide (93, not 91: the amplitudes are not zero); MSL, LAT
// and HAT are still given, from the mean water level, and nothing that needs the highs
// and lows.
TEST(DatumsCommand, ATideTheRuleLeavesNothingOfStillHasItsLevels) {
    TemporaryDirectory directory;
    const std::string lake = directory.write(
        "lake.txt",
        "\"LAKE WITH A SMALL TIDE                             82  0.0 W\"\r\nLAT 45 N\r\n"
        "AMPLITUDES IN FEET\r\nFEET                 5.00\r\nNAME     AMPLITUDE  EPOCH\r\n"
        "M2         0.030  100.0\r\nK1         0.010   20.0\r\n");
    const CommandOutcome outcome = runCommand({"datums", "--format", "json", lake});
    EXPECT_EQ(outcome.status, exitSomeFailed);
    const nlohmann::json row = nlohmann::json::parse(lines(outcome.out).at(0));
    EXPECT_NE(row["failed_steps"].dump().find("93"), std::string::npos) << row.dump();
    ASSERT_TRUE(row["pred_lat"].is_number() && row["pred_hat"].is_number()) << row.dump();
    EXPECT_NEAR(row["pred_msl"].get<double>(), 0.0, 0.002);
    EXPECT_NEAR(row["pred_hat"].get<double>(), 0.04, 0.002);  // M2 with its f, and K1
    EXPECT_NEAR(row["pred_lat"].get<double>(), -0.04, 0.002);
    EXPECT_TRUE(row["pred_mhhw"].is_null());
    EXPECT_TRUE(row["pred_hwi_h"].is_null());
    const CommandOutcome text = runCommand({"datums", lake});
    EXPECT_NE(text.out.find("NO PREDICTION, ERROR 93:\n  NO TIDE COUNTED"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("ABOVE MEAN WATER LEVEL: MSL"), std::string::npos) << text.out;
}

TEST(DatumsCommand, AnEpochOutside1900To2100IsAUsageError) {
    const struct {
        std::string year;
        int status;
    } cases[] = {{"1899", exitUsage},
                 {"2083", exitUsage},
                 {"1900", exitSuccess},
                 {"2082", exitSuccess},
                 {"2002", exitSuccess}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const CommandOutcome outcome =
            runCommand({"datums", "--epoch", c.year, examples + "thebattery.txt"});
        EXPECT_EQ(outcome.status, c.status);
        const std::string years = c.year + "-" + std::to_string(std::stoi(c.year) + 18);
        if (c.status == exitUsage) {
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "estuvane datums: --epoch " + c.year + ": the epoch " + years +
                                       " is not inside 1900-2100 (error 92: a prediction before "
                                       "1900 or after 2100)\n");
        } else {
            EXPECT_NE(outcome.out.find("OVER " + years), std::string::npos);
        }
    }
}

// The interactive program has an --epoch too: given before the command's name it is the
// program's, refused there, and the message says where the command's own goes.
TEST(DatumsCommand, AnEpochBeforeTheCommandIsRefused) {
    const CommandOutcome outcome =
        runCommand({"--epoch", "2002", "datums", examples + "thebattery.txt"});
    EXPECT_EQ(outcome.status, exitUsage);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "estuvane: --epoch belongs to the interactive program, not to datums; give it "
              "after the command's name (see estuvane --help)\n");
}

// A tide too large for a double: the prediction fails with error 6, whose meaning is
// longer than a line of the report; it is broken at a blank, every line within the
// screen after the report's indent, no word lost.
TEST(DatumsCommand, AnErrorsMeaningIsBrokenIntoLinesOfTheReport) {
    TemporaryDirectory directory;
    const std::string huge = directory.write(
        "huge.txt",
        "\"A TIDE BEYOND ANY DOUBLE                           82  0.0 W\"\r\nLAT 45 N\r\n"
        "AMPLITUDES IN FEET\r\nFEET                 5.00\r\nNAME     AMPLITUDE  EPOCH\r\n"
        "M2       1E300    100.0\r\nK1         0.010   20.0\r\n");
    const CommandOutcome text = runCommand({"datums", huge});
    EXPECT_EQ(text.status, exitSomeFailed);
    EXPECT_NE(text.out.find("NO PREDICTION, ERROR 6:\n"
                            "  A NUMBER BEYOND THE RANGE OF 64-BIT FLOATING POINT, OR A RESULT "
                            "WITHOUT\n  A DEFINED VALUE\n"),
              std::string::npos)
        << text.out;
    for (const std::string& line : lines(text.out)) {
        if (line.starts_with("  ")) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

}  // namespace
}  // namespace estuvane
