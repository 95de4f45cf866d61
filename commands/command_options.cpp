/*
 * Carries out the option declarations of the commands by passing each one on to CLI11.
 * CommandOptions adds an option to a command and returns a CommandOption, whose calls refine that
 * same option and can be chained. Both hold bare pointers to objects the CLI11 application owns,
 * so they are of use only while it lives. Nothing is converted or checked here: targets are
 * written and checks run later, when the application parses.
 */
#include "commands/command_options.h"

#include <CLI/App.hpp>
#include <utility>

namespace estuvane {

CommandOption& CommandOption::required() {
    option_->required();
    return *this;
}

// CLI11 lets a vector target take any number of values; this cuts it to one, so that a following
// argument can have the next.
CommandOption& CommandOption::single() {
    option_->expected(1);
    return *this;
}

// Without extra arguments, each use of the option takes just the value after it and leaves the
// next word for the arguments. The take-last rule drops values only beyond what the target can
// hold, so a vector keeps them all.
CommandOption& CommandOption::repeated() {
    option_->take_last()->allow_extra_args(false);
    return *this;
}

CommandOption& CommandOption::typeName(std::string_view name) {
    option_->type_name(std::string(name));
    return *this;
}

CommandOption& CommandOption::text(std::string_view text) {
    option_->option_text(std::string(text));
    return *this;
}

CommandOption& CommandOption::oneOf(const std::vector<std::string>& values, LetterCase letterCase,
                                    ListInHelp list) {
    CLI::Validator member = letterCase == LetterCase::any
                                ? CLI::Validator(CLI::IsMember(values, CLI::ignore_case))
                                : CLI::Validator(CLI::IsMember(values));
    // Clears only what the help shows; the matching is unchanged.
    if (list == ListInHelp::no) member.description("");
    // CLI11 runs a check on a copy of the value, so with LetterCase::any an allowed "a" typed as
    // "A" is stored as "A".
    option_->check(std::move(member));
    return *this;
}

CommandOption& CommandOption::within(int least, int most) {
    option_->check(CLI::Range(least, most));
    return *this;
}

CommandOption& CommandOption::within(unsigned least, unsigned most) {
    option_->check(CLI::Range(least, most));
    return *this;
}

CommandOption& CommandOption::positive() {
    option_->check(CLI::PositiveNumber);
    return *this;
}

// A CLI11 validator also reports success by an empty string, so the result of refusal is handed on
// as it is. It runs during the parse, after this call has returned, so whatever refusal refers to
// has to live until then.
CommandOption& CommandOption::check(std::function<std::string(const std::string&)> refusal,
                                    std::string_view name) {
    option_->check(CLI::Validator(
        [refusal = std::move(refusal)](const std::string& value) { return refusal(value); }, "",
        std::string(name)));
    return *this;
}

// CLI11 keeps a reference to target, which therefore has to outlive the parse.
template <OptionTarget Target>
CommandOption CommandOptions::option(std::string_view names, Target& target,
                                     std::string_view description) {
    // CLI11's option for the target's type, which chooses how its values are converted
    // and what the help calls them.
    return CommandOption(
        *command_->add_option(std::string(names), target, std::string(description)));
}

// The template's body is in this file alone, so each type has to be instantiated here. A new one
// needs a line here as well as a place in OptionTarget, or its callers will not link.
template CommandOption CommandOptions::option(std::string_view, std::string&, std::string_view);
template CommandOption CommandOptions::option(std::string_view, std::optional<std::string>&,
                                              std::string_view);
template CommandOption CommandOptions::option(std::string_view, std::vector<std::string>&,
                                              std::string_view);
template CommandOption CommandOptions::option(std::string_view, int&, std::string_view);
template CommandOption CommandOptions::option(std::string_view, std::optional<int>&,
                                              std::string_view);
template CommandOption CommandOptions::option(std::string_view, unsigned&, std::string_view);
template CommandOption CommandOptions::option(std::string_view, double&, std::string_view);
template CommandOption CommandOptions::option(std::string_view, std::optional<double>&,
                                              std::string_view);

// take is called inside the parse, and so before the command's action runs.
CommandOption CommandOptions::optionCalling(std::string_view names,
                                            const std::function<void(const std::string&)>& take,
                                            std::string_view description) {
    return CommandOption(*command_->add_option_function<std::string>(std::string(names), take,
                                                                     std::string(description)));
}

CommandOption CommandOptions::flag(std::string_view names, bool& target,
                                   std::string_view description) {
    return CommandOption(*command_->add_flag(std::string(names), target, std::string(description)));
}

void CommandOptions::footer(std::string_view text) {
    command_->footer(std::string(text));
}

}  // namespace estuvane
