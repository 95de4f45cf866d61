// The batch output as CSV (RFC 4180): a header row of the column names, then one row
// per station, every line ending in CR LF.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "report/station_columns.h"

namespace estuvane {

// The end of every row of every CSV the program writes (RFC 4180).
inline constexpr std::string_view csvRowEnd = "\r\n";

// The shortest decimal text that reads back as the same double ("0.1", "-3.25e-05").
void appendShortestDouble(std::string& out, double value);
// The field as RFC 4180 has it: in double quotes, each quote doubled, when it holds a
// comma, a quote, a CR or an LF; otherwise as it stands.
void appendCsvField(std::string& out, std::string_view field);

void appendCsvHeader(std::string& out, std::span<const StationColumn> columns);
// A value whose step failed is an empty field; failed_steps holds "step:number" items
// separated by ";", warnings the warnings one a line (separated by LF).
void appendCsvRow(std::string& out, const StationReduction& reduction,
                  std::span<const StationColumn> columns);

}  // namespace estuvane
