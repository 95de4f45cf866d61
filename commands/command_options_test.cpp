/*
 * Runs a table of one command through runCommandLine and checks what its options store, what they
 * refuse and what the help shows. defineEveryKind ties every option to one global Given, and the
 * action it returns counts its runs there. run() resets that global, puts the command's name
 * first, supplies string streams and returns the exit status with both outputs. The tests read
 * given only after run() returns, since the next call wipes it.
 */
#include "commands/command_options.h"

#include <gtest/gtest.h>
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/command_line.h"

namespace estuvane {
namespace {

// What a command declaring one option of each kind was given.
struct Given {
    std::string phase;
    std::string format = "text";
    unsigned jobs = 0;
    std::optional<int> step;
    double rayleigh = 1.0;
    std::vector<std::string> inferences;
    std::string unit;
    bool predict = false;
    std::vector<std::string> files;
    int runs = 0;
};
// Global because the values must outlive defineEveryKind, which returns before the action runs,
// and because the tests look at them afterwards.
Given given;

CommandAction defineEveryKind(CommandOptions& command) {
    // The type name already spells the three values, so ListInHelp::no keeps the help from giving
    // them twice. LetterCase::any widens only the match: LOCAL passes and is stored as typed.
    command.option("--phase", given.phase, "phases")
        .oneOf({"greenwich", "local", "zone"}, LetterCase::any, ListInHelp::no)
        .typeName("greenwich|local|zone");
    command.option("--format", given.format, "format").oneOf({"text", "csv"});
    // Both ends are allowed: 1024 passes, while 0 and 1025 are refused.
    command.option("--jobs", given.jobs, "threads").within(1U, 1024U).text("N");
    command.option("--step", given.step, "minutes").within(1, 60);
    command.option("--rayleigh", given.rayleigh, "Rayleigh number").positive();
    // Each --infer takes one value, so two values need the option twice. In "--infer A B f" the B
    // falls to the file argument, which then has two values and is refused.
    command.option("--infer", given.inferences, "inference").repeated();
    command
        .optionCalling(
            "--units", [](const std::string& word) { given.unit = word; }, "unit")
        .check(
            [](const std::string& word) {
                // The condition is the whole of (ft or m). An empty string accepts the word; other
                // text refuses it and becomes part of the error line.
                return word == "ft" || word == "m" ? std::string() : "the unit " + word + " is odd";
            },
            "unit");
    command.flag("--predict", given.predict, "predict");
    // A name without dashes is a positional argument. The vector could hold several files, but
    // single() refuses a second and required() refuses none.
    command.option("file", given.files, "station file").required().single();
    command.footer("The footer.");
    return [](CommandStreams&) {
        // The count shows whether the action was reached: 1 after a good line, 0 after a refused
        // one.
        ++given.runs;
        return exitSuccess;
    };
}

constexpr std::array<CommandDefinition, 1> commands{
    CommandDefinition{"every", "Declares one option of each kind", defineEveryKind}};

struct Outcome {
    int exitStatus = exitSuccess;
    std::string out;
    std::string err;
};

Outcome run(std::vector<const char*> arguments) {
    // Puts back the defaults too, such as format "text" and rayleigh 1.0, so no value or run count
    // leaks from an earlier call.
    given = {};
    arguments.insert(arguments.begin(), "every");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams streams{in, out, err};
    const CommandLineRequest request = runCommandLine(arguments, commands, streams);
    return {request.exitStatus, out.str(), err.str()};
}

TEST(CommandOptions, EachKindStoresTheValueGiven) {
    const Outcome outcome = run({"--phase", "LOCAL", "--format", "csv", "--jobs", "1024", "--step",
                                 "1", "--rayleigh", "0.5", "--infer", "K2:S2:0.27:0", "--infer",
                                 "P1:K1:0.33:0", "--units", "m", "--predict", "f.txt"});
    EXPECT_EQ(outcome.exitStatus, exitSuccess) << outcome.err;
    EXPECT_EQ(given.runs, 1);
    EXPECT_EQ(given.phase, "LOCAL");  // as given, not as the allowed value is spelt
    EXPECT_EQ(given.format, "csv");
    EXPECT_EQ(given.jobs, 1024U);
    EXPECT_EQ(given.step, 1);
    EXPECT_EQ(given.rayleigh, 0.5);
    EXPECT_EQ(given.inferences, (std::vector<std::string>{"K2:S2:0.27:0", "P1:K1:0.33:0"}));
    EXPECT_EQ(given.unit, "m");
    EXPECT_TRUE(given.predict);
    EXPECT_EQ(given.files, std::vector<std::string>{"f.txt"});
}

TEST(CommandOptions, AValueTheChecksRefuseIsAUsageErrorOfOneLine) {
    const struct {
        std::vector<const char*> arguments;
        std::string words;  // in the line
    } rows[] = {
        {{"--phase", "solar", "f"}, "solar"},
        {{"--format", "CSV", "f"}, "CSV"},  // this one matches the letters' case
        {{"--jobs", "0", "f"}, "0"},
        {{"--jobs", "1025", "f"}, "1025"},
        {{"--jobs", "-1", "f"}, "-1"},
        {{"--step", "61", "f"}, "61"},
        {{"--step", "x", "f"}, "x"},
        {{"--rayleigh", "0", "f"}, "0"},
        {{"--rayleigh", "-2", "f"}, "-2"},
        {{"--units", "furlong", "f"}, "the unit furlong is odd"},
        {{"f", "g"}, "file: At Most 1"},
        {{"--infer", "K2:S2:0.27:0", "P1:K1:0.33:0", "f"}, "received 2"},  // one value a time
        {{}, "file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.words);
        const Outcome outcome = run(row.arguments);
        EXPECT_EQ(outcome.exitStatus, exitUsage);
        // A refused value must stop the command before its action, not only change the exit
        // status.
        EXPECT_EQ(given.runs, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("estuvane: ", 0), 0U) << outcome.err;
        // The first line end is the last character, so there is exactly one line. An empty text
        // would pass here, npos being equal to size() - 1, which is why the prefix check above is
        // needed as well.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_NE(outcome.err.find(row.words), std::string::npos) << outcome.err;
    }
}

TEST(CommandOptions, TheHelpShowsTheNamesTheValuesAndTheFooter) {
    // No file is given although one is required: asking for help must still succeed.
    const Outcome outcome = run({"--help"});
    EXPECT_EQ(outcome.exitStatus, exitSuccess);
    const struct {
        std::string text;
        bool shown;
    } rows[] = {
        {"--phase greenwich|local|zone", true},
        {"{greenwich,local,zone}", false},  // not listed twice
        {"TEXT:{text,csv}", true},
        {"--jobs N", true},
        {"INT:INT in [1 - 60]", true},
        {"FLOAT:POSITIVE", true},
        {"The footer.", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Comparing with row.shown lets one loop check both the texts that must appear and the one
        // that must not.
        EXPECT_EQ(outcome.out.find(row.text) != std::string::npos, row.shown) << outcome.out;
    }
}

}  // namespace
}  // namespace estuvane
