// The table of the program's commands, in the order "estuvane --help" lists them.
#pragma once

#include <span>

#include "commands/command.h"

namespace estuvane {

std::span<const CommandDefinition> commandTable();

}  // namespace estuvane
