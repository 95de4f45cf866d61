#include "command_table.h"

#include <array>

namespace estuvane {

namespace {

// Each command adds its row here and nothing else outside its own files.
constexpr std::array<CommandDefinition, 0> commands{};

}  // namespace

std::span<const CommandDefinition> commandTable() {
    return commands;
}

}  // namespace estuvane
