/*
 * Checks `estuvane reduce` against rows built by calling reduceStationFile directly, so the
 * expected figures are computed and not typed in. Arguments and standard input go through run,
 * which hands back the status, out and err; the CSV helpers then build the text that out must
 * equal. One test skips the command and drives BatchInputs alone, to see which input each file of
 * a batch reads. The tests with --output and the large file share a fixture that holds a temporary
 * directory, and the last test compares three commands' output on one station.
 */
#include "commands/reduce_command.h"

#include <gtest/gtest.h>
#include <array>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_line.h"
#include "report/station_csv.h"
#include "test_support/capturing_devices.h"
#include "test_support/command_runner.h"
#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

namespace fs = std::filesystem;

// Ends in a slash so that a test can append a bare file name. The build has to define
// ESTUVANE_SOURCE_DIR as a string literal.
const std::string examples = std::string(ESTUVANE_SOURCE_DIR) + "/examples/";

using Outcome = CommandOutcome;

// The status check is an EXPECT, so a wrong status is reported here and the caller's own
// comparisons still run on the returned outcome.
Outcome run(const std::vector<std::string>& arguments, const std::string& input = "") {
    Outcome outcome = runCommand(arguments, input);
    EXPECT_NE(outcome.status, -1);  // a command, not the interactive program
    return outcome;
}

// Binary mode keeps CR LF as it stands on disk. A file that cannot be opened gives an empty string
// and no failure, so a missing file shows only in the caller's comparison.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Row and header both take their columns from stationColumns(), which keeps them in step. The
// callers join the pieces with nothing between, so any line end comes from the append functions.
std::string csvRowOf(const StationReduction& reduction) {
    std::string row;
    appendCsvRow(row, reduction, stationColumns());
    return row;
}

std::string csvHeader() {
    std::string header;
    appendCsvHeader(header, stationColumns());
    return header;
}

// The third case puts a file that cannot be opened between two good ones: the batch goes on, the
// bad file keeps its place among the rows, and the summary names it with its open error.
TEST(ReduceCommand, RowsInArgumentOrderStatusAndSummary) {
    const std::string battery = examples + "thebattery.txt";
    const std::string seattle = examples + "seattle.txt";
    const struct {
        std::vector<std::string> files;
        int status;
        std::string summary;
    } rows[] = {
        {{battery}, exitSuccess, "1 station, 0 failed\n"},
        {{seattle, battery, seattle}, exitSuccess, "3 stations, 0 failed\n"},
        {{battery, "no-such-file.txt", seattle},
         exitSomeFailed,
         "3 stations, 1 failed: no-such-file.txt (53)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.summary);
        std::vector<std::string> arguments{"reduce"};
        arguments.insert(arguments.end(), row.files.begin(), row.files.end());
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.err, row.summary);
        std::string expected = csvHeader();
        // The missing file's row comes from the same call, so a failed station is expected to have
        // a row as well. The empty standard input is never read, because no name here is "-".
        for (const std::string& file : row.files) expected += csvRowOf(reduceStationFile(file, ""));
        EXPECT_EQ(outcome.out, expected);
    }
}

TEST(ReduceCommand, StandardInputIsTheFileNamedDash) {
    const std::string bytes = fileBytes(examples + "honolulu.txt");
    const Outcome outcome = run({"reduce", "--format", "json", "-"}, bytes);
    EXPECT_EQ(outcome.status, exitSuccess);
    EXPECT_TRUE(outcome.out.starts_with("{\"file\":\"-\",\"station\":\"HONOLULU,"));
    const StationReduction fromFile = reduceStationFile(examples + "honolulu.txt", "");
    StationReduction fromInput = reduceStationFile("-", bytes);
    // The file name is part of the row and differs here ("-" against a path), so it is made equal
    // before the rows are compared.
    fromInput.fileName = fromFile.fileName;
    EXPECT_EQ(csvRowOf(fromInput), csvRowOf(fromFile));
}

