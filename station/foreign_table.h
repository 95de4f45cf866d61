// What tells a table for `estuvane import` (a CSV table, CO-OPS JSON) given where a
// station file is expected, before the reader makes a page of errors of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_number.h"
#include "base/input_file.h"

namespace estuvane {

// The bytes at the front of a file that foreignTableOf judges.
inline constexpr std::size_t foreignTableProbeBytes = 4096;

// csvTableGiven when the first lines (at least two, at most four) each hold the same
// number of commas outside double quotes, one or more; coopsJsonGiven when the first
// byte that is not a blank is '{' or '['. Nothing for anything else, a station file
// among it (its quoted name may hold commas, its other lines hold none).
std::optional<ErrorNumber> foreignTableOf(std::string_view firstBytes);

// foreignTableOf the first foreignTableProbeBytes of the file; nothing when it cannot be
// opened or read (the reader then tells why).
std::optional<ErrorNumber> foreignTableAt(const std::string& path, FileSystem& files);

}  // namespace estuvane
