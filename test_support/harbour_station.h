// A station to reduce, predict and plot in the tests: sound constants of a semidiurnal
// harbour with a little diurnal tide and M4, set one constituent at a time.
#pragma once

#include <cstddef>

#include "reduce/station.h"
#include "station/station_longitude.h"

namespace estuvane {

// Sets one constituent: its amplitude in the station's unit, its epoch in degrees.
inline void setConstituent(HarmonicConstants& constants, Constituent constituent, double amplitude,
                           double epochDegrees) {
    constants.amplitude[static_cast<std::size_t>(constituent)] = amplitude;
    constants.epoch[static_cast<std::size_t>(constituent)] = epochDegrees;
}

// H(M2) = 1, k(M2) = 100, H(S2) = 0.3, k(S2) = 130, N2, K1, O1 and M4 small; feet,
// longitude 75 30 W, five hours west.
inline Station harbourStation() {
    Station station;
    station.header.headerLine1 = "WORKED EXAMPLE HARBOUR                             075 30.0 W";
    station.header.longitude = longitudeOfHeaderLine(station.header.headerLine1);
    station.header.headerLine3 = "NOTE";
    station.header.zone = ZoneOffset::fromWestHours(5.0);
    station.header.unit = HeightUnit::feet;
    setConstituent(station.constants, Constituent::M2, 1.0, 100.0);
    setConstituent(station.constants, Constituent::S2, 0.3, 130.0);
    setConstituent(station.constants, Constituent::N2, 0.2, 80.0);
    setConstituent(station.constants, Constituent::K1, 0.15, 200.0);
    setConstituent(station.constants, Constituent::O1, 0.1, 190.0);
    setConstituent(station.constants, Constituent::M4, 0.05, 30.0);
    return station;
}

}  // namespace estuvane
