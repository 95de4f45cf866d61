// The --units option of every command that takes one: one parser of the unit's words.
#pragma once

#include <optional>
#include <string>

#include "base/height_unit.h"
#include "commands/command_options.h"

namespace estuvane {

// Adds --units UNIT, which takes every word of heightUnitNamed in any case and sets unit;
// any other word is a usage error that lists the words taken.
CommandOption addUnitsOption(CommandOptions& command, std::optional<HeightUnit>& unit,
                             const std::string& description);

}  // namespace estuvane
