// The check of a station file: what the reader takes from it, in the reader's own terms,
// and the warnings a careful analyst would give about it. Used by `estuvane check` and
// by every command that reports a station's warnings.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/message_text.h"  // quotedText, for the texts of the check
#include "station/station_file.h"

namespace estuvane {

// One warning: where it stands and what it says.
struct StationWarning {
    std::size_t line = 0;    // counted from 1; 0 for the file as a whole
    std::size_t column = 0;  // the byte in that line, from 1; 0 for the whole line
    std::string text;        // one line, printable ASCII
};

// A constituent as the reader stored it: the values of the last line that named it.
struct StoredConstituent {
    int number = 0;             // 1..37
    double amplitude = 0.0;     // H in the station's unit, as read
    double epochDegrees = 0.0;  // k as read, not reduced
    std::size_t line = 0;
};

// A constituent line that stored nothing, and why.
struct UnstoredLine {
    std::size_t line = 0;
    std::string reason;  // printable ASCII
};

// The longitude in header item 1 as the reductions take it.
struct LongitudeAsRead {
    std::string degreesText;     // the item's characters 52 to 54, as far as it has them
    std::string minutesText;     // 56 to 59
    std::string hemisphereText;  // 61: empty when the item is shorter
    double degrees = 0.0;        // 0 when the field fails (error 6)
    double minutes = 0.0;
    bool east = false;              // exactly "E" in character 61
    std::optional<Longitude> read;  // as the reader took it; none when a field holds no number
};

// Lines that stored nothing and warnings are kept for at most this many lines of one
// file (and counted beyond), so that the check's memory is bounded whatever the file.
inline constexpr std::size_t checkListLimit = 1000;

// Everything the check found in one station file.
struct StationCheck {
    std::string headerLine1;  // header item 1 and 3 as stored
    FilePosition headerLine1Start;
    std::string headerLine3;
    FilePosition headerLine3Start;
    LongitudeAsRead longitude;
    std::size_t unitsLine = 0;                    // the line the units line was read from
    std::string timeZoneText;                     // its characters 20 to 25
    ZoneOffset zone;                              // as read
    std::string unitsWord;                        // the text before the units line's first blank
    HeightUnit unit = HeightUnit::feet;           // the unit the units word gives
    std::vector<StoredConstituent> constituents;  // in constituent number order
    std::vector<UnstoredLine> unstoredLines;      // in line order, at most checkListLimit
    std::size_t unstoredLinesNotListed = 0;
    // In line order; the file's own warnings (line 0) last. Line warnings beyond
    // checkListLimit are only counted.
    std::vector<StationWarning> warnings;
    std::size_t warningsNotListed = 0;
    int readError = 0;  // the errno of a read that failed part way: the check is not whole

    bool clean() const { return warnings.empty() && warningsNotListed == 0; }
};

// Reads the station file from the start with the program's reader and checks it.
StationCheck checkStation(StationFileReader& file);

// What one read of a station file gives the reductions and the check together.
struct CheckedStationRead {
    StationFileRead read;  // as readStationFrom gives it
    StationCheck check;    // as checkStation gives it
};
// Reads the station file once, from the start, and builds both from that read.
CheckedStationRead readAndCheckStation(StationFileReader& file);

// Opens the file as the program does and checks it; fails with the open's error number
// (53 no such file, 75 not a regular file, 70 permission, ...).
std::expected<StationCheck, ErrorNumber> checkStationFile(const std::string& path,
                                                          FileSystem& files);

}  // namespace estuvane
