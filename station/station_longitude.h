// The station's longitude as header item 1 holds it: characters 52 to 61, read once by the
// station reader and kept in the station header.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "base/error_number.h"
#include "base/field_number.h"
#include "base/geo_convention.h"

namespace estuvane {

// The longitude's degrees, minutes, and the hemisphere letter ("E" for east, anything
// else west).
inline constexpr FieldColumns longitudeDegreesColumns{52, 54};
inline constexpr FieldColumns longitudeMinutesColumns{56, 59};
inline constexpr std::size_t hemisphereColumn = 61;

// degrees + minutes / 60, east when character 61 is "E"; fails with the first field's
// error (6 when a field holds no number).
std::expected<Longitude, ErrorNumber> longitudeOfHeaderLine(std::string_view headerLine1);

}  // namespace estuvane