// Standard input is read once, for the first "-" only, and not at all without one (it
// may be a terminal that would wait for the user).
TEST(ReduceCommand, StandardInputIsReadForTheFirstDashOnly) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> expected;  // what each file reads as standard input
        std::string leftUnread;
    };
    const std::vector<Case> cases{
        {{"a.txt", "-", "b.txt", "-"}, {"", "M2 1.0", "", ""}, ""},
        {{"-"}, {"M2 1.0"}, ""},
        {{"a.txt", "b.txt"}, {"", ""}, "M2 1.0"},
        {{}, {}, "M2 1.0"},
    };
    for (const Case& row : cases) {
        // The four cases have 4, 1, 2 and 0 files, so the size alone tells which one failed.
        SCOPED_TRACE(row.files.size());
        std::istringstream in("M2 1.0");
        auto inputs = BatchInputs::read(row.files, in);
        ASSERT_TRUE(inputs.has_value());
        std::vector<std::string> read;
        for (std::size_t index = 0; index < row.files.size(); ++index) {
            // Opens "-" even where the list says a.txt, because the question is which input
            // forFile picks. In the first case index 1 gives "M2 1.0", while index 3, the later
            // dash, gives nothing.
            auto file = inputs->forFile(index).openForReading("-");
            ASSERT_TRUE(file.has_value());
            // The buffer is longer than the six characters of input, so one read can take them
            // all. The string is built from the returned count and leaves out the unused zeros.
            std::array<char, 64> bytes{};
            read.emplace_back(bytes.data(), (*file)->read(bytes));
        }
        EXPECT_EQ(read, row.expected);
        // Drains what BatchInputs::read left in the stream: nothing after a dash, the whole text
        // when no file is "-".
        const std::string rest{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        EXPECT_EQ(rest, row.leftUnread);
    }
}

TEST(ReduceCommand, TextIsBothPrintedPagesPerStation) {
    const Outcome outcome = run({"reduce", "--format", "text", examples + "thebattery.txt",
                                 "missing.txt", examples + "eastport.txt"});
    EXPECT_EQ(outcome.status, exitSomeFailed);
    EXPECT_EQ(outcome.err,
              "estuvane: missing.txt: open:53\n3 stations, 1 failed: missing.txt (53)\n");
    // Two stations, each 24 + 17 lines and the form feed line, all ending in CR LF.
    EXPECT_EQ(crLfCount(outcome.out), 2U * (24 + 17 + 1));
    // The first form feed must be followed at once by CR LF. Both searches would also agree if
    // there were no form feed, which the next check rules out.
    EXPECT_EQ(outcome.out.find('\f'), outcome.out.find("\f\r\n"));
    EXPECT_TRUE(outcome.out.ends_with("\f\r\n"));
    EXPECT_NE(outcome.out.find("EASTPORT"), std::string::npos);
}

class ReduceOutputFile : public ::testing::Test {
  protected:
    // The directory gives its entries in no fixed order, which is enough here because the tests
    // expect one name or none.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    TemporaryDirectory directory;
};

TEST_F(ReduceOutputFile, WrittenWholeInPlaceOfStandardOutput) {
    const fs::path output = directory.path() / "stations.csv";
    const std::string battery = examples + "thebattery.txt";
    const Outcome outcome = run({"reduce", "--output", output.string(), battery, "missing.txt"});
    EXPECT_EQ(outcome.status, exitSomeFailed);  // a station failed; the file is still whole
    EXPECT_EQ(outcome.out, "");
    // The same batch without --output must give the same bytes, the failed station's row included.
    EXPECT_EQ(fileBytes(output), run({"reduce", battery, "missing.txt"}).out);
    // The output must be the only entry, so a helper file left beside it would fail the test.
    EXPECT_EQ(entries(), std::vector<std::string>{"stations.csv"});
}

