#include "commands/tide_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/command_runner.h"

namespace estuvane {
namespace {

const std::string seattle = std::string(ESTUVANE_SOURCE_DIR) + "/examples/seattle.txt";

// Whatever stops the forecast of tides and plot, the command writes one line and
// nothing else, and ends with the status of its kind: a usage error 2, a station 1.
TEST(ForecastStation, EachFailureIsOneLineAndItsStatus) {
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
        EXPECT_EQ(outcome.err, c.err);
    }
}

}  // namespace
}  // namespace estuvane
