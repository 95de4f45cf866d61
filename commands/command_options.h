// The options and arguments a command declares, in the program's own terms: the commands
// name them here, and CLI11 (compiled in command_options.cpp and command_line.cpp alone)
// parses them, writes their help and words their usage errors.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// CLI11's application and option, declared only.
namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace estuvane {

// How a value given is matched with the values an option allows.
enum class LetterCase { exact, any };
// Whether the help lists the allowed values after the option's description.
enum class ListInHelp { yes, no };

// One option or argument of a command; each call returns it, for the next call.
class CommandOption {
  public:
    explicit CommandOption(CLI::Option& option) : option_(&option) {}

    // The command is refused (a usage error) without it.
    CommandOption& required();
    // An argument that takes exactly one value, though its target holds many.
    CommandOption& single();
    // An option given many times, one value each time, every value kept in the order given.
    CommandOption& repeated();
    // What the help shows after the name: typeName("FILE") the name of the value,
    // text("FILE...") the whole text after the option's name.
    CommandOption& typeName(std::string_view name);
    CommandOption& text(std::string_view text);
    // Any other value than these is a usage error; with LetterCase::any one of them in
    // any case of its letters is allowed too, and stored as it was given.
    CommandOption& oneOf(const std::vector<std::string>& values,
                         LetterCase letterCase = LetterCase::exact,
                         ListInHelp list = ListInHelp::yes);
    // A number outside least..most (both allowed), or not a number, is a usage error.
    CommandOption& within(int least, int most);
    CommandOption& within(unsigned least, unsigned most);
    // A number not above zero is a usage error.
    CommandOption& positive();
    // A value for which refusal returns words (not empty) is a usage error in those words.
    CommandOption& check(std::function<std::string(const std::string&)> refusal,
                         std::string_view name);

  private:
    CLI::Option* option_;
};

// What an option's value may be stored in: the types whose conversions (and the names
// the help gives them: TEXT, INT, UINT, FLOAT) command_options.cpp compiles.
template <typename Target>
concept OptionTarget =
    std::same_as<Target, std::string> || std::same_as<Target, std::optional<std::string>> ||
    std::same_as<Target, std::vector<std::string>> || std::same_as<Target, int> ||
    std::same_as<Target, std::optional<int>> || std::same_as<Target, unsigned> ||
    std::same_as<Target, double> || std::same_as<Target, std::optional<double>>;

// The options of one command as its definition adds them. A name beginning with "-"
// is an option ("-o,--output" names two spellings); any other name an argument in the
// order added, a vector taking the rest. A value that is not of the target's type is a
// usage error.
class CommandOptions {
  public:
    explicit CommandOptions(CLI::App& command) : command_(&command) {}

    template <OptionTarget Target>
    CommandOption option(std::string_view names, Target& target, std::string_view description);
    // An option whose value is handed to take, once it has passed the checks.
    CommandOption optionCalling(std::string_view names,
                                const std::function<void(const std::string&)>& take,
                                std::string_view description);
    // An option without a value: true when given.
    CommandOption flag(std::string_view names, bool& target, std::string_view description);
    // The text after the options in the command's help.
    void footer(std::string_view text);

  private:
    CLI::App* command_;
};

}  // namespace estuvane
