#include "phase_conventions.h"

#include <array>
#include <cmath>

#include "constituents.h"

namespace estuvane {

namespace {

constexpr double fullTurnDegrees = 360.0;

// In constituent number order (index 0 unused). The speed is the rate of the
// equilibrium argument V0, the species its multiple of the mean sun's hour angle T.
// clang-format off
constexpr std::array<ConstituentSpeed, constituentCount + 1> speedTable = {{
    {"", 0.0, 0},
    {"M2", 28.9841042341, 2},   {"S2", 30.0000000000, 2},   {"N2", 28.4397295489, 2},
    {"K1", 15.0410686390, 1},   {"M4", 57.9682084683, 4},   {"O1", 13.9430355952, 1},
    {"M6", 86.9523127024, 6},   {"MK3", 44.0251728731, 3},  {"S4", 60.0000000000, 4},
    {"MN4", 57.4238337831, 4},  {"NU2", 28.5125831535, 2},  {"S6", 90.0000000000, 6},
    {"MU2", 27.9682084683, 2},  {"2N2", 27.8953548637, 2},  {"OO1", 16.1391016828, 1},
    {"LDA2", 29.4556253148, 2}, {"S1", 15.0000000000, 1},   {"M1", 14.4966939538, 1},
    {"J1", 15.5854433242, 1},   {"MM", 0.5443746852, 0},    {"SSA", 0.0821372779, 0},
    {"SA", 0.0410686390, 0},    {"MSF", 1.0158957659, 0},   {"MF", 1.0980330438, 0},
    {"RHO1", 13.4715145145, 1}, {"Q1", 13.3986609099, 1},   {"T2", 29.9589333222, 2},
    {"R2", 30.0410666778, 2},   {"2Q1", 12.8542862247, 1},  {"P1", 14.9589313610, 1},
    {"2SM2", 31.0158957659, 2}, {"M3", 43.4761563512, 3},   {"L2", 29.5284789194, 2},
    {"2MK3", 42.9271398293, 3}, {"K2", 30.0821372779, 2},   {"M8", 115.9364169366, 8},
    {"MS4", 58.9841042341, 4},
}};
// clang-format on

double reducedDegrees(double degrees) {
    double reduced = std::fmod(degrees, fullTurnDegrees);
    if (reduced < 0.0) reduced += fullTurnDegrees;
    // fmod of a tiny negative value can round up to a whole turn.
    return reduced >= fullTurnDegrees ? 0.0 : reduced;
}

}  // namespace

const ConstituentSpeed& constituentSpeed(int number) {
    return speedTable.at(static_cast<std::size_t>(number));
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
                    double longitudeWestDegrees, double zoneWestHours) {
    const ConstituentSpeed& constituent = constituentSpeed(number);
    const double speciesTimesLongitude = constituent.species * longitudeWestDegrees;
    const double speedTimesZone = constituent.speedDegreesPerHour * zoneWestHours;
    double greenwich = phaseDegrees;
    if (from == PhaseConvention::local) greenwich = phaseDegrees + speciesTimesLongitude;
    if (from == PhaseConvention::zone) greenwich = phaseDegrees + speedTimesZone;
    double converted = greenwich;
    if (to == PhaseConvention::local) converted = greenwich - speciesTimesLongitude;
    if (to == PhaseConvention::zone) converted = greenwich - speedTimesZone;
    return reducedDegrees(converted);
}

}  // namespace estuvane
