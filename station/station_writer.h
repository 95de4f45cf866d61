// Writes a station file exactly in the columns the reader takes: the header items, the
// units line with the time zone, and one line per constituent.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>

#include "base/constituents.h"
#include "base/geo_convention.h"
#include "station/published_constants.h"

namespace estuvane {

// One constituent as the file will hold it.
struct WrittenConstituent {
    double amplitude = 0.0;     // station's unit, 0..9999.99
    double epochDegrees = 0.0;  // kappa', any finite value (written reduced to [0, 360))
};

struct StationToWrite {
    std::string name;     // header item 1 before the longitude: printable ASCII, no double
                          // quote, at most stationNameWidth characters
    std::string source;   // header item 2 (the reader skips it): any text, made printable
    Longitude longitude;  // -180..180 degrees east
    ZoneOffset zone;      // -14..14 hours east, in hundredths (EST is 5 h west)
    HeightUnit unit = HeightUnit::feet;
    std::array<std::optional<WrittenConstituent>, constituentCount + 1> constituents{};
};

// Header item 1 keeps characters 1 to 50 for the name, so that a blank stands before the
// longitude's degrees in 52 to 54.
inline constexpr std::size_t stationNameWidth = 50;

// The file's bytes, lines ending in CR LF: amplitudes with up to 4 decimals (at least 2),
// epochs with up to 2 (at least 1), the longitude to a tenth of a minute. Fails, naming
// the value, when something does not fit its field or is out of its range.
std::expected<std::string, InputError> writeStationFile(const StationToWrite& station);

}  // namespace estuvane
