/*
 * Cuts degrees and minutes out of fixed columns, joins them into west-positive degrees and flips
 * the sign for east; a field's error travels inside Checked until the final test.
 */
#include "station/station_longitude.h"

#include "reduce/step.h"

namespace estuvane {

std::expected<Longitude, ErrorNumber> longitudeOfHeaderLine(std::string_view headerLine1) {
    const Checked degrees = checkedFrom(readFieldNumber(
        fieldCharacters(headerLine1, longitudeDegreesColumns.first, longitudeDegreesColumns.last)));
    const Checked minutes = checkedFrom(readFieldNumber(
        fieldCharacters(headerLine1, longitudeMinutesColumns.first, longitudeMinutesColumns.last)));
    Checked westDegrees = degrees + minutes / 60.0;
    // The size test comes first, so an item shorter than 61 characters is never indexed and counts
    // as west.
    if (headerLine1.size() >= hemisphereColumn && headerLine1[hemisphereColumn - 1] == 'E') {
        westDegrees = -westDegrees;
    }
    if (!westDegrees.ok()) return std::unexpected(westDegrees.error);
    return Longitude::fromWestDegrees(westDegrees.value);
}

}  // namespace estuvane
