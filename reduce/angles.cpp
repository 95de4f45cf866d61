#include "reduce/angles.h"

#include <cmath>

namespace estuvane {
namespace {

// Below this magnitude q * 360 is exact and the plain formula stays in [0, 360].
constexpr double exactTurnLimit = 1e15;

// x = 0 is replaced by this tiny positive denominator (2E-35 as a single-precision
// constant, widened), so the arctangent never divides by zero.
constexpr double zeroDenominator = static_cast<double>(2E-35f);

}  // namespace

double normalizeDegrees(double angleDegrees) {
    if (std::fabs(angleDegrees) >= exactTurnLimit) {
        // Every double this large is a multiple of 1/8, so the remainder plus 360 is exact.
        // A negative multiple of 360 leaves -0, given as 0.
        double remainder = std::fmod(angleDegrees, 360.0);
        return remainder < 0.0 ? remainder + 360.0 : std::fabs(remainder);
    }
    double turns = std::floor(angleDegrees / 360.0);
    double reduced = angleDegrees - turns * 360.0;
    // Below zero only for a negative angle so tiny (at most 180 of the smallest
    // subnormals) that angle / 360 underflows to -0: it lies just below a whole turn,
    // like -1E-20, and gives 360 as that does.
    return reduced < 0.0 ? reduced + 360.0 : reduced;
}

double cosDeg(double angleDegrees) {
    return std::cos(angleDegrees * radiansPerDegree);
}

double sinDeg(double angleDegrees) {
    return std::sin(angleDegrees * radiansPerDegree);
}

Checked normalizeDegrees(const Checked& angleDegrees) {
    return applyChecked([](double v) { return normalizeDegrees(v); }, angleDegrees);
}

Checked cosDeg(const Checked& angleDegrees) {
    return applyChecked([](double v) { return cosDeg(v); }, angleDegrees);
}

Checked sinDeg(const Checked& angleDegrees) {
    return applyChecked([](double v) { return sinDeg(v); }, angleDegrees);
}

/*
 * quadrantArctangent(y, x):
 *   s = sign(x)
 *   d = x + (1 - s*s) * 2E-35          (x itself unless x = 0)
 *   a = atan(y / d)                    in (-pi/2, pi/2)
 *   result = a + s*s * (1 - s) * pi/2  (adds pi for x < 0)
 * so a point with x < 0 and y < 0 lands in (pi, 3pi/2), not in (-pi, -pi/2). Each
 * operation is checked: y / d can overflow (a huge y over 2E-35), and atan would
 * otherwise hide that overflow as pi/2.
 */
Checked quadrantArctangent(const Checked& y, const Checked& x) {
    if (!y.ok()) return y;
    if (!x.ok()) return x;
    const double s = signOf(x.value);
    const Checked d = x + (1.0 - s * s) * zeroDenominator;
    const Checked a = checkedAtan(y / d);
    return a + s * s * (1.0 - s) * halfPi;
}

std::expected<double, ErrorNumber> quadrantArctangent(double y, double x) {
    return toExpected(quadrantArctangent(Checked(y), Checked(x)));
}

}  // namespace estuvane
