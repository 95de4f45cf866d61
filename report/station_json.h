// The batch output as JSON Lines: one object per station on one line, the same fields
// as the CSV columns.
#pragma once

#include <span>
#include <string>

#include "report/station_columns.h"

namespace estuvane {

// One object and an LF. Each column is a key in the table's order; a value whose step
// failed is null, and "errors" maps its key to the error number. "failed_steps" is a
// list of {"step", "error"} objects and "warnings" a list of texts. Bytes of a text that
// are not UTF-8 become U+FFFD.
void appendJsonLine(std::string& out, const StationReduction& reduction,
                    std::span<const StationColumn> columns);

}  // namespace estuvane
