#include "reduce/tide_curve.h"

#include <array>
#include <cstddef>

#include "reduce/angles.h"
#include "reduce/step.h"

namespace estuvane {
namespace {

/*
 * The curve is h(t) = sum of H(j) cos(argument_j(t)), the argument in degrees. With
 * a = t x 14.4920521 (half the M2 speed times t) and b = t x 15 (half the S2 speed),
 * every argument is a whole combination of a and b less the epoch, so its rate is a
 * stored speed omega_j in degrees per hour and
 *     dh/dt   = -(pi/180)   sum H(j) omega_j   sin(argument_j)
 *     d2h/dt2 = -(pi/180)^2 sum H(j) omega_j^2 cos(argument_j)
 * The factor pi/180 turns degrees per hour into radians per hour once, after the sum.
 */

// How the argument of a row is put together from a, b and the epoch k, exactly in the
// grouping of the tables of tide curves (the grouping decides the last bits).
enum class ArgumentForm {
    lunar,                   // n a - k
    solar,                   // n b - k
    lunarLessSolar,          // (n a - m b) - k
    negativeLunarPlusSolar,  // -n a + (m b - k)
    lunarPlusSolar,          // n a + (m b - k)
};

struct TideCurveTerm {
    Constituent constituent;
    ArgumentForm form;
    double multipleOfA;  // n: multiple of a = t x 14.4920521
    double multipleOfB;  // m: multiple of b = t x 15
    double speedDegreesPerHour;
    bool solarOrCompound;  // included only when includeSolarTerms == 1
};

constexpr double halfM2SpeedDegreesPerHour = 14.4920521;
constexpr double halfS2SpeedDegreesPerHour = 15.0;
constexpr double m2SpeedDegreesPerHour = 28.9841042;

// In the order of summation; the order fixes the rounding of the sums.
constexpr std::array<TideCurveTerm, 10> tideCurveTerms = {{
    {Constituent::M2, ArgumentForm::lunar, 2.0, 0.0, m2SpeedDegreesPerHour, false},
    {Constituent::M4, ArgumentForm::lunar, 4.0, 0.0, 57.9682084, false},
    {Constituent::M6, ArgumentForm::lunar, 6.0, 0.0, 86.9523126, false},
    {Constituent::M8, ArgumentForm::lunar, 8.0, 0.0, 115.9364168, false},
    {Constituent::S2, ArgumentForm::solar, 0.0, 2.0, 30.0, true},
    {Constituent::S4, ArgumentForm::solar, 0.0, 4.0, 60.0, true},
    {Constituent::S6, ArgumentForm::solar, 0.0, 6.0, 90.0, true},
    {Constituent::MU2, ArgumentForm::lunarLessSolar, 4.0, 2.0, 27.9682084, true},
    {Constituent::S2SM2, ArgumentForm::negativeLunarPlusSolar, 2.0, 4.0, 31.0158958, true},
    {Constituent::MS4, ArgumentForm::lunarPlusSolar, 2.0, 2.0, m2SpeedDegreesPerHour + 30.0, true},
}};

Checked argumentDegrees(const TideCurveTerm& term, const Checked& a, const Checked& b,
                        double epochDegrees) {
    switch (term.form) {
        case ArgumentForm::lunar:
            return term.multipleOfA * a - epochDegrees;
        case ArgumentForm::solar:
            return term.multipleOfB * b - epochDegrees;
        case ArgumentForm::lunarLessSolar:
            return (term.multipleOfA * a - term.multipleOfB * b) - epochDegrees;
        case ArgumentForm::negativeLunarPlusSolar:
            return -(term.multipleOfA * a) + (term.multipleOfB * b - epochDegrees);
        case ArgumentForm::lunarPlusSolar:
            return term.multipleOfA * a + (term.multipleOfB * b - epochDegrees);
    }
    return Checked::failed(ErrorNumber::overflow);  // not reached: every form is handled above
}

}  // namespace

std::expected<TideCurveDerivatives, ErrorNumber> evaluateTideCurve(
    const HarmonicConstants& constants, double timeHours, int includeSolarTerms) {
    const Checked a = Checked(timeHours) * halfM2SpeedDegreesPerHour;
    const Checked b = Checked(timeHours) * halfS2SpeedDegreesPerHour;
    if (!a.ok()) return std::unexpected(a.error);
    if (!b.ok()) return std::unexpected(b.error);

    Checked slopeSum;      // sum of -H omega sin(argument), degrees per hour
    Checked curvatureSum;  // sum of -H omega^2 cos(argument), degrees squared per hour^2
    bool firstTerm = true;
    for (const TideCurveTerm& term : tideCurveTerms) {
        if (term.solarOrCompound && includeSolarTerms != 1) continue;
        const Checked amplitude = constants.H(term.constituent);
        const Checked argument = argumentDegrees(term, a, b, constants.k(term.constituent));
        const Checked slopeTerm = amplitude * term.speedDegreesPerHour * sinDeg(argument);
        const Checked curvatureTerm =
            amplitude * (term.speedDegreesPerHour * term.speedDegreesPerHour) * cosDeg(argument);
        // The first row starts each sum as its negative; every later row is subtracted.
        slopeSum = firstTerm ? -slopeTerm : slopeSum - slopeTerm;
        curvatureSum = firstTerm ? -curvatureTerm : curvatureSum - curvatureTerm;
        firstTerm = false;
    }

    const Checked firstDerivative = slopeSum * radiansPerDegree;
    const Checked secondDerivative = curvatureSum * (radiansPerDegree * radiansPerDegree);
    if (!firstDerivative.ok()) return std::unexpected(firstDerivative.error);
    if (!secondDerivative.ok()) return std::unexpected(secondDerivative.error);
    return TideCurveDerivatives{firstDerivative.value, secondDerivative.value};
}

}  // namespace estuvane
