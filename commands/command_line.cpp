/*
 * Turns the program's arguments into either a request to start the interactive program or the
 * finished result of one command. No argument and a lone --version are answered before anything is
 * built. For the rest, each definition adds its options to a CLI11 application and hands back an
 * action, the arguments are parsed once, and the action of the command that was named runs.
 * Parsing writes straight into the request's options and the targets the definitions bound, so
 * these have to exist before it and last until the action is done.
 */
#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/printable_text.h"
#include "commands/prediction_epoch.h"

namespace estuvane {

namespace {

// The default epoch is written out as text here and in the help of --epoch, so both have to change
// together with defaultEpochFirstYear.
constexpr std::string_view programDescription =
    "Derives the non-harmonic constants of a tide station from its harmonic constants:\n"
    "tidal ages and tide type, Greenwich and local lunitidal intervals, ranges, mean high\n"
    "and low water, diurnal inequalities and high water full and change.\n"
    "\n"
    "With no command it runs the interactive program: it asks for the station file at\n"
    "\"DATA FILE NAME = \" and then \"PRINT RESULTS (Y/N) ?\" (Y sends both report pages\n"
    "to the printer through lp), shows the two pages, each held until a key is pressed,\n"
    "and asks for the next file; an empty file name, or one beginning with QQ, ends it.\n"
    "With --predict a third page follows page two: the datums of a 19-year prediction\n"
    "over the epoch from --epoch YEAR (1983-2001 unless given) beside the reductions'.\n"
    "Without a terminal the answers are read one per line from standard input and every\n"
    "screen is written to standard output as plain text.\n"
    "\n"
    "The station file format, every command and the error numbers are described in the\n"
    "manual page: man estuvane (or man -l man/estuvane.1 in the source tree).";

// A file named first where a command belongs ("estuvane sitka.txt"): the commands that
// take it.
std::optional<std::string> fileGivenAsCommand(std::span<const char* const> arguments) {
    // front() on an empty span is undefined, so this test has to come first.
    if (arguments.empty()) return std::nullopt;
    const std::string_view first = arguments.front();
    // Given an error code, exists() answers a failed lookup with false instead of throwing, and
    // then there is simply no hint.
    std::error_code ignored;
    if (first.empty() || first.front() == '-' ||
        !std::filesystem::exists(std::filesystem::path(first), ignored)) {
        return std::nullopt;
    }
    const std::string name = printableText(first, Unprintable::questionMark);
    return name + " is a file, not a command: estuvane check " + name + " checks it, estuvane " +
           "reduce " + name + " reduces it, or give it to estuvane at DATA FILE NAME =";
}
// Adjacent literals are joined at compile time, so ESTUVANE_VERSION has to be a string literal.
constexpr std::string_view versionLine = "estuvane " ESTUVANE_VERSION "\n";

}  // namespace

CommandLineRequest runCommandLine(std::span<const char* const> arguments,
                                  std::span<const CommandDefinition> commands,
                                  CommandStreams& streams) {
    // With no argument, the interactive program as its defaults are; and a lone
    // --version, which a script asks often: neither builds the table of every command's
    // options, nor (for --version) throws CLI11's exception to print one line.
    if (arguments.empty()) {
        CommandLineRequest request;
        request.interactive = true;
        return request;
    }
    if (arguments.size() == 1 && std::string_view(arguments[0]) == "--version") {
        streams.out << versionLine;
        return CommandLineRequest{};
    }

    CLI::App app{std::string(programDescription), "estuvane"};
    app.get_formatter()->column_width(24);
    app.set_version_flag("--version", "estuvane " ESTUVANE_VERSION, "Show the version and exit");
    app.set_help_flag("-h,--help", "Show this text and exit (COMMAND --help for one command)");
    // No command at all is allowed because that is the interactive program; the limit of one lets
    // the loop after parsing stop at the first command it finds parsed.
    app.require_subcommand(0, 1);
    // An option that a command does not know is not passed up to the program's own: `echo --epoch
    // 2002 file` is a usage error and does not set the interactive epoch.
    app.fallthrough(false);

    // A field whose option is not given keeps its default, so it needs no setting after the parse.
    CommandLineRequest request;
    app.add_flag("--predict", request.options.predict,
                 "Interactive program: show the datums by 19-year prediction as a third page");
    // Kept so that count() can tell later whether --epoch was typed; the value cannot, since
    // `--epoch 1983` equals the default.
    CLI::Option* epoch = app.add_option("--epoch", request.options.epochFirstYear,
                                        "Interactive program, with --predict: first year of "
                                        "page three's 19-year epoch (default 1983: 1983-2001)")
                             ->option_text("YEAR");

    std::vector<std::pair<CLI::App*, CommandAction>> actions;
    actions.reserve(commands.size());
    for (const CommandDefinition& definition : commands) {
        CLI::App* command =
            app.add_subcommand(std::string(definition.name), std::string(definition.summary));
        command->set_help_flag("-h,--help", "Show this text and exit");
        // A handle for this turn of the loop only: the options it adds belong to the CLI11
        // command, which lives as long as app. define runs for every command, named or not, so the
        // work itself belongs in the action it returns.
        CommandOptions options(*command);
        actions.emplace_back(command, definition.define(options));
    }

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed;
    reversed.reserve(arguments.size());
    // `echo --format b one` becomes one, b, --format, echo.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.emplace_back(*it);

    // CLI11 derives its help and version exceptions from ParseError, so their handlers have to
    // stand before that one.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        streams.out << app.help();
        return request;
    } catch (const CLI::CallForVersion&) {
        streams.out << versionLine;
        return request;
    } catch (const CLI::ParseError& error) {
        // A command's own --help comes here too, as CallForHelp raised inside it.
        if (error.get_exit_code() == 0) {
            for (const auto& [command, action] : actions) {
                if (command->parsed()) {
                    streams.out << command->help();
                    return request;
                }
            }
            streams.out << app.help();
            return request;
        }
        if (const std::optional<std::string> hint = fileGivenAsCommand(arguments)) {
            streams.err << "estuvane: " << *hint << " (see estuvane --help)\n";
        } else {
            // CLI11's text can repeat what the user typed, control characters included, so it is
            // made printable first.
            streams.err << "estuvane: " << printableText(error.what(), Unprintable::questionMark)
                        << " (see estuvane --help)\n";
        }
        request.exitStatus = exitUsage;
        return request;
    }

