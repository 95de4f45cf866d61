#include "commands/units_option.h"

#include <CLI/CLI.hpp>

namespace estuvane {

CLI::Option* addUnitsOption(CLI::App& command, std::optional<HeightUnit>& unit,
                            const std::string& description) {
    const CLI::Validator unitWord(
        [](const std::string& word) {
            if (heightUnitNamed(word)) return std::string();
            return std::string("the unit ") + word + " is none of " + std::string(heightUnitWords);
        },
        "", "unit");
    return command
        .add_option_function<std::string>(
            "--units", [&unit](const std::string& word) { unit = heightUnitNamed(word); },
            description)
        ->check(unitWord)
        ->type_name("ft|m");
}

}  // namespace estuvane
