// A command's input file read whole: a regular file by name, or standard input for "-".
#pragma once

#include <cstddef>
#include <expected>
#include <istream>
#include <string>
#include <string_view>

namespace estuvane {

// The bytes of the file named (standard input, `in`, for "-"), at most `longest` (one
// more is read to tell a longer input). Fails with a printable line: "cannot be read
// (error N: ...)" for a file that cannot be opened, "cannot be read (errno's text)" for
// a read that fails part way, and "longer than N bytes" for a longer input, followed by
// ": what" when `what` is not empty.
std::expected<std::string, std::string> readWholeInput(const std::string& input, std::istream& in,
                                                       std::size_t longest, std::string_view what);

}  // namespace estuvane
