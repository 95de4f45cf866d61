/*
 * Both lambdas parse the word with heightUnitNamed: unitWord returns an empty string for a known
 * unit or else the complaint, and the other stores the result in the caller's unit, which must
 * outlive parsing.
 */
#include "commands/units_option.h"

namespace estuvane {

CommandOption addUnitsOption(CommandOptions& command, std::optional<HeightUnit>& unit,
                             const std::string& description) {
    const auto unitWord = [](const std::string& word) {
        if (heightUnitNamed(word)) return std::string();
        return std::string("the unit ") + word + " is none of " + std::string(heightUnitWords);
    };
    return command
        .optionCalling(
            "--units", [&unit](const std::string& word) { unit = heightUnitNamed(word); },
            description)
        .check(unitWord, "unit")
        .typeName("ft|m");
}

}  // namespace estuvane
