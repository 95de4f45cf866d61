// The three ways a constituent's phase is published (Greenwich G, local kappa, zone
// kappa'), the conversions between them, and the speed and species they need.
#pragma once

#include "base/geo_convention.h"

namespace estuvane {

enum class PhaseConvention {
    greenwich,  // G: referred to the Greenwich argument in UTC
    local,      // kappa: referred to the local argument of the station's meridian
    zone,       // kappa': referred to the zone's time meridian (what the station file holds)
};

// The speed (degrees per mean solar hour) and species (0 long-period, 1 diurnal, 2
// semidiurnal, 3 to 8 the overtides) of constituent number 1..37, from the astronomy's
// table of the constituents.
double constituentSpeedDegreesPerHour(int number);
int constituentSpecies(int number);

// The phase of constituent `number` in another convention, degrees in [0, 360).
// The station's longitude L and its zone TZ enter west positive (UTC = zone time + TZ).
// All arguments finite.
//   G = kappa + species * L      kappa' = G - speed * TZ
double convertPhase(double phaseDegrees, PhaseConvention from, PhaseConvention to, int number,
                    Longitude longitude, ZoneOffset zone);

}  // namespace estuvane