    for (const auto& [command, action] : actions) {
        if (command->parsed()) {
            // Tested before --epoch, so `--predict --epoch 2002 echo file` is told about
            // --predict. Both tests stand before the action because status 2 means that nothing
            // was done.
            if (request.options.predict) {
                streams.err << "estuvane: --predict belongs to the interactive program, not to "
                            << command->get_name() << " (see estuvane --help)\n";
                request.exitStatus = exitUsage;
                return request;
            }
            if (epoch->count() > 0) {
                // The datums command has an --epoch of its own, taken after its name.
                const bool own = command->get_option_no_throw("--epoch") != nullptr;
                streams.err << "estuvane: --epoch belongs to the interactive program, not to "
                            << command->get_name()
                            << (own ? "; give it after the command's name" : "")
                            << " (see estuvane --help)\n";
                request.exitStatus = exitUsage;
                return request;
            }
            request.exitStatus = action(streams);
            return request;
        }
    }
    // Comes before the range test: `--epoch 1899` alone is told that --predict is missing, not
    // that the year is too early.
    if (epoch->count() > 0 && !request.options.predict) {
        streams.err << "estuvane: --epoch chooses the epoch of page three, which only --predict "
                       "shows (see estuvane --help)\n";
        request.exitStatus = exitUsage;
        return request;
    }
    // The default year passes through here too. An epoch ends 18 years after its first year: 2082
    // gives 2082-2100, the last one allowed, while 2083 would reach 2101.
    if (const std::optional<std::string> refused =
            epochUsageError(request.options.epochFirstYear)) {
        streams.err << "estuvane: " << *refused << "\n";
        request.exitStatus = exitUsage;
        return request;
    }
    request.interactive = true;
    return request;
}

}  // namespace estuvane
