// The table of high and low waters of a span: as text for people, as CSV and as JSON.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/height_unit.h"
#include "predict/extremes.h"
#include "report/datum_tide.h"
#include "report/tide_span.h"

namespace estuvane {

// What heads a table or a plot: the station, the unit and the datum of its heights.
struct TideHeading {
    std::string stationName;  // printable ASCII (see printableStationName)
    std::string stationText;  // the same name in UTF-8 where the file's bytes are valid UTF-8
    HeightUnit unit = HeightUnit::feet;  // the unit of the heights shown
    std::string datumName = "MLLW";      // "MLLW", "MSL", "STATION", "published MLLW", ...
    // For a published datum: how far it lies above the predicted datum of its name, in
    // the unit shown.
    std::optional<double> publishedAbovePredicted;
};

// The station's name for a heading: header item 1 before the longitude (character 52),
// without its surrounding blanks; bytes that are not printable ASCII become '?'.
std::string printableStationName(std::string_view headerLine1);
// The same name as UTF-8 text: as the file has it where it is valid UTF-8 without control
// characters, else as printableStationName gives it.
std::string stationNameText(std::string_view headerLine1);

// The height to the millimetre or the thousandth of a foot, "11.234", "-0.052", never
// "-0.000"; every digit of a height of any size.
std::string formatTideHeight(double height);
// The height as the printed table rounds it: to 0.1 of a foot, or 0.01 of a metre,
// never "-0.0".
std::string formatTableHeight(double height, HeightUnit unit);
// "high", "low"; "higher", "lower" or "" for the rank (a day's only high or low).
std::string_view tideKindName(TideKind kind);
std::string_view tideRankName(TideRank rank);
// "higher high", "low", ...: the kind with its rank, as the text table and the plot
// name a tide.
std::string tideName(TideKind kind, TideRank rank);
// "heights in feet above MLLW", with the published datum's place beside the predicted.
std::string heightsPhrase(const TideHeading& heading);

// A tide as a table lists it: smallPair for a high and low the datums' rule counts as
// no tide (closer than 2 hours, or than 0.1 foot or 0.03 metre); such a tide has no rank.
struct ListedTide {
    DatumTide tide;  // height above the heading's datum, in its unit
    bool smallPair = false;
};

// One station's table.
struct TideTable {
    TideHeading heading;
    TideSpan span;
    std::vector<ListedTide> tides;  // in time order
};

// The text: for each station a heading, then the tides by calendar day of the zone
// (the date once, then each tide's time with its offset, height, H or L and rank).
void writeTideTableText(std::ostream& out, std::span<const TideTable> tables);
// The CSV: the header time_local,time_utc,type,height,unit,rank,datum,small_pair,station
// then one row a tide, station after station, each ending with CR LF as every CSV of
// the program.
void writeTideTableCsv(std::ostream& out, std::span<const TideTable> tables);
// The JSON: an array of objects with the keys of the CSV columns (rank null when none,
// small_pair true or false).
void writeTideTableJson(std::ostream& out, std::span<const TideTable> tables);

// A CSV field: as it is, or quoted (RFC 4180) when it holds a comma, quote or line end.
std::string csvField(std::string_view text);

}  // namespace estuvane
