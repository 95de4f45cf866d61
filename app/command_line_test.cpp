/*
 * Checks how runCommandLine turns arguments into a request, output text and an exit status, using
 * a table with one fake command in place of the real one. The tests go through run, which clears
 * the shared record, passes string streams and returns the request with the text written. The fake
 * command's options and run count land in that record, so a test can tell whether the action ran
 * and with what.
 */
#include "command_line.h"

#include <gtest/gtest.h>
#include <CLI/CLI.hpp>
#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace estuvane {
namespace {

// A command with one option and files, recording what it was given.
struct Recorded {
    std::string format;
    std::vector<std::string> files;
    int runs = 0;
};
// CLI11 keeps references to these members from defineEcho until parsing fills them, so the record
// must outlive the parse; static storage ensures that.
Recorded recorded;

CommandAction defineEcho(CLI::App& command) {
    command.add_option("--format", recorded.format, "the format")->check(CLI::IsMember({"a", "b"}));
    command.add_option("files", recorded.files, "files")->required();
    return [](CommandStreams& streams) {
        ++recorded.runs;
        streams.out << recorded.format << ':' << recorded.files.size();
        // A status other than success shows that the action's own result reaches the request.
        return exitSomeFailed;
    };
}

constexpr std::array<CommandDefinition, 1> fakeCommands{
    CommandDefinition{"echo", "Echoes its options", defineEcho}};

struct Outcome {
    CommandLineRequest request;
    std::string out;
    std::string err;
};

Outcome run(std::vector<const char*> arguments) {
    // Without this reset, runs and files from an earlier call would spoil the counts checked after
    // this one.
    recorded = {};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams streams{in, out, err};
    // The two texts start empty because the streams are filled by this very call; they are copied
    // out afterwards.
    Outcome outcome{runCommandLine(arguments, fakeCommands, streams), {}, {}};
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

TEST(CommandLine, NoCommandIsTheInteractiveProgram) {
    const struct {
        std::vector<const char*> arguments;
        bool predict;
    } rows[] = {{{}, false}, {{"--predict"}, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.size());
        const Outcome outcome = run(row.arguments);
        EXPECT_TRUE(outcome.request.interactive);
        EXPECT_EQ(outcome.request.options.predict, row.predict);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(CommandLine, CommandRunsWithItsOptionsAndGivesItsStatus) {
    const Outcome outcome = run({"echo", "--format", "b", "one", "two"});
    EXPECT_FALSE(outcome.request.interactive);
    EXPECT_EQ(outcome.request.exitStatus, exitSomeFailed);
    EXPECT_EQ(recorded.runs, 1);
    // Format "b" and the two files "one" and "two" give "b:2".
    EXPECT_EQ(outcome.out, "b:2");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<const char*> arguments;
        std::string expectedInOutput;
    } rows[] = {
        {{"--help"}, "echo"},
        {{"-h"}, "Echoes its options"},
        {{"--version"}, "estuvane " ESTUVANE_VERSION "\n"},
        {{"echo", "--help"}, "--format"},
    };
    // The "echo --help" row names no file although files is required, yet it must succeed without
    // running the action.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expectedInOutput);
        const Outcome outcome = run(row.arguments);
        EXPECT_FALSE(outcome.request.interactive);
        EXPECT_EQ(outcome.request.exitStatus, exitSuccess);
        EXPECT_NE(outcome.out.find(row.expectedInOutput), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(recorded.runs, 0);
    }
}

TEST(CommandLine, UsageErrorsAreOneLineWithStatusTwo) {
    const std::vector<const char*> rows[] = {
        {"--bogus"},
        {"nocommand"},
        {"echo"},
        {"echo", "--format", "c", "file"},
        {"echo", "--unknown", "file"},
        {"--predict", "echo", "file"},
        {"\x1b[2Jescape"},
    };
    for (const auto& arguments : rows) {
        SCOPED_TRACE(arguments.front());
        const Outcome outcome = run(arguments);
        EXPECT_FALSE(outcome.request.interactive);
        EXPECT_EQ(outcome.request.exitStatus, exitUsage);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(recorded.runs, 0);
        ASSERT_FALSE(outcome.err.empty());
        // The first line end must be the last character, so the message is exactly one finished
        // line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test.
        EXPECT_EQ(outcome.err.rfind("estuvane: ", 0), 0U);
    }
}

}  // namespace
}  // namespace estuvane
