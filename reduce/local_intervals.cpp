#include "reduce/local_intervals.h"

#include <cmath>
#include <string>

#include "base/field_number.h"
#include "reduce/angles.h"
#include "reduce/reduction_steps.h"
#include "reduce/tide_curve.h"

namespace estuvane {
namespace {

// Half the M2 speed in degrees per hour: the moon's hour angle advances 14.4920521
// degrees of longitude per hour relative to the earth, so this many degrees of
// longitude delay the lunar transit, and with it the tide, by one hour.
constexpr double lunarHourAngleDegreesPerHour = 14.4920521;

// The slope tolerance 0.1 x H(M2) x (omega / 2) / 60, omega the M2 speed in radians per
// hour. Near a high water of M2 alone the slope is H(M2) omega^2 times the time from it,
// so this slope lies 0.1 / (2 omega), about a tenth of a minute, from high water.
const double toleranceFraction = static_cast<double>(0.1f);
constexpr double m2SlopePerUnitAmplitude = 0.2529340245155585;  // 28.9841042 x pi/360
constexpr double minutesPerHour = 60.0;

// The zones in use run from UTC+14 (14 h east, -14 west positive) to UTC-12.
constexpr double degreesPerZoneHour = 15.0;
constexpr double halfTurnDegrees = 180.0;
constexpr double turnDegrees = 360.0;
constexpr double eastmostZoneHoursWest = -14.0;
constexpr double westmostZoneHoursWest = 12.0;

// Half the difference of the S2 and M2 speeds, degrees per hour: (30 - 28.9841042) / 2.
constexpr double halfSolarLunarSpeedDifference = 0.5079478999999996;

}  // namespace

/*
 * Newton's method for a stationary point of the tide curve h: with d1 = h'(t) and
 * d2 = h''(t), the zero of the slope's tangent line lies at t - d1 / d2. The pass that
 * finds |d1| within the tolerance still takes its step, so the time returned lies one
 * step beyond the first point that passed. Nothing checks that the point is a maximum.
 * A zero d2 fails the pass through the checked division (11, or 6 when d1 is 0 too).
 */
std::expected<HighWaterRefinement, ErrorNumber> refineHighWaterCountingPasses(
    const HarmonicConstants& constants, double timeHours, int includeSolarTerms,
    double toleranceHeightPerHour) {
    Checked time = timeHours;
    if (!time.ok()) return std::unexpected(time.error);
    for (int pass = 1; pass <= highWaterRefinementPassLimit; ++pass) {
        const auto derivatives = evaluateTideCurve(constants, time.value, includeSolarTerms);
        if (!derivatives) return std::unexpected(derivatives.error());
        const double slope = derivatives->firstDerivative;
        time = time - Checked(slope) / derivatives->secondDerivative;
        if (!time.ok()) return std::unexpected(time.error);
        if (std::fabs(slope) <= toleranceHeightPerHour) {
            return HighWaterRefinement{time.value, pass};
        }
    }
    // Newton's method wandered (an inflection point nearby, or a cycle): no high water.
    return std::unexpected(ErrorNumber::overflow);
}

std::expected<double, ErrorNumber> refineHighWater(const HarmonicConstants& constants,
                                                   double timeHours, int includeSolarTerms,
                                                   double toleranceHeightPerHour) {
    const auto refinement = refineHighWaterCountingPasses(constants, timeHours, includeSolarTerms,
                                                          toleranceHeightPerHour);
    if (!refinement) return std::unexpected(refinement.error());
    return refinement->timeHours;
}

/*
 * The moon's hour angle grows by 14.4920521 degrees per hour (half the M2 speed), so a
 * meridian L degrees west of Greenwich (east negative) sees the moon's transit
 * L / 14.4920521 hours after Greenwich does, while the station's zone time runs
 * timeZone hours (west positive) behind Greenwich time. The difference of the two is
 * the modification that separates the modified Greenwich intervals from local ones.
 *
 * The transit that belongs to a zone's day is the one nearest its meridian: a station
 * across the date line from its zone (Nuku'alofa, 175.167 degrees west in zone -13)
 * stands 360 - 370.167 = -10.167 degrees from it, not 370.167, so its longitude is
 * taken a turn further east (-184.833) and the modification is +0.25 h, not the
 * +25.09 h of one lunar day (360 / 14.4920521 = 24.84 h) more.
 */
double longitudeNearZoneMeridian(double westDegrees, double zoneHoursWest) {
    if (!(std::fabs(westDegrees) <= halfTurnDegrees) || !(zoneHoursWest >= eastmostZoneHoursWest) ||
        !(zoneHoursWest <= westmostZoneHoursWest)) {
        return westDegrees;
    }
    const double fromMeridian = westDegrees - degreesPerZoneHour * zoneHoursWest;
    if (fromMeridian > halfTurnDegrees) return westDegrees - turnDegrees;
    if (fromMeridian <= -halfTurnDegrees) return westDegrees + turnDegrees;
    return westDegrees;
}

void computeLtiModification(const StationHeader& header, ReductionResults& results,
                            ErrorTrap& trap) {
    storeStep(results, ReductionStep::stationLongitude,
              header.longitude ? Checked(header.longitude->westDegrees())
                               : Checked::failed(header.longitude.error()),
              trap);
    const double zoneWestHours = header.zone.westHours();
    storeStep(results, ReductionStep::ltiModification,
              Checked(longitudeNearZoneMeridian(results.stationLongitude, zoneWestHours)) /
                      lunarHourAngleDegreesPerHour -
                  zoneWestHours,
              trap);
}

void computeDemodifiedIntervals(ReductionResults& results, ErrorTrap& trap) {
    storeStep(results, ReductionStep::demodifiedHighInterval,
              Checked(results.zoneMeridianHighInterval) - results.ltiModification, trap);
    storeStep(results, ReductionStep::demodifiedLowInterval,
              Checked(results.zoneMeridianLowInterval) - results.ltiModification, trap);
}

void computeMeanLocalInterval(const HarmonicConstants& constants, ReductionResults& results,
                              ErrorTrap& trap) {
    storeStep(results, ReductionStep::highWaterTolerance,
              Checked(toleranceFraction) * constants.H(Constituent::M2) * m2SlopePerUnitAmplitude /
                  minutesPerHour,
              trap);
    // From the modified Greenwich interval, on M2 with its overtides M4, M6 and M8 alone.
    storeStep(
        results, ReductionStep::highWaterTimeLunar,
        refineHighWater(constants, results.zoneMeridianHighInterval, 0, results.highWaterTolerance),
        trap);
    storeStep(results, ReductionStep::meanLocalInterval,
              Checked(results.highWaterTime) - results.ltiModification, trap);
}

/*
 * At full and change of the moon S2 and M2 come together; how far S2 moves the high
 * water is estimated from the angle
 *     angle = (k(S2) - k(M2)) + (30 - 28.9841042) / 2 x highWaterTime
 * at which S2 stands against M2. The sum of two waves
 *     H(M2) cos(phi) + H(S2) cos(phi - angle)
 * is greatest at phi = atan(H(S2) sin(angle) / (H(S2) cos(angle) + H(M2))), taken in
 * the quadrant of the denominator; that phase, in degrees, is turned into hours with
 * 14.4920521. The estimate only places the start: the refinement on the curve with the
 * solar and compound waves gives the high water full and change.
 */
void computeHighWaterFullAndChange(const HarmonicConstants& constants, ReductionResults& results,
                                   ErrorTrap& trap) {
    const double amplitudeS2 = constants.H(Constituent::S2);
    storeStep(results, ReductionStep::fullChangeAngle,
              (Checked(constants.k(Constituent::S2)) - constants.k(Constituent::M2)) +
                  halfSolarLunarSpeedDifference * Checked(results.highWaterTime),
              trap);
    // y and x are working values of the shift alone: when either fails, the shift fails.
    const Checked y = Checked(amplitudeS2) * sinDeg(Checked(results.fullChangeAngle));
    const Checked x = Checked(amplitudeS2) * cosDeg(Checked(results.fullChangeAngle)) +
                      constants.H(Constituent::M2);
    storeStep(results, ReductionStep::fullChangeShift, quadrantArctangent(y, x) / radiansPerDegree,
              trap);
    storeStep(
        results, ReductionStep::highWaterTimeShifted,
        Checked(results.fullChangeShift) / lunarHourAngleDegreesPerHour + results.highWaterTime,
        trap);
    storeStep(results, ReductionStep::highWaterTimeSolar,
              refineHighWater(constants, results.highWaterTime, 1, results.highWaterTolerance),
              trap);
    storeStep(results, ReductionStep::highWaterFullAndChange,
              Checked(results.highWaterTime) - results.ltiModification, trap);
}

}  // namespace estuvane
