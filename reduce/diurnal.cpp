#include "reduce/diurnal.h"

#include <cmath>
#include <cstddef>

#include "reduce/angles.h"
#include "reduce/reduction_steps.h"

namespace estuvane {

// Factors of the diurnal inequality: row i for the ratio (i - 1) / 10 of the smaller to
// the larger diurnal amplitude, column j for the angle 10 (j - 1) degrees.
const std::array<std::array<double, diurnalFactorColumns>, diurnalFactorRows> DiurnalFactorTable = {
    {
        {.646, .646, .646, .646, .646, .646, .646, .646, .646, .646},
        {.643, .642, .633, .619, .601, .582, .563, .547, .536, .531},
        {.642, .640, .624, .598, .566, .531, .496, .465, .446, .437},
        {.641, .638, .616, .585, .543, .495, .446, .402, .369, .357},
        {.641, .635, .611, .574, .522, .467, .406, .349, .308, .291},
        {.641, .634, .608, .565, .511, .446, .375, .309, .256, .235},
        {.640, .632, .605, .560, .502, .432, .354, .278, .215, .189},
        {.639, .631, .604, .557, .495, .422, .339, .255, .183, .151},
        {.638, .630, .602, .555, .492, .416, .329, .239, .162, .127},
        {.638, .629, .600, .554, .489, .413, .324, .231, .152, .113},
        {.639, .629, .600, .552, .488, .410, .321, .227, .145, .106},
    }};

namespace {

// The factor depends on the angle only through its fold into [0, 90]: angles that
// differ by 180 degrees, or lie symmetrically about 90, give the same factor. Both
// tests are strict, so 180 folds to 0 and 90 stays 90. Repeated subtraction of 180 is
// exact for angles up to 360 and needs at most one pass there; above 360 the exact
// remainder gives the same result without a loop whose length grows with the angle
// (an exact multiple of 180 stops at 180, as the subtraction would).
double foldDiurnalAngle(double angleDegrees) {
    if (angleDegrees > 360.0) {
        const double remainder = std::fmod(angleDegrees, 180.0);
        angleDegrees = remainder == 0.0 ? 180.0 : remainder;
    }
    while (angleDegrees > 180.0) angleDegrees -= 180.0;  // at most once: angle <= 360 here
    if (angleDegrees > 90.0) angleDegrees = 180.0 - angleDegrees;
    return angleDegrees;
}

// floor(x + 0.5) kept within [lowest, highest] while still a double, so that no ratio or
// angle, however large or not a number, reaches the integer conversion out of range.
std::size_t clampedNearestIndex(double position, double lowest, double highest) {
    double index = std::floor(position + 0.5);
    if (!(index >= lowest)) index = lowest;
    if (index > highest) index = highest;
    return static_cast<std::size_t>(index);
}

// The 1-based table entry T(row, column).
double factorAt(std::size_t row, std::size_t column) {
    return DiurnalFactorTable[row - 1][column - 1];
}

/*
 * Newton's forward-difference formula of second order through three equally spaced
 * values f0, f1, f2 at positions 0, 1, 2:
 *     f(u) = f0 + u (f1 - f0) + u (u - 1) / 2 * ((f2 - f1) - (f1 - f0))
 * written with d1 = f1 - f0 and the second difference d2 = (f2 - 2 d1) - f0, which
 * is f2 - 2 f1 + f0; evaluated in exactly this grouping:
 *     f(u) = (u d1 + f0) + ((u - 1) u d2) / 2
 * At u = 0, 1, 2 it returns the table values themselves.
 */
Checked interpolateSecondOrder(const Checked& position, const Checked& f0, const Checked& f1,
                               const Checked& f2) {
    const Checked d1 = f1 - f0;
    const Checked d2 = (f2 - 2.0 * d1) - f0;
    return (position * d1 + f0) + ((position - 1.0) * position * d2) / 2.0;
}

Checked factorChecked(const Checked& angleDegrees, const Checked& ratio) {
    if (!angleDegrees.ok()) return angleDegrees;
    if (!ratio.ok()) return ratio;
    const double folded = foldDiurnalAngle(angleDegrees.value);

    // Three rows i..i+2 and three columns j..j+2 must lie in the table of 11 x 10.
    const std::size_t row = clampedNearestIndex(10.0 * ratio.value, 1.0, 9.0);
    const std::size_t column = clampedNearestIndex(folded / 10.0, 1.0, 8.0);

    // Positions in table steps from the first of the three rows and columns.
    const Checked rowPosition = 10.0 * ratio - static_cast<double>(row - 1);
    const Checked columnPosition = Checked(folded) / 10.0 - static_cast<double>(column - 1);

    std::array<Checked, 3> alongRatio;  // Y0, Y1, Y2 for columns j, j + 1, j + 2
    for (std::size_t offset = 0; offset < alongRatio.size(); ++offset) {
        const std::size_t tableColumn = column + offset;
        alongRatio[offset] =
            interpolateSecondOrder(rowPosition, factorAt(row, tableColumn),
                                   factorAt(row + 1, tableColumn), factorAt(row + 2, tableColumn));
    }
    return interpolateSecondOrder(columnPosition, alongRatio[0], alongRatio[1], alongRatio[2]);
}

}  // namespace

std::expected<double, ErrorNumber> diurnalInequalityFactor(double angleDegrees, double ratio) {
    return toExpected(factorChecked(Checked(angleDegrees), Checked(ratio)));
}

/*
 * The diurnal inequality of high water is read at the angle between the diurnal phase
 * (half of k(M2) - k(K1) - k(O1)) and half the M2 phase of high water; that of low water
 * a quarter turn further on, since low water lies half an M2 cycle from high water and
 * the diurnal wave moves half as fast.
 */
void computeHighWaterInequality(ReductionResults& results, ErrorTrap& trap) {
    storeStep(
        results, ReductionStep::highWaterDiurnalAngle,
        normalizeDegrees(Checked(results.diurnalHalfAngle) - Checked(results.highWaterPhase) / 2.0),
        trap);
    storeStep(results, ReductionStep::mhhwMinusMhw,
              factorChecked(results.highWaterDiurnalAngle, results.ratioO1K1) * results.sumK1O1,
              trap);
}

void computeLowWaterInequalities(ReductionResults& results, ErrorTrap& trap) {
    storeStep(results, ReductionStep::lowWaterDiurnalAngle,
              normalizeDegrees(Checked(results.diurnalHalfAngle) -
                               Checked(results.lowWaterPhase) / 2.0 + 90.0),
              trap);
    storeStep(results, ReductionStep::mlwMinusMllw,
              factorChecked(results.lowWaterDiurnalAngle, results.ratioO1K1) * results.sumK1O1,
              trap);
    // Lower low water lies mlwMinusMllw below mean low water, which lies -meanLowWater
    // below mean water level.
    storeStep(results, ReductionStep::mwlMinusMllw,
              Checked(results.mlwMinusMllw) - results.meanLowWater, trap);
}

}  // namespace estuvane
