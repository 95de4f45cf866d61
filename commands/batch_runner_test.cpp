/*
 * Checks runBatch from end to end with ready-made stations in place of real files. Each case gives
 * the stations, the number of threads and the exact text expected on both streams, so a line out
 * of order or a changed word fails it. The expected error numbers and system words are looked up
 * at run time and not spelled out.
 */
#include "commands/batch_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/error_number.h"
#include "commands/command.h"

namespace estuvane {
namespace {

// A station with output and nothing to report.
BatchStation station(std::string bytes) {
    BatchStation made;
    made.bytes = std::move(bytes);
    return made;
}

// Sets only the first failure, which is what the summary names; a case that wants a refusal line
// as well sets openError itself.
BatchStation failedStation(std::string bytes, ErrorNumber first) {
    BatchStation made = station(std::move(bytes));
    made.firstFailure = first;
    return made;
}

// Whatever order the threads finish in, the output and the lines of standard error
// come in the order of the files: a refusal, the warnings, a read error, then the
// station's own lines; the summary names the failed stations with their first error
// number and the status says whether any failed.
TEST(RunBatch, WritesEachStationInTheOrderOfTheFiles) {
    // Taken from the same functions the code under test uses, so the test holds whatever the
    // numbers are and however the platform words EIO.
    const std::string csvCode = std::to_string(errorCode(ErrorNumber::csvTableGiven));
    const std::string openCode = std::to_string(errorCode(ErrorNumber::pathAccess));
    const std::string eio = std::strerror(EIO);

    BatchStation table = failedStation("", ErrorNumber::csvTableGiven);
    table.openError = ErrorNumber::csvTableGiven;
    // Carries warnings, a read error and a line of its own but no firstFailure, so it writes three
    // kinds of lines and still does not count as failed.
    BatchStation warned = station("b\n");
    warned.warnings = {"3:7: a warning", "a warning without a place"};
    warned.readError = EIO;
    warned.errorLines = "estuvane: b.txt: open:" + openCode + "\n";
    BatchStation missing = failedStation("", ErrorNumber::pathAccess);
    missing.openError = ErrorNumber::pathAccess;  // no words: the file is no directory

    struct Case {
        std::string name;
        std::vector<BatchStation> stations;
        unsigned jobs;
        std::string out;
        std::string err;
        int status;
    };
    // The second case counts 2 failures among 4 stations, the first and the third. The last has 7,
    // two more than BatchFailures names, and their bytes are still written.
    const std::vector<Case> cases{
        {"one sound station", {station("a\n")}, 1, "a\n", "1 station, 0 failed\n", exitSuccess},
        {"a table, warnings and a read error, a missing file, on four threads",
         {table, warned, missing, station("d\n")},
         4,
         "b\nd\n",
         "estuvane: reduce: a.txt: " + std::string(errorMeaning(ErrorNumber::csvTableGiven)) +
             " (error " + csvCode + ")\n" +
             "estuvane: b.txt:3:7: a warning\n"
             "estuvane: b.txt: a warning without a place\n"
             "estuvane: reduce: b.txt: " +
             eio + "\n" + "estuvane: b.txt: open:" + openCode + "\n" +
             "4 stations, 2 failed: a.txt (" + csvCode + "), c.txt (" + openCode + ")\n",
         exitSomeFailed},
        {"more failures than are named, on one thread",
         std::vector<BatchStation>(7, failedStation("x\n", ErrorNumber::pathAccess)), 1,
         "x\nx\nx\nx\nx\nx\nx\n",
         "7 stations, 7 failed: a.txt (" + openCode + "), b.txt (" + openCode + "), c.txt (" +
             openCode + "), d.txt (" + openCode + "), e.txt (" + openCode + "), and 2 more\n",
         exitSomeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> files;
        files.reserve(c.stations.size());
        // Names the files a.txt, b.txt and so on by position, which are the names the expected
        // text uses; this serves for up to 26 stations.
        for (std::size_t index = 0; index < c.stations.size(); ++index) {
            files.push_back(std::string(1, static_cast<char>('a' + index)) + ".txt");
        }
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        CommandStreams streams{in, out, err};
        // Without a file name the output goes to streams.out, where the test can read it.
        auto output = CommandOutput::open("reduce", std::nullopt, streams);
        ASSERT_TRUE(output.has_value());
        // The lambda may run on several threads at once; it only reads the case and returns a copy
        // of the station.
        const int status = runBatch("reduce", files, c.jobs, *output, err,
                                    [&](std::size_t index) { return c.stations[index]; });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
}  // namespace estuvane
