// The words of every command for a station file it cannot take: one form for a file
// that cannot be opened, a directory, and a table that `estuvane import` takes.
#pragma once

#include <string>
#include <string_view>

#include "base/error_number.h"

namespace estuvane {

// "this looks like a CSV table: use estuvane import (error 81)" (and 82 alike);
// "a directory, not a station file (error 75)" for 75 when name is a directory;
// otherwise "cannot be read (error N: meaning)".
std::string unreadableStationWords(ErrorNumber number, std::string_view name);

// True for the refusals whose words say more than the error's number in a batch
// command's columns: the tables for import and a directory.
bool refusalNeedsWords(ErrorNumber number, std::string_view name);

}  // namespace estuvane
