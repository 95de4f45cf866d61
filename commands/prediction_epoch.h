// The check of a 19-year epoch's first year as --epoch takes it, on the datums command
// and on the interactive program's page three.
#pragma once

#include <optional>
#include <string>

namespace estuvane {

// Nothing when the 19 years from firstYear all lie in 1900..2100 (firstYear 1900 to
// 2082); else the usage error without the program's name or a line end:
// "--epoch 2083: the epoch 2083-2101 is not inside 1900-2100 (error 92: ...)". Any int.
std::optional<std::string> epochUsageError(int firstYear);

}  // namespace estuvane