TEST_F(ReduceOutputFile, ALargeFileGivesWhatTheSameBytesInMemoryGive) {
    // Past the size read whole, the reader and the check each read the file in chunks.
    std::string bytes = fileBytes(examples + "anchorage.txt");
    // Adds a line of 400,000 spaces and a constituent line with a tab, each of which must raise a
    // warning.
    bytes += std::string(400'000, ' ') + "\r\nM2\t2.0  100.0\r\n";
    const std::string large = directory.write("large.txt", bytes);
    StationReduction fromFile = reduceStationFile(large, "");
    const StationReduction fromMemory = reduceStationFile("-", bytes);
    fromFile.fileName = fromMemory.fileName;
    EXPECT_GE(fromFile.warnings.size(), 2U);  // the long line and the tab
    EXPECT_EQ(fromFile.warnings, fromMemory.warnings);
    EXPECT_EQ(csvRowOf(fromFile), csvRowOf(fromMemory));
}

TEST_F(ReduceOutputFile, NothingWrittenWhereTheFileCannotBe) {
    const fs::path output = directory.path() / "missing-directory" / "stations.csv";
    const Outcome outcome =
        run({"reduce", "--output", output.string(), examples + "thebattery.txt"});
    EXPECT_EQ(outcome.status, exitUsage);
    EXPECT_EQ(outcome.out, "");
    // The whole of err is this one line: no summary follows when the output cannot be opened.
    EXPECT_EQ(outcome.err,
              "estuvane: reduce: " + output.string() + ": No such file or directory\n");
    EXPECT_TRUE(entries().empty());
}

TEST(ReduceCommand, UsageErrors) {
    // In order: no files, an unknown format, --output without a value, --output with an empty
    // value, and an unknown option.
    const std::vector<std::string> rows[] = {
        {"reduce"},
        {"reduce", "--format", "xml", "a.txt"},
        {"reduce", "--output"},
        {"reduce", "--output", "", "a.txt"},
        {"reduce", "--no-such-option", "a.txt"},
    };
    for (const auto& arguments : rows) {
        SCOPED_TRACE(arguments.back());
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, exitUsage);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
    }
}

// --predict: the prediction's columns after the pages' values, before failed_steps, with
// the values `estuvane datums` gives; text adds page three after page two's form feed.
TEST(ReduceCommand, PredictAddsThePredictedColumns) {
    const std::string seattle = examples + "seattle.txt";
    const Outcome plain = run({"reduce", seattle});
    const Outcome predicted = run({"reduce", "--predict", seattle});
    const Outcome datums = run({"datums", "--format", "csv", seattle});
    ASSERT_EQ(predicted.status, exitSuccess);
    // getline splits at LF and the substr drops the CR; a row without CR is kept whole, since find
    // then gives npos.
    auto rowsOf = [](const std::string& text) {
        std::vector<std::string> rows;
        std::istringstream in(text);
        for (std::string row; std::getline(in, row);) rows.push_back(row.substr(0, row.find('\r')));
        return rows;
    };
    const std::vector<std::string> plainRows = rowsOf(plain.out);
    const std::vector<std::string> predictedRows = rowsOf(predicted.out);
    const std::vector<std::string> datumsRows = rowsOf(datums.out);
    ASSERT_EQ(predictedRows.size(), 2u);
    // These two columns must stay last, so the expected header is the plain one cut before them,
    // then the predicted names, then this tail again.
    const std::string tail = ",failed_steps,warnings";
    ASSERT_TRUE(plainRows[0].ends_with(tail));
    const std::string predictedNames =
        ",pred_mhhw,pred_mhw,pred_dtl,pred_mtl,pred_msl,pred_mlw,pred_gt,pred_mn,pred_dhq,"
        "pred_dlq,pred_lat,pred_hat,pred_hwi_h,pred_lwi_h,form_factor,tide_class";
    EXPECT_EQ(predictedRows[0],
              plainRows[0].substr(0, plainRows[0].size() - tail.size()) + predictedNames + tail);
    // The datums command's row holds the same predicted fields, in the same order.
    const std::size_t inReduce = predictedRows[1].find(",11.");
    const std::size_t inDatums = datumsRows[1].find(",11.");
    ASSERT_NE(inReduce, std::string::npos);
    ASSERT_NE(inDatums, std::string::npos);
    // Measured in the datums row up to the tide class and applied to both rows, so a missing or
    // moved field shows as a mismatch.
    const std::size_t length = datumsRows[1].find(",mixed semidiurnal") - inDatums;
    EXPECT_EQ(predictedRows[1].substr(inReduce, length), datumsRows[1].substr(inDatums, length));

    const Outcome text = run({"reduce", "--format", "text", seattle});
    const Outcome textWithPage = run({"reduce", "--format", "text", "--predict", seattle});
    EXPECT_TRUE(textWithPage.out.starts_with(text.out));
    // The search starts where the plain text ends, so the heading must stand in the added page.
    EXPECT_NE(textWithPage.out.find("DATUMS BY PREDICTION", text.out.size()), std::string::npos);
    EXPECT_TRUE(textWithPage.out.ends_with("\f\r\n"));
}

}  // namespace
}  // namespace estuvane
