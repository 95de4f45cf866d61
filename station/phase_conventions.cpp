#include "station/phase_conventions.h"

#include <cmath>

#include "predict/astronomy.h"

namespace estuvane {

double constituentSpeedDegreesPerHour(int number) {
    return constituentTable.at(static_cast<std::size_t>(number - 1)).speedDegreesPerHour;
}

int constituentSpecies(int number) {
    return constituentTable.at(static_cast<std::size_t>(number - 1)).species();
}

/*
 * A constituent of speed a and species n is the cosine of a * t + (V0 + u) - G with t in
 * UTC hours and V0 + u the Greenwich argument. The local argument at longitude L (west
 * positive) is smaller by n * L, since the sun's and moon's hour angles there are, so
 * the local epoch kappa satisfies G = kappa + n * L. Counting time in the zone's hours,
 * t = t_zone + TZ, which moves the term a * TZ from the time into the phase:
 * kappa' = G - a * TZ.
 */
double convertPhase(double phaseDegrees, PhaseConvention from, PhaseConvention to, int number,
                    Longitude longitude, ZoneOffset zone) {
    const double speciesTimesLongitude = constituentSpecies(number) * longitude.westDegrees();
    const double speedTimesZone = constituentSpeedDegreesPerHour(number) * zone.westHours();
    double greenwich = phaseDegrees;
    if (from == PhaseConvention::local) greenwich = phaseDegrees + speciesTimesLongitude;
    if (from == PhaseConvention::zone) greenwich = phaseDegrees + speedTimesZone;
    double converted = greenwich;
    if (to == PhaseConvention::local) converted = greenwich - speciesTimesLongitude;
    if (to == PhaseConvention::zone) converted = greenwich - speedTimesZone;
    return reducedDegrees(converted);
}

}  // namespace estuvane
