#include "reduce/ages.h"

#include <array>

#include "reduce/angles.h"
#include "reduce/reduction_steps.h"

namespace estuvane {
namespace {

/*
 * Each age is a difference of epochs brought into [-180, 180) degrees and turned into
 * hours by a factor in hours per degree of that difference:
 *
 *   age = factor * (normalizeDegrees(difference + 180) - 180)
 *
 * It is evaluated as factor * normalizeDegrees(difference + 180) - 180 * factor, with
 * the factor a single-precision constant widened to double. 180 * factor is exact in
 * double (24 significant bits times 8), so a difference of 0 gives an age of exactly 0.
 *
 *   phase age     (k(S2) - k(M2)): 0.984 hours per degree
 *   parallax age  (k(M2) - k(N2)): 1.836 hours per degree
 *   diurnal age   (k(K1) - k(O1)): 0.911 hours per degree
 */
constexpr double phaseAgeHoursPerDegree = static_cast<double>(0.984f);
constexpr double parallaxAgeHoursPerDegree = static_cast<double>(1.836f);
constexpr double diurnalAgeHoursPerDegree = static_cast<double>(0.911f);

constexpr double phaseAgeOffsetHours = 177.12000489234924;
constexpr double parallaxAgeOffsetHours = 330.47999382019043;
constexpr double diurnalAgeOffsetHours = 163.98000240325928;
static_assert(phaseAgeOffsetHours == 180.0 * phaseAgeHoursPerDegree);
static_assert(parallaxAgeOffsetHours == 180.0 * parallaxAgeHoursPerDegree);
static_assert(diurnalAgeOffsetHours == 180.0 * diurnalAgeHoursPerDegree);

Checked age(double hoursPerDegree, double offsetHours, double leadingEpochDegrees,
            double laggingEpochDegrees) {
    const Checked leading = leadingEpochDegrees;
    const Checked lagging = laggingEpochDegrees;
    return Checked(hoursPerDegree) * normalizeDegrees(leading - lagging + 180.0) - offsetHours;
}

struct TideTypeEntry {
    TideType type;
    std::string_view text;
};

constexpr std::array<TideTypeEntry, 3> tideTypeTexts = {{
    {TideType::semidiurnal, "TIDES SEMIDIURNAL"},
    {TideType::mixed, "TIDES MIXED"},
    {TideType::diurnal, "TIDES DIURNAL - FOLLOWING VALUES QUESTIONABLE"},
}};

}  // namespace

TideType tideTypeOf(double typeRatio) {
    if (typeRatio < 2.0) return TideType::semidiurnal;
    if (typeRatio < 4.0) return TideType::mixed;
    return TideType::diurnal;
}

std::string_view tideTypeText(TideType type) {
    for (const TideTypeEntry& entry : tideTypeTexts) {
        if (entry.type == type) return entry.text;
    }
    return {};
}

void computeAges(const HarmonicConstants& constants, ReductionResults& results, ErrorTrap& trap) {
    const double kM2 = constants.k(Constituent::M2);
    storeStep(results, ReductionStep::phaseAge,
              age(phaseAgeHoursPerDegree, phaseAgeOffsetHours, constants.k(Constituent::S2), kM2),
              trap);
    storeStep(
        results, ReductionStep::parallaxAge,
        age(parallaxAgeHoursPerDegree, parallaxAgeOffsetHours, kM2, constants.k(Constituent::N2)),
        trap);
    storeStep(results, ReductionStep::diurnalAge,
              age(diurnalAgeHoursPerDegree, diurnalAgeOffsetHours, constants.k(Constituent::K1),
                  constants.k(Constituent::O1)),
              trap);
}

void computeRatios(const HarmonicConstants& constants, ReductionResults& results, ErrorTrap& trap) {
    const Checked kM2 = constants.k(Constituent::M2);
    const Checked kM4 = constants.k(Constituent::M4);
    const Checked kM6 = constants.k(Constituent::M6);
    const Checked hM2 = constants.H(Constituent::M2);
    const Checked hS2 = constants.H(Constituent::S2);
    const Checked hN2 = constants.H(Constituent::N2);
    const Checked hK1 = constants.H(Constituent::K1);
    const Checked hM4 = constants.H(Constituent::M4);
    const Checked hO1 = constants.H(Constituent::O1);
    const Checked hM6 = constants.H(Constituent::M6);

    // The overtides' phases relative to two and three times the phase of M2.
    storeStep(results, ReductionStep::phaseM4, normalizeDegrees(2.0 * kM2 - kM4), trap);
    storeStep(results, ReductionStep::phaseM6, normalizeDegrees(3.0 * kM2 - kM6), trap);

    storeStep(results, ReductionStep::ratioM4, hM4 / hM2, trap);
    storeStep(results, ReductionStep::ratioM6, hM6 / hM2, trap);
    storeStep(results, ReductionStep::ratioS2, hS2 / hM2, trap);
    storeStep(results, ReductionStep::sumK1O1, hK1 + hO1, trap);
    // The sum as stored: if its own step failed, the value it kept.
    storeStep(results, ReductionStep::typeRatio, Checked(results.sumK1O1) / hM2, trap);

    // The smaller of O1/K1 and K1/O1; 0 when there is no K1 to divide by.
    results.ratioO1K1 = 0.0;
    if (hK1.value > 0.0) storeStep(results, ReductionStep::ratioO1K1, hO1 / hK1, trap);
    if (results.ratioO1K1 > 1.0) {
        storeStep(results, ReductionStep::ratioO1K1Inverted, Checked(1.0) / results.ratioO1K1,
                  trap);
    }

    storeStep(results, ReductionStep::ratioN2, hN2 / hM2, trap);
}

}  // namespace estuvane
