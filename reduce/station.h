// The state of the station being reduced: header, harmonic constants and every value
// the reductions derive from them.
#pragma once

#include <expected>
#include <string>

#include "base/constituents.h"
#include "base/error_number.h"
#include "base/geo_convention.h"
#include "base/height_unit.h"

namespace estuvane {

// Taken from the station file.
struct StationHeader {
    std::string headerLine1;  // first text item; holds the longitude in characters 52..61
    std::string headerLine3;  // third text item, shown on report page two
    // The longitude of header item 1, or why its fields hold none.
    std::expected<Longitude, ErrorNumber> longitude;
    ZoneOffset zone;                     // the units line's time zone
    HeightUnit unit = HeightUnit::feet;  // the unit of every height
};

// Every quantity the reductions compute. Angles in degrees, ages, intervals and times
// in hours, heights in the station's unit measured from mean water level.
struct ReductionResults {
    // Tidal ages and tide type.
    double phaseAge = 0.0;
    double parallaxAge = 0.0;
    double diurnalAge = 0.0;
    double phaseM4 = 0.0;
    double phaseM6 = 0.0;
    double ratioM4 = 0.0;
    double ratioM6 = 0.0;
    double ratioS2 = 0.0;
    double sumK1O1 = 0.0;
    double typeRatio = 0.0;
    double ratioO1K1 = 0.0;
    double ratioN2 = 0.0;

    // Overtide phases and the lunitidal intervals they give, referred to the zone's
    // meridian: the pages call them Greenwich intervals; the datum comparison adds the
    // zone to refer them to Greenwich.
    double highWaterPhaseM4 = 0.0;
    double lowWaterPhaseM4 = 0.0;
    double highWaterCorrectionM6 = 0.0;
    double highWaterPhase = 0.0;
    double zoneMeridianHighInterval = 0.0;
    double lowWaterCorrectionM6 = 0.0;
    double lowWaterPhase = 0.0;
    double zoneMeridianLowInterval = 0.0;

    // Ranges and mean high and low water.
    double highWaterHeight = 0.0;
    double lowWaterHeight = 0.0;
    double meanRange = 0.0;
    double springNeapTerm = 0.0;
    double springRange = 0.0;
    double neapRange = 0.0;
    double perigeeRange = 0.0;
    double apogeeRange = 0.0;
    double diurnalPhaseAngle = 0.0;
    double diurnalHalfAngle = 0.0;
    double diurnalCorrection = 0.0;
    double meanHighWater = 0.0;
    double meanLowWater = 0.0;
    double mtlMinusMwl = 0.0;

    // Diurnal inequalities and mean water level above mean lower low water.
    double highWaterDiurnalAngle = 0.0;
    double mhhwMinusMhw = 0.0;
    double lowWaterDiurnalAngle = 0.0;
    double mlwMinusMllw = 0.0;
    double mwlMinusMllw = 0.0;

    // Local intervals and high water full and change.
    double stationLongitude = 0.0;
    double ltiModification = 0.0;
    double demodifiedHighInterval = 0.0;
    double demodifiedLowInterval = 0.0;
    double highWaterTolerance = 0.0;
    double highWaterTime = 0.0;
    double meanLocalInterval = 0.0;
    double fullChangeAngle = 0.0;
    double fullChangeShift = 0.0;
    double highWaterFullAndChange = 0.0;
};

// One station: what was read and what was derived.
struct Station {
    StationHeader header;
    HarmonicConstants constants;
    ReductionResults results;
};

// Back to zero and empty text, so that nothing of an earlier station reaches the next.
void resetStation(Station& station);

}  // namespace estuvane
