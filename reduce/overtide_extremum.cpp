#include "reduce/overtide_extremum.h"

#include "reduce/angles.h"
#include "reduce/reduction_steps.h"

namespace estuvane {
namespace {

/*
 * The compound tide near an extreme, in M2 phase X (degrees):
 *
 *   f(X) = cos X + p r cos(q X - s)
 *
 * with p the sense (+1 high water, -1 low water), q the overtide's multiple of the M2
 * speed (2 for M4, 3 for M6), r the overtide's amplitude over H(M2) and s its phase
 * relative to q times the M2 phase. Per degree, with c = pi/180,
 *
 *   f'(X) = -c (sin X + p q r sin(q X - s)) = -c (sin X - p q r sin(s - q X))
 *
 * so the slope measure D(X) = sin X - (p q) r sin(s - q X) = -f'(X) / c vanishes
 * exactly where f is stationary, and its derivative per degree is
 *
 *   DD(X) = (cos X + (p q q) r cos(s - q X)) c,
 *
 * which makes -D / DD the Newton step towards that zero. p q and p q q are formed as
 * integers before they meet r.
 */
struct SlopeCurve {
    Checked senseTimesOrder;         // p q
    Checked senseTimesOrderSquared;  // p q q
    Checked order;                   // q
    Checked ratio;                   // r
    Checked phaseDegrees;            // s

