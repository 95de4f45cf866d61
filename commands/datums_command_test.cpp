#include "commands/datums_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace estuvane
