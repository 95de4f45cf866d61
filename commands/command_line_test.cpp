/*
 * Checks the command line from the outside, by the request returned, the text on each stream and
 * whether a command ran. One fake command, echo, stands for the real ones and notes what it was
 * given in a shared record. The helper run() clears that record, calls runCommandLine on string
 * streams and collects the results, so each test row starts fresh. Most tests walk a table of
 * argument lists and trace the row, so that a failure names the arguments that caused it.
 */
#include "commands/command_line.h"

#include <gtest/gtest.h>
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
    // Stays 0 when the arguments are refused or only help is asked for, which is how the tests see
    // that no action ran.
    int runs = 0;
};
// At namespace scope because define is a plain function pointer and can capture nothing, while the
// options need targets that outlive the parse.
Recorded recorded;

// The action reads the record when it runs, after parsing has filled it. It returns exitSomeFailed
// (1) because that differs from both the default status 0 and the usage status 2, so a status that
// was not passed on would show.
CommandAction defineEcho(CommandOptions& command) {
    command.option("--format", recorded.format, "the format").oneOf({"a", "b"});
    command.option("files", recorded.files, "files").required();
    return [](CommandStreams& streams) {
        ++recorded.runs;
        streams.out << recorded.format << ':' << recorded.files.size();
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
    // Parsing leaves the target of an option that is not given as it was, so without this a format
    // or a run count from an earlier row would remain.
    recorded = {};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams streams{in, out, err};
    // The two texts start empty and are filled in below, since the streams hold the full output
    // only once the call has returned.
    Outcome outcome{runCommandLine(arguments, fakeCommands, streams), {}, {}};
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::string joined(const std::vector<const char*>& arguments) {
    std::string text;
    // The separator is made a std::string first, because + on two character pointers does not
    // compile. It is left out while text is still empty, so the result has no leading space.
    for (const char* argument : arguments) text += std::string(text.empty() ? "" : " ") + argument;
    return text;
}

// The epoch's first and last whole 19 years inside 1900-2100, in every form CLI11 takes
// an option's value, before or after --predict.
TEST(CommandLine, NoCommandIsTheInteractiveProgram) {
    // The empty row takes the early return and the others go through CLI11; both ways have to give
    // the same defaults.
    const struct {
        std::vector<const char*> arguments;
        bool predict;
        int epochFirstYear;
    } rows[] = {
        {{}, false, 1983},
        {{"--predict"}, true, 1983},
        {{"--predict", "--epoch", "2002"}, true, 2002},
        {{"--epoch", "1900", "--predict"}, true, 1900},
        {{"--predict", "--epoch=2082"}, true, 2082},
        {{"--predict", "--epoch", "1983"}, true, 1983},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(joined(row.arguments));
        const Outcome outcome = run(row.arguments);
        EXPECT_TRUE(outcome.request.interactive);
        EXPECT_EQ(outcome.request.exitStatus, exitSuccess);
        EXPECT_EQ(outcome.request.options.predict, row.predict);
        EXPECT_EQ(outcome.request.options.epochFirstYear, row.epochFirstYear);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

// The interactive program's --epoch is refused with the datums command's own words for
// an epoch reaching outside 1900-2100; without --predict, and before a command (whose own
// --epoch, where it has one, comes after its name), it is refused as --predict is there.
TEST(CommandLine, TheInteractiveEpochIsRefusedWhereItCannotApply) {
    // The two extreme years are the limits of a 32-bit int: 2147483647 + 18 is 2147483665, so the
    // last year in the message has to be worked out in a wider type. In the lowest row the second
    // of the two hyphens is the minus sign of -2147483630. Rows with an empty message are refused
    // by the parser itself: not a whole number, too large for an int, no value, given twice, or
    // unknown to echo.
    const struct {
        std::vector<const char*> arguments;
        std::string message;
    } rows[] = {
        {{"--predict", "--epoch", "1899"},
         "estuvane: --epoch 1899: the epoch 1899-1917 is not inside 1900-2100 (error 92: a "
         "prediction before 1900 or after 2100)\n"},
        {{"--predict", "--epoch", "2083"},
         "estuvane: --epoch 2083: the epoch 2083-2101 is not inside 1900-2100 (error 92: a "
         "prediction before 1900 or after 2100)\n"},
        {{"--predict", "--epoch", "2147483647"},
         "estuvane: --epoch 2147483647: the epoch 2147483647-2147483665 is not inside 1900-2100 "
         "(error 92: a prediction before 1900 or after 2100)\n"},
        {{"--predict", "--epoch", "-2147483648"},
         "estuvane: --epoch -2147483648: the epoch -2147483648--2147483630 is not inside "
         "1900-2100 (error 92: a prediction before 1900 or after 2100)\n"},
        {{"--epoch", "2002"},
         "estuvane: --epoch chooses the epoch of page three, which only --predict shows (see "
         "estuvane --help)\n"},
        {{"--epoch", "1899"},
         "estuvane: --epoch chooses the epoch of page three, which only --predict shows (see "
         "estuvane --help)\n"},
        {{"--epoch", "2002", "echo", "file"},
         "estuvane: --epoch belongs to the interactive program, not to echo (see estuvane "
         "--help)\n"},
        {{"--predict", "--epoch", "2002", "echo", "file"},
         "estuvane: --predict belongs to the interactive program, not to echo (see estuvane "
         "--help)\n"},
        {{"--predict", "--epoch", "2002.5"}, ""},
        {{"--predict", "--epoch", "the2002"}, ""},
        {{"--predict", "--epoch", "99999999999"}, ""},
        {{"--predict", "--epoch"}, ""},
        {{"--predict", "--epoch", "2002", "--epoch", "2021"}, ""},
        {{"echo", "--epoch", "2002", "file"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(joined(row.arguments));
        const Outcome outcome = run(row.arguments);
        EXPECT_FALSE(outcome.request.interactive);
        EXPECT_EQ(outcome.request.exitStatus, exitUsage);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(recorded.runs, 0);
        // CLI11's own words where the row gives none: still one line of ours.
        if (!row.message.empty()) {
            EXPECT_EQ(outcome.err, row.message);
        }
        // Has to stop the row here: on an empty string find() gives npos and size() - 1 wraps
        // round to the same value, so the next comparison would pass.
        ASSERT_FALSE(outcome.err.empty());
        // The first line end is also the last character, which means exactly one line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(outcome.err.rfind("estuvane: ", 0), 0U);
    }
}

// "b:2" shows that --format took one value and left both names to the files argument.
TEST(CommandLine, CommandRunsWithItsOptionsAndGivesItsStatus) {
    const Outcome outcome = run({"echo", "--format", "b", "one", "two"});
    EXPECT_FALSE(outcome.request.interactive);
    EXPECT_EQ(outcome.request.exitStatus, exitSomeFailed);
    EXPECT_EQ(recorded.runs, 1);
    EXPECT_EQ(outcome.out, "b:2");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    // A lone --version is answered before CLI11 is set up, and after --predict it goes through the
    // parser; both have to print the same line. `echo --help` leaves out the required files, so
    // help has to win over that error.
    const struct {
        std::vector<const char*> arguments;
        std::string expectedInOutput;
    } rows[] = {
        {{"--help"}, "echo"},
        {{"-h"}, "Echoes its options"},
        {{"--version"}, "estuvane " ESTUVANE_VERSION "\n"},
        {{"--predict", "--version"}, "estuvane " ESTUVANE_VERSION "\n"},
        {{"echo", "--help"}, "--format"},
    };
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
    // In order: an unknown option, an unknown command, a missing required argument, a value
    // outside oneOf, an option echo does not have, --predict before a command, and a name that
    // starts with a terminal escape sequence.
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
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        // The last row's escape character must not come back in the message, where a terminal
        // would act on it.
        EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
        EXPECT_EQ(outcome.err.rfind("estuvane: ", 0), 0U);
    }
}

}  // namespace
}  // namespace estuvane