    Checked slope(const Checked& x) const {
        return sinDeg(x) - senseTimesOrder * ratio * sinDeg(phaseDegrees - order * x);
    }
    Checked rate(const Checked& x) const {
        return (cosDeg(x) + senseTimesOrderSquared * ratio * cosDeg(phaseDegrees - order * x)) *
               radiansPerDegree;
    }
};

constexpr double scanStartDegrees = -90.0;
constexpr double scanStepDegrees = 10.0;
// The last sample of the scan. Over the 36 samples -90, -80, ..., 260 both sine terms of
// D run through whole periods, so the samples cannot all have one sign; the bound only
// makes the loop's end visible.
constexpr double scanEndDegrees = 260.0;

constexpr double stepDamping = static_cast<double>(0.6f);             // single precision
constexpr double stepToleranceDegrees = static_cast<double>(0.001f);  // single precision

// Each refinement step is at most stepDamping times the one before and the first one
// compares with the scan step of 10, so after n steps |step| <= 10 * 0.6^n (rounded as
// the code rounds it). This many steps bring that bound under the tolerance, so the
// refinement loop always ends by its own test within them.
constexpr int maxRefinementSteps = 19;

constexpr double stepBoundAfter(int steps) {
    double bound = scanStepDegrees;
    for (int n = 0; n < steps; ++n) bound = bound * stepDamping;
    return bound;
}
static_assert(stepBoundAfter(maxRefinementSteps) <= stepToleranceDegrees);
static_assert(stepBoundAfter(maxRefinementSteps - 1) > stepToleranceDegrees);

bool sameSign(const Checked& a, const Checked& b) {
    return signOf(a.value) == signOf(b.value);
}

}  // namespace

std::expected<double, ErrorNumber> compoundExtremumPhase(int sense, int order, double ratio,
                                                         double phaseDegrees) {
    const SlopeCurve curve{static_cast<double>(sense * order),
                           static_cast<double>(sense * order * order), static_cast<double>(order),
                           ratio, phaseDegrees};

    Checked step = scanStepDegrees;
    Checked x = scanStartDegrees;
    Checked rate = 0.0;

    // The first pair of samples; the rate is first evaluated inside the scan.
    Checked previousSlope = curve.slope(x);
    if (!previousSlope.ok()) return std::unexpected(previousSlope.error);
    x = x + step;
    Checked slope = curve.slope(x);
    if (!slope.ok()) return std::unexpected(slope.error);

    // Scan upwards until the slope changes sign, in either direction; an exact zero
    // has a sign of its own and so ends the scan. At most 34 more samples (to 260).
    while (sameSign(previousSlope, slope)) {
        if (x.value >= scanEndDegrees) return std::unexpected(ErrorNumber::overflow);
        previousSlope = slope;
        x = x + step;
        slope = curve.slope(x);
        rate = curve.rate(x);
        if (!slope.ok()) return std::unexpected(slope.error);
        if (!rate.ok()) return std::unexpected(rate.error);
    }

    // A sample exactly on the stationary point needs no refinement.
    if (slope.value == 0.0) step = 0.0;

    // Damped Newton refinement. previousSlope stays that of the last scan sample before
    // the sign change, so the sign rule (used while the rate is still exactly 0, i.e.
    // when the scan ended at its first comparison) moves forward while the slope keeps
    // its old sign and back once it has changed. The step just applied is tested, so
    // the first step of at most the tolerance is still added. At most
    // maxRefinementSteps passes (see above).
    for (int pass = 0; pass < maxRefinementSteps && checkedAbs(step).value > stepToleranceDegrees;
         ++pass) {
        const Checked previousStep = step;
        if (rate.value == 0.0) {
            const Checked slopeRatio = previousSlope / slope;
            if (!slopeRatio.ok()) return std::unexpected(slopeRatio.error);
            step = signOf(slopeRatio.value) * checkedAbs(previousStep) * stepDamping;
        } else {
            step = -slope / rate;
        }
        const Checked stepLimit = checkedAbs(previousStep) * stepDamping;
        if (!step.ok()) return std::unexpected(step.error);
        if (!stepLimit.ok()) return std::unexpected(stepLimit.error);
        if (checkedAbs(step).value > stepLimit.value) step = signOf(step.value) * stepLimit;

        x = x + step;
        slope = curve.slope(x);
        rate = curve.rate(x);
        if (!x.ok()) return std::unexpected(x.error);
        if (!slope.ok()) return std::unexpected(slope.error);
        if (!rate.ok()) return std::unexpected(rate.error);
    }
    return x.value;
}

void computeGreenwichIntervals(const HarmonicConstants& constants, ReductionResults& results,
                               ErrorTrap& trap) {
    // Hours per degree of M2 phase: 360 degrees of M2 make 12.42 hours.
    constexpr double hoursPerDegreeM2 = static_cast<double>(0.0345f);  // single precision
    const Checked kM2 = constants.k(Constituent::M2);

    storeStep(results, ReductionStep::highWaterPhaseM4,
              compoundExtremumPhase(+1, 2, results.ratioM4, results.phaseM4), trap);
    storeStep(results, ReductionStep::lowWaterPhaseM4,
              compoundExtremumPhase(-1, 2, results.ratioM4, results.phaseM4), trap);

    // The M6 stage sees M2 + M4 near its extreme as one M2 wave centred on the first
    // stage's phase; it runs with sense +1 for low water as well.
    const auto correctionM6 = [&](double phaseM4Stage) -> std::expected<double, ErrorNumber> {
        const Checked argument =
            normalizeDegrees(Checked(results.phaseM6) - 3.0 * Checked(phaseM4Stage));
        if (!argument.ok()) return std::unexpected(argument.error);
        return compoundExtremumPhase(+1, 3, results.ratioM6, argument.value);
    };

    storeStep(results, ReductionStep::highWaterCorrectionM6, correctionM6(results.highWaterPhaseM4),
              trap);
    storeStep(results, ReductionStep::highWaterPhase,
              normalizeDegrees(Checked(results.highWaterPhaseM4) + results.highWaterCorrectionM6),
              trap);
    storeStep(results, ReductionStep::zoneMeridianHighInterval,
              Checked(hoursPerDegreeM2) * normalizeDegrees(kM2 - results.highWaterPhase), trap);

    storeStep(results, ReductionStep::lowWaterCorrectionM6, correctionM6(results.lowWaterPhaseM4),
              trap);
    storeStep(results, ReductionStep::lowWaterPhase,
              normalizeDegrees(Checked(results.lowWaterPhaseM4) + results.lowWaterCorrectionM6),
              trap);
    // Low water falls half an M2 cycle from high water: the 180 is taken off before
    // the reduction to one turn.
    storeStep(results, ReductionStep::zoneMeridianLowInterval,
              Checked(hoursPerDegreeM2) * normalizeDegrees(kM2 - results.lowWaterPhase - 180.0),
              trap);
}

}  // namespace estuvane
