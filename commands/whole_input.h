// A command's input file read whole: a regular file by name, or standard input for "-".
#pragma once

#include <cstddef>
#include <expected>
#include <istream>
#include <string>

namespace estuvane {

// The bytes of the file named (standard input for "-"), at most `longest` (one more is
// read to tell a longer input). Fails with a printable line: "cannot be read (...)" for
// a file that cannot be opened, "longer than N bytes: what" for a longer input.
std::expected<std::string, std::string> readWholeInput(const std::string& input, std::istream& in,
                                                       std::size_t longest, std::string_view what);

}  // namespace estuvane
