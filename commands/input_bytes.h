// The whole of a command's input: a regular file, or standard input for "-", read to a
// bound.
#pragma once

#include <cstddef>
#include <expected>
#include <istream>
#include <string>

namespace estuvane {

// At most longest + 1 bytes (one more than the bound, so that a longer input shows as
// longer). Fails, with one line "cannot be read (error N: ...)", when the file cannot be
// opened.
std::expected<std::string, std::string> readInputBytes(const std::string& input, std::istream& in,
                                                       std::size_t longest);

}  // namespace estuvane
