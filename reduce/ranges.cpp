#include "reduce/ranges.h"

#include <cmath>

#include "reduce/angles.h"
#include "reduce/reduction_steps.h"

namespace estuvane {
namespace {

// Empirical allowances, all single precision.
constexpr double s2AllowancePerRatioSquared = static_cast<double>(0.2885f);
constexpr double s2AllowanceBase = static_cast<double>(0.01f);
constexpr double diurnalAllowancePerTypeRatioSquared = static_cast<double>(0.036f);
constexpr double rangeScale = static_cast<double>(1.02f);
constexpr double springNeapBase = static_cast<double>(1.96f);
constexpr double springNeapPerTypeRatioSquared = static_cast<double>(0.08f);
constexpr double s2RangeAllowance = static_cast<double>(0.536f);
constexpr double o1k1RatioScale = static_cast<double>(0.24f);
constexpr double diurnalCorrectionFactor = static_cast<double>(-0.031f);

constexpr double apogeeN2Factor = 0.75;
constexpr double fullDiurnalCycleDegrees = 720.0;

}  // namespace

/*
 * The diurnal phase angle k(M2) - k(K1) - k(O1) is defined modulo 720 degrees, not 360:
 * half of it is the angle the diurnal inequalities are read at. Its first reduction is
 *
 *   while |a| > 720:  a = a - sign(a) * 720
 *
 * which ends with |a| <= 720, a multiple of 720 ending on +-720 (the sign of a) and
 * |a| <= 720 left as it is. Written as a loop it takes |a| / 720 passes, which for an
 * epoch of 1E+300 is for ever. The closed form:
 *
 *   |a| <= 720:   a unchanged;
 *   otherwise:    m = fmod(a, 720), exact, with the sign of a and |m| < 720;
 *                 m = 0 gives sign(a) * 720, any other m is the result.
 *
 * That this is the loop's own result for |a| < 2^57: take a > 720 (a < -720 is the
 * mirror image) and let 2^e <= a < 2^(e+1). For a <= 1440, a / 2 <= 720 <= 2a and
 * a - 720 is exact (Sterbenz). Otherwise e >= 10, a is a multiple of its ulp
 * 2^(e-52), and for e <= 56 so is 720 = 45 * 2^4; then a - 720 is a multiple of
 * 2^(e-52) of magnitude below 2^(e+1), which has at most 53 significant bits, so it is
 * exact. Each pass keeps a in (0, 2^57), so by induction every subtraction is exact,
 * the loop ends on a - n * 720 for the least n that brings it to at most 720, and that
 * is the exact remainder above (fmod is always exact).
 *
 * From 2^57 on, 720 is no longer a multiple of the ulp and the loop's subtractions
 * round, so it drifts from the exact remainder; above 2^63 the ulp is at least 2048,
 * 720 is less than half of it, a - 720 rounds back to a and the loop never ends.
 * There the exact remainder is given: what the loop means, and a value in [-720, 720].
 */
double reduceTo720(double angleDegrees) {
    if (std::fabs(angleDegrees) <= fullDiurnalCycleDegrees) return angleDegrees;
    const double remainder = std::fmod(angleDegrees, fullDiurnalCycleDegrees);
    if (remainder == 0.0) {
        return angleDegrees > 0.0 ? fullDiurnalCycleDegrees : -fullDiurnalCycleDegrees;
    }
    return remainder;
}

/*
 * High water falls at M2 phase -X and low water at -Y - 180 (X = highWaterPhase,
 * Y = lowWaterPhase). Against high water the M2 and M6 terms change sign at low water,
 * the M4 term does not (2 * 180 is a whole turn); the S2 allowance
 * (0.2885 (S2/M2)^2 + 0.01) H(M2) and the diurnal allowance 0.036 ((K1+O1)/M2)^2 H(M2)
 * raise high water and lower low water alike. Each term is added as its own step.
 */
void computeMeanRange(const HarmonicConstants& constants, ReductionResults& results,
                      ErrorTrap& trap) {
    const Checked hM2 = constants.H(Constituent::M2);
    const Checked hM4 = constants.H(Constituent::M4);
    const Checked hM6 = constants.H(Constituent::M6);
    const Checked ratioS2 = results.ratioS2;
    const Checked typeRatio = results.typeRatio;
    const Checked phaseM4 = results.phaseM4;
    const Checked phaseM6 = results.phaseM6;
    const double& high = results.highWaterHeight;
    const double& low = results.lowWaterHeight;

    const Checked x = results.highWaterPhase;
    storeStep(results, ReductionStep::highWaterM2, hM2 * cosDeg(x), trap);
    storeStep(results, ReductionStep::highWaterS2Allowance,
              (ratioS2 * ratioS2 * s2AllowancePerRatioSquared + s2AllowanceBase) * hM2 + high,
              trap);
    storeStep(results, ReductionStep::highWaterDiurnalAllowance,
              typeRatio * typeRatio * hM2 * diurnalAllowancePerTypeRatioSquared + high, trap);
    storeStep(results, ReductionStep::highWaterM4, hM4 * cosDeg(phaseM4 - 2.0 * x) + high, trap);
    storeStep(results, ReductionStep::highWaterM6, hM6 * cosDeg(phaseM6 - 3.0 * x) + high, trap);

    const Checked y = results.lowWaterPhase;
    storeStep(results, ReductionStep::lowWaterM2, -hM2 * cosDeg(y), trap);
    storeStep(
        results, ReductionStep::lowWaterS2Allowance,
        Checked(low) - (ratioS2 * ratioS2 * s2AllowancePerRatioSquared + s2AllowanceBase) * hM2,
        trap);
    storeStep(results, ReductionStep::lowWaterDiurnalAllowance,
              Checked(low) - typeRatio * typeRatio * hM2 * diurnalAllowancePerTypeRatioSquared,
              trap);
    storeStep(results, ReductionStep::lowWaterM4, hM4 * cosDeg(phaseM4 - 2.0 * y) + low, trap);
    storeStep(results, ReductionStep::lowWaterM6, Checked(low) - hM6 * cosDeg(phaseM6 - 3.0 * y),
              trap);

    storeStep(results, ReductionStep::meanRange, (Checked(high) - low) * rangeScale, trap);
}

/*
 * Half the difference between spring and neap range: H(S2) plus the MU2 term, which
 * reaches the springs at the phase 2 k(M2) - k(S2) - k(MU2), scaled down as the diurnal
 * tide grows. Both ranges also lose 0.536 H(S2) (S2/M2).
 */
void computeSpringNeapRanges(const HarmonicConstants& constants, ReductionResults& results,
                             ErrorTrap& trap) {
    const Checked hS2 = constants.H(Constituent::S2);
    const Checked hMU2 = constants.H(Constituent::MU2);
    const Checked kM2 = constants.k(Constituent::M2);
    const Checked kS2 = constants.k(Constituent::S2);
    const Checked kMU2 = constants.k(Constituent::MU2);
    const Checked typeRatio = results.typeRatio;
    const Checked ratioS2 = results.ratioS2;

    storeStep(results, ReductionStep::springNeapTerm,
              (hMU2 * cosDeg(normalizeDegrees(2.0 * kM2 - kS2 - kMU2)) + hS2) *
                  (Checked(springNeapBase) - typeRatio * typeRatio * springNeapPerTypeRatioSquared),
              trap);
    storeStep(
        results, ReductionStep::springRange,
        Checked(results.meanRange) - s2RangeAllowance * hS2 * ratioS2 + results.springNeapTerm,
        trap);
    storeStep(
        results, ReductionStep::neapRange,
        Checked(results.meanRange) - s2RangeAllowance * hS2 * ratioS2 - results.springNeapTerm,
        trap);
}

// The range grows by N2/M2 at perigee and shrinks by three quarters of it at apogee.
void computePerigeeApogeeRanges(ReductionResults& results, ErrorTrap& trap) {
    const Checked ratioN2 = results.ratioN2;
    storeStep(results, ReductionStep::perigeeRange, (1.0 + ratioN2) * results.meanRange, trap);
    storeStep(results, ReductionStep::apogeeRange,
              (1.0 - apogeeN2Factor * ratioN2) * results.meanRange, trap);
}

/*
 * The diurnal allowance in mean high and low water:
 *
 *   (1 - exp(-(O1/K1) / 0.24)) ((K1+O1)/M2)^2 (-0.031) H(M2) cos(k(M2) - k(K1) - k(O1))
 *
 * the cosine taken of twice the half angle, the angle (modulo 720) at which the diurnal
 * inequalities are read afterwards. Mean tide level minus mean
 * water level is half the sum of the unscaled heights plus the same allowance: the
 * 1.02 scale reaches the mean waters but not it.
 */
void computeMeanWaters(const HarmonicConstants& constants, ReductionResults& results,
                       ErrorTrap& trap) {
    const Checked hM2 = constants.H(Constituent::M2);
    const Checked kM2 = constants.k(Constituent::M2);
    const Checked kK1 = constants.k(Constituent::K1);
    const Checked kO1 = constants.k(Constituent::O1);
    const Checked typeRatio = results.typeRatio;
    const Checked ratioO1K1 = results.ratioO1K1;

    storeStep(results, ReductionStep::diurnalPhaseAngleTo720,
              applyChecked(reduceTo720, kM2 - kK1 - kO1), trap);
    storeStep(results, ReductionStep::diurnalPhaseAngle,
              2.0 * normalizeDegrees(Checked(results.diurnalPhaseAngle) / 2.0), trap);
    storeStep(results, ReductionStep::diurnalHalfAngle, Checked(results.diurnalPhaseAngle) / 2.0,
              trap);

    storeStep(results, ReductionStep::mtlMinusMwlHalfSum,
              (Checked(results.highWaterHeight) + results.lowWaterHeight) / 2.0, trap);
    storeStep(results, ReductionStep::diurnalCorrection,
              (1.0 - checkedExp(-ratioO1K1 / o1k1RatioScale)) * (typeRatio * typeRatio) *
                  diurnalCorrectionFactor * hM2 * cosDeg(2.0 * Checked(results.diurnalHalfAngle)),
              trap);

    storeStep(results, ReductionStep::meanHighWater,
              rangeScale * Checked(results.highWaterHeight) + results.diurnalCorrection, trap);
    storeStep(results, ReductionStep::meanLowWater,
              rangeScale * Checked(results.lowWaterHeight) + results.diurnalCorrection, trap);
    storeStep(results, ReductionStep::mtlMinusMwl,
              Checked(results.mtlMinusMwl) + results.diurnalCorrection, trap);
}

}  // namespace estuvane
