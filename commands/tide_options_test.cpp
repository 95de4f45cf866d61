/*
 * Checks the failures of the tide options from two sides. The first test runs whole commands and
 * compares the status, the empty output and the exact error text. The second calls
 * forecastStations directly with a set of options that each case edits, and checks the failure it
 * gives back and that this line does not also appear on the streams. The messages are compared
 * word for word, so a change of wording in the code must be made here too.
 */
#include "commands/tide_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/command_runner.h"
#include "test_support/temporary_directory.h"

namespace estuvane {
namespace {

// An absolute or build-given path, so the tests do not depend on the directory they are run from.
const std::string seattle = std::string(ESTUVANE_SOURCE_DIR) + "/examples/seattle.txt";

std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Read in binary, so that line ends reach the copies made below unchanged.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whatever stops the forecast of tides and plot, the command writes one line and
// nothing else, and ends with the status of its kind: a usage error 2, a station 1.
TEST(ForecastStation, EachFailureIsOneLineAndItsStatus) {
    // Both commands appear, since they share the code but must each put their own name in the line
    // and in the hint about --help.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"tides", "no-such-station.txt"},
         exitSomeFailed,
         "estuvane tides: no-such-station.txt: cannot be read (error 53: the station file does "
         "not exist)\n"},
        {{"tides", "--days", "0", seattle},
         exitUsage,
         "estuvane tides: --days 0 is outside 1 to 400 days (see estuvane tides --help)\n"},
        {{"plot", "--from", "2026-13-01", seattle},
         exitUsage,
         "estuvane plot: --from \"2026-13-01\" is not a date written YYYY-MM-DD (see estuvane "
         "plot --help)\n"},
        {{"tides", "--from", "1700-01-01", seattle},
         exitUsage,
         "estuvane tides: --from \"1700-01-01\" is outside the predicted years 1900-01-01 to "
         "2100-12-31 (see estuvane tides --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const CommandOutcome outcome = runCommand(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        // The whole of the error output is compared, so an extra line would fail the case as well.
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Every way the forecast fails gives its status and its one line back, and writes
// nothing itself: the command decides what the user sees.
TEST(ForecastStations, GivesEachFailureBackWithItsLineAndStatus) {
    const TemporaryDirectory directory;
    const std::string seattleText = fileBytes(seattle);
    const std::string firstTwoLines =
        seattleText.substr(0, seattleText.find('\n', seattleText.find('\n') + 1) + 1);
    const std::string shortStation = directory.write("short.txt", firstTwoLines);
    std::string farZone = seattleText;
    // The new text gives up one space for its extra digit, so both are 25 characters and the
    // columns stay in place. The example file must hold the old text exactly: if find missed it,
    // replace would throw.
    farZone.replace(farZone.find("FEET                 8.00"), 25, "FEET                25.00");
    const std::string farZoneStation = directory.write("zone.txt", farZone);
    // Complete in its form, with a single constituent of amplitude 0.000, so that it passes the
    // reader and the zone check and fails only in the prediction.
    const std::string noTideStation =
        directory.write("zero.txt",
                        "\"NO TIDE                                            122 20.4 W\"\r\n"
                        "LAT 47.6033 N\r\nNOTE\r\nFEET                 8.00\r\n"
                        "NAME     AMPLITUDE  EPOCH\r\nM2         0.000  138.7\r\n");
    // Serves two cases: one refused for its two stations before the list is opened, and one that
    // reads it and asks for a datum it does not give.
    const std::string mslOnly = directory.write("msl.csv", "MSL,3.0\n");
    const std::string notANumber = directory.write("bad.csv", "MSL,x\n");
    // Only the path is made and no file is written, so that opening it fails.
    const std::string missing = directory.pathOf("missing.csv");

    // The options of one station file from 2026-01-05, then the case's own.
    using Edit = std::function<void(TideOptions&)>;
    const Edit none = [](TideOptions&) {};
    // One call: the files and the edit make the options, input is what "-" would read, and status
    // and line are the failure expected. The line has no newline at its end, as writing it is left
    // to the command.
    struct Case {
        std::string name;
        std::vector<std::string> files;
        Edit edit;
        std::string input;
        int status;
        std::string line;
    };
    const std::vector<Case> cases{
        {"to before from",
         {seattle},
         [](TideOptions& o) { o.to = "2026-01-01"; },
         "",
         exitUsage,
         "estuvane tides: --to \"2026-01-01\" is before the first day \"2026-01-05\" (see "
         "estuvane tides --help)"},
        {"to with days",
         {seattle},
         [](TideOptions& o) {
             // Each is valid alone, a later day and a number within 1 to 400, so only their being
             // together can be refused.
             o.to = "2026-01-09";
             o.days = 3;
         },
         "",
         exitUsage,
         "estuvane tides: --to and --days both give the span's end: give one (see estuvane "
         "tides --help)"},
        {"zone",
         {seattle},
         [](TideOptions& o) { o.timeZone = "Mars/Base"; },
         "",
         exitUsage,
         "estuvane tides: --time-zone \"Mars/Base\" is neither utc, standard nor a zone of the "
         "system's database (see estuvane tides --help)"},
        {"datum",
         {seattle},
         [](TideOptions& o) { o.datum = "XYZ"; },
         "",
         exitUsage,
         "estuvane tides: --datum \"XYZ\" is not one of MLLW|MLW|MSL|MTL|MHW|MHHW|LAT|HAT|"
         "STATION (see estuvane tides --help)"},
        {"units",
         {seattle},
         [](TideOptions& o) { o.units = "yd"; },
         "",
         exitUsage,
         "estuvane tides: --units \"yd\" is neither ft nor m (see estuvane tides --help)"},
        {"standard input twice",
         {seattle, "-"},
         [](TideOptions& o) { o.publishedDatums.emplace(1, '-'); },
         "",
         exitUsage,
         "estuvane tides: standard input (-) can be read once (see estuvane tides --help)"},
        {"published datums of two stations",
         {seattle, seattle},
         [&](TideOptions& o) { o.publishedDatums = mslOnly; },
         "",
         exitUsage,
         "estuvane tides: --published-datums are one station's: give one station file (see "
         "estuvane tides --help)"},
        {"span past the predicted years",
         {seattle},
         [](TideOptions& o) {
             // The date is the last predicted day and 400 the most days allowed, so both pass on
             // their own and only the end of the span is out of range. The message names
             // UTC-08:00, which is known only once the station has been read, yet the status stays
             // that of a usage error.
             o.from = "2100-12-31";
             o.days = 400;
         },
         "",
         exitUsage,
         "estuvane tides: 400 days from \"2100-12-31\" in zone time UTC-08:00 end after "
         "2100-12-31 24:00 UTC, the end of the predicted years (see estuvane tides --help)"},
        {"station cut short",
         {shortStation},
         none,
         "",
         exitSomeFailed,
         "estuvane tides: " + shortStation +
             ": cannot be read (error 62: the station file ended before a header item or line "
             "was read, line 3)"},
        {"station on standard input cut short",
         {"-"},
         none,
         firstTwoLines,
         exitSomeFailed,
         "estuvane tides: -: cannot be read (error 62: the station file ended before a header "
         "item or line was read, line 3)"},
        {"station's zone",
         {farZoneStation},
         none,
         "",
         exitSomeFailed,
         "estuvane tides: " + farZoneStation +
             ": cannot be predicted (the station's time zone 25 hours is not within 24 hours "
             "of UTC)"},
        {"no tide",
         {noTideStation},
         none,
         "",
         exitSomeFailed,
         "estuvane tides: " + noTideStation +
             ": cannot be predicted (error 91: no tide to predict: every amplitude of the "
             "station is zero)"},
        {"published datums missing",
         {seattle},
         [&](TideOptions& o) { o.publishedDatums = missing; },
         "",
         exitSomeFailed,
         "estuvane tides: " + missing +
             ": cannot be read (error 53: the station file does not exist)"},
        {"published datums misread",
         {seattle},
         [&](TideOptions& o) { o.publishedDatums = notANumber; },
         "",
         exitSomeFailed,
         "estuvane tides: " + notANumber + ", line 1: the value \"x\" is not a finite number"},
        {"published datum missing",
         {seattle},
         [&](TideOptions& o) {
             // The list is read without fault and gives only MSL, so the failure comes after the
             // prediction. It names the station and not the list, unlike the two cases before it.
             o.publishedDatums = mslOnly;
             o.datum = "MHW";
         },
         "",
         exitSomeFailed,
         "estuvane tides: " + seattle +
             ": cannot be referred to MHW (the published datums give no MHW)"},
    };

    // The clock's epoch, so that no result depends on the day of the run; every case has a first
    // day set and does not fall back on today.
    const auto now = std::chrono::system_clock::time_point{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New streams for each case, so that input left over or warnings from one cannot reach the
        // next.
        std::istringstream in(c.input);
        std::ostringstream out;
        std::ostringstream err;
        CommandStreams streams{in, out, err};
        TideOptions options;
        options.files = c.files;
        // Set before the edit, so that a case can put its own first day in place of it, as the one
        // from 2100-12-31 does.
        options.from = "2026-01-05";
        c.edit(options);
        const auto forecasts = forecastStations("tides", options, streams, now);
        // ASSERT and not EXPECT, because error() may not be called on a result that holds a value.
        // It ends the whole test, so the cases after it do not run.
        ASSERT_FALSE(forecasts.has_value());
        EXPECT_EQ(forecasts.error().exitStatus, c.status);
        EXPECT_EQ(forecasts.error().message, c.line);
        EXPECT_EQ(out.str(), "");
        // The only lines of its own are the check's warnings on a station it read; the
        // failure is the command's to write.
        std::istringstream lines(err.str());
        for (std::string line; std::getline(lines, line);) {
            // The space after the colon matters here: a warning begins "estuvane: ", while a
            // failure begins "estuvane tides: " and would not pass.
            EXPECT_TRUE(line.starts_with("estuvane: ")) << line;
        }
        // Looks for the failure's text anywhere in the output, so it is also caught in the middle
        // of a line.
        EXPECT_EQ(err.str().find(c.line), std::string::npos);
    }
}

}  // namespace
}  // namespace estuvane
