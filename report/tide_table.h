// The table of high and low waters of a span: as text for people, as CSV and as JSON.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "predict/extremes.h"
#include "report/tide_span.h"

namespace estuvane {

// What heads a table or a plot: the station and its unit.
struct TideHeading {
    std::string stationName;  // printable ASCII (see printableStationName)
    std::string unitLabel;    // "FEET" or "METERS", as the station file gives it
};

// The station's name for a heading: header item 1 before the longitude (character 52),
// without its surrounding blanks; bytes that are not printable ASCII become '?'.
std::string printableStationName(std::string_view headerLine1);

// "ft" for FEET, "m" for METERS: the unit column of the CSV and JSON.
std::string_view heightUnitSymbol(std::string_view unitLabel);
// "feet" or "metres", for sentences.
std::string_view heightUnitWord(std::string_view unitLabel);
// The height to the millimetre or the thousandth of a foot, "11.234", "-0.052", never
// "-0.000".
std::string formatTideHeight(double height);
// "high", "low"; "higher", "lower" or "" for the rank (a day's only high or low).
std::string_view tideKindName(TideKind kind);
std::string_view tideRankName(TideRank rank);
// "higher high", "low", ...: the kind with its rank, as the text table and the plot
// name a tide.
std::string tideName(TideKind kind, TideRank rank);

// The tables take the tides with their heights above MLLW, in time order.
// The text table: a heading of four lines, then one line a tide.
void writeTideTableText(std::ostream& out, const TideHeading& heading, const TideSpan& span,
                        std::span<const TideExtreme> tides);
// The CSV: the header time_local,time_utc,type,height,unit,rank, then one row a tide,
// each ending with CR LF as every CSV of the program.
void writeTideTableCsv(std::ostream& out, const TideHeading& heading, const TideSpan& span,
                       std::span<const TideExtreme> tides);
// The JSON: an array of objects with the keys of the CSV columns (rank null when none).
void writeTideTableJson(std::ostream& out, const TideHeading& heading, const TideSpan& span,
                        std::span<const TideExtreme> tides);

}  // namespace estuvane
