/*
 * Checks the diurnal factor table, the second-order interpolation in it, and the steps that turn a
 * factor into the inequalities of high and low water. The table is pinned by its sums; the
 * interpolation is then compared through diurnalInequalityFactor with table nodes, values between
 * them, folded angles and extreme arguments. The step tests fill a ReductionResults by hand and
 * run the low-water function, in most cases after the high-water one, since both read the same
 * inputs. A RecordingErrorTrap collects the error numbers, because a failed step shows itself only
 * there and by leaving its target unchanged.
 */
#include "reduce/diurnal.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace estuvane {
namespace {

// The interpolation is exact at most nodes; a few edge nodes are reached by
// extrapolation and differ in the last bit.
constexpr double factorTolerance = 1e-15;

TEST(DiurnalFactorTable, RowAndColumnSumsMatchThePublishedFactors) {
    // Sums of the published three-decimal factors: a mistyped or transposed factor
    // changes a row sum, a column sum or both.
    const std::array<double, diurnalFactorRows> rowSums = {6.46,  5.897, 5.445, 5.092, 4.804, 4.58,
                                                           4.407, 4.276, 4.19,  4.143, 4.117};
    // The first column, for example, adds .646 + .643 + .642 + 3 x .641 + .640 + .639 + 2 x .638 +
    // .639 = 7.048.
    const std::array<double, diurnalFactorColumns> columnSums = {7.048, 6.986, 6.749, 6.365, 5.855,
                                                                 5.26,  4.599, 3.948, 3.418, 3.183};
    for (std::size_t row = 0; row < rowSums.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        double sum = 0.0;
        for (double factor : DiurnalFactorTable[row]) sum += factor;
        // Rounding in ten or eleven additions stays far below 1e-12, while one wrong third decimal
        // moves a sum by at least 0.001, so the tolerance separates the two.
        EXPECT_NEAR(sum, rowSums[row], 1e-12);
    }
    for (std::size_t column = 0; column < columnSums.size(); ++column) {
        SCOPED_TRACE("column " + std::to_string(column + 1));
        double sum = 0.0;
        for (const auto& row : DiurnalFactorTable) sum += row[column];
        EXPECT_NEAR(sum, columnSums[column], 1e-12);
    }
}

// Inner nodes are reached at position 1, the middle of the three rows or columns. At the edges the
// start index is clamped: ratio 1.0 gives row 10, held to 9, and position 10 - 8 = 2; ratio 0
// gives row 1 and position 0. The loops therefore exercise all three positions of the formula.
TEST(DiurnalInequalityFactor, EveryTableNodeGivesItsFactor) {
    for (std::size_t row = 1; row <= diurnalFactorRows; ++row) {
        for (std::size_t column = 1; column <= diurnalFactorColumns; ++column) {
            SCOPED_TRACE("T(" + std::to_string(row) + ", " + std::to_string(column) + ")");
            const double ratio = static_cast<double>(row - 1) / 10.0;
            const double angleDegrees = 10.0 * static_cast<double>(column - 1);
            const auto factor = diurnalInequalityFactor(angleDegrees, ratio);
            ASSERT_TRUE(factor.has_value());
            EXPECT_NEAR(*factor, DiurnalFactorTable[row - 1][column - 1], factorTolerance);
        }
    }
}

struct FactorCase {
    double angleDegrees;
    double ratio;
    double expected;
};

// The assertion needs a function returning void and leaves only this helper, so a case without a
// factor skips the cases after it but not the rest of the calling test.
void expectFactors(const std::vector<FactorCase>& cases) {
    for (const FactorCase& row : cases) {
        SCOPED_TRACE("angle " + std::to_string(row.angleDegrees) + ", ratio " +
                     std::to_string(row.ratio));
        const auto factor = diurnalInequalityFactor(row.angleDegrees, row.ratio);
        ASSERT_TRUE(factor.has_value()) << "error " << factor.error();
        EXPECT_NEAR(*factor, row.expected, factorTolerance);
    }
}

// Angle 45 at ratio 0.5 takes row 5 at position 1, which is the table row for 0.5, and column 5 at
// position 0.5. From .511, .446 and .375 the first difference is -.065 and the second -.006, so
// the factor is .511 - .0325 + .00075 = .47925.
TEST(DiurnalInequalityFactor, InterpolatesBetweenAndBeyondTheNodes) {
    expectFactors({
        {40.0, 0.5, 0.511},
        {0.0, 1.0, 0.639},
        {90.0, 1.0, 0.106},
        {45.0, 0.5, 0.47925},
        {25.0, 0.25, 0.606515625},
        {87.0, 0.97, 0.114825625},  // beyond the middle row and column: up to 2 steps
        {3.0, 0.02, 0.6453648},     // below them: down to 0
        {55.0, 0.5, 0.409875},
        {15.0, 0.8, 0.618375},
    });
}

// At ratio 0 the row position is 0, so the row interpolation returns the first table row
// unchanged. Its factors are all .646, which leaves no differences along the angle either.
TEST(DiurnalInequalityFactor, OneDiurnalConstituentAloneGivesTheFirstRowEverywhere) {
    // 48 steps of 7.5 degrees run from 0 to 352.5, covering all four quadrants.
    for (int step = 0; step < 48; ++step) {
        const double angleDegrees = 7.5 * step;
        SCOPED_TRACE("angle " + std::to_string(angleDegrees));
        const auto factor = diurnalInequalityFactor(angleDegrees, 0.0);
        ASSERT_TRUE(factor.has_value());
        EXPECT_NEAR(*factor, 0.646, factorTolerance);
    }
}

TEST(DiurnalInequalityFactor, AnglesFoldIntoTheFirstQuadrant) {
    // {angle, the angle in [0, 90] that gives the same factor}
    struct Case {
        double angleDegrees;
        // Already within [0, 90], so the fold leaves it as it is when it is passed in as an angle.
        double foldedDegrees;
    };
    // 631 leaves the remainder 91, which folds to 89. 540 is an exact multiple of 180, so its
    // remainder 0 is replaced by 180, which then folds to 0.
    const std::vector<Case> cases = {
        {200.0, 20.0},
        {135.0, 45.0},
        {95.0, 85.0},
        {265.0, 85.0},
        {180.0, 0.0},
        {90.0, 90.0},
        {359.0, 1.0},
        {360.0, 0.0},
        {270.0, 90.0},
        {180.5, 0.5},
        {179.5, 0.5},
        {90.25, 89.75},
        // Above one turn the exact remainder stands for the repeated subtraction.
        {725.0, 5.0},
        {540.0, 0.0},
        {900.0, 0.0},
        {631.0, 89.0},
        {1e300, std::fmod(1e300, 180.0) > 90.0 ? 180.0 - std::fmod(1e300, 180.0)
                                               : std::fmod(1e300, 180.0)},
    };
    for (double ratio : {0.3, 0.5, 0.8}) {
        for (const Case& row : cases) {
            SCOPED_TRACE("angle " + std::to_string(row.angleDegrees) + ", ratio " +
                         std::to_string(ratio));
            const auto factor = diurnalInequalityFactor(row.angleDegrees, ratio);
            const auto folded = diurnalInequalityFactor(row.foldedDegrees, ratio);
            ASSERT_TRUE(factor.has_value());
            ASSERT_TRUE(folded.has_value());
            // Exact equality is right here: the fold loses no bits for these angles, so both calls
            // interpolate at the same double.
            EXPECT_EQ(*factor, *folded);
        }
    }
    // The loop above compares the function only with itself; these cases tie folded angles to
    // actual factors. 95 folds to 85, column 8 at position 1.5, and .402 - .0495 + .007875 =
    // .360375.
    expectFactors({{200.0, 0.5, 0.608}, {95.0, 0.3, 0.360375}, {265.0, 0.3, 0.360375}});
}

TEST(DiurnalInequalityFactor, ArgumentsFarOutsideTheTableAreClampedNotRejected) {
    // Indexes stay inside the table whatever the arguments; the formula extrapolates
    // from the edge rows and columns and fails only when that arithmetic overflows.
    struct Case {
        double angleDegrees;
        double ratio;
        std::optional<ErrorNumber> expectedError;  // none: a finite factor
    };
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The formula is quadratic in the position, so a ratio of 1e10 gives terms near 1e22 and stays
    // finite, while 1e300 overflows when squared. Large positive angles are folded first, so 1e300
    // succeeds; negative angles are not folded, so -1e300 overflows.
    const std::vector<Case> cases = {
        {45.0, 2.0, std::nullopt},
        {45.0, -0.5, std::nullopt},
        {45.0, 1e10, std::nullopt},
        {45.0, -1e10, std::nullopt},
        {-10.0, 0.5, std::nullopt},
        {-1e10, 0.5, std::nullopt},
        {1e300, 0.5, std::nullopt},
        {-1e300, 0.5, ErrorNumber::overflow},
        {45.0, 1e300, ErrorNumber::overflow},
        {45.0, -1e300, ErrorNumber::overflow},
        {45.0, 1e308, ErrorNumber::overflow},
        {45.0, notANumber, ErrorNumber::overflow},
        {notANumber, 0.5, ErrorNumber::overflow},
        {infinity, 0.5, ErrorNumber::overflow},
        {45.0, -infinity, ErrorNumber::overflow},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("angle " + std::to_string(row.angleDegrees) + ", ratio " +
                     std::to_string(row.ratio));
        const auto factor = diurnalInequalityFactor(row.angleDegrees, row.ratio);
        if (!row.expectedError) {
            ASSERT_TRUE(factor.has_value()) << "error " << factor.error();
            // Only finiteness is required, since a factor extrapolated this far has no meaningful
            // value to compare with.
            EXPECT_TRUE(std::isfinite(*factor));
        } else {
            ASSERT_FALSE(factor.has_value()) << "factor " << *factor;
            EXPECT_EQ(factor.error(), *row.expectedError);
        }
    }
}

// One run of both step functions: the six numbers after the name are inputs, the last five the
// expected results. The rows below are filled by position, so the order of the members matters.
struct DiurnalStepCase {
    const char* name;
    double diurnalHalfAngle;
    double highWaterPhase;
    double lowWaterPhase;
    double ratioO1K1;
    double sumK1O1;
    double meanLowWater;
    double highWaterDiurnalAngle;
    double mhhwMinusMhw;
    double lowWaterDiurnalAngle;
    double mlwMinusMllw;
    double mwlMinusMllw;
};

TEST(DiurnalStep, ComputesTheInequalitiesAndZ0) {
    const std::vector<DiurnalStepCase> cases = {
        {"worked example", 50.0, 10.0, 170.0, 0.5, 0.8, -1.2, 45.0, 0.3834, 55.0, 0.3279, 1.5279},
        {"angle wraps below 0", 10.0, 350.0, 160.0, 0.8, 1.0, -1.0, 195.0, 0.618375, 20.0, 0.602,
         1.602},
        {"no M4 or M6", 30.0, 0.0, 0.0, 0.5, 1.0, -1.0, 30.0, 0.565, 120.0, 0.375, 1.375},
        {"no diurnal tide", 30.0, 0.0, 0.0, 0.0, 0.0, -2.5, 30.0, 0.0, 120.0, 0.0, 2.5},
        {"one diurnal constituent", 75.0, 20.0, 200.0, 0.0, 0.5, -1.0, 65.0, 0.323, 65.0, 0.323,
         1.323},
    };
    for (const DiurnalStepCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Fresh for each case: the checks for 0.0 between the two halves would otherwise see the
        // previous case's low-water values.
        ReductionResults results;
        results.diurnalHalfAngle = row.diurnalHalfAngle;
        results.highWaterPhase = row.highWaterPhase;
        results.lowWaterPhase = row.lowWaterPhase;
        results.ratioO1K1 = row.ratioO1K1;
        results.sumK1O1 = row.sumK1O1;
        results.meanLowWater = row.meanLowWater;
        RecordingErrorTrap trap;

        computeHighWaterInequality(results, trap);
        EXPECT_NEAR(results.highWaterDiurnalAngle, row.highWaterDiurnalAngle, 1e-12);
        EXPECT_NEAR(results.mhhwMinusMhw, row.mhhwMinusMhw, 1e-12);
        // The second half has not run yet: the page shows one line in between.
        EXPECT_EQ(results.lowWaterDiurnalAngle, 0.0);
        EXPECT_EQ(results.mlwMinusMllw, 0.0);

        computeLowWaterInequalities(results, trap);
        EXPECT_NEAR(results.lowWaterDiurnalAngle, row.lowWaterDiurnalAngle, 1e-12);
        EXPECT_NEAR(results.mlwMinusMllw, row.mlwMinusMllw, 1e-12);
        EXPECT_NEAR(results.mwlMinusMllw, row.mwlMinusMllw, 1e-12);
        EXPECT_TRUE(trap.errors.empty());
    }
}

TEST(DiurnalStep, AFailedStepKeepsItsValueAndTheNextStepsRun) {
    // A ratio far outside [0, 1] makes the extrapolation overflow: both inequality
    // steps fail with 6 and keep what they held; the angles and Z0 are still computed,
    // Z0 from the inequality that was kept.
    ReductionResults results;
    results.diurnalHalfAngle = 50.0;
    results.highWaterPhase = 10.0;
    results.lowWaterPhase = 170.0;
    // Finite, so it passes as an argument, but its row position of about 1e301 overflows in the
    // quadratic term.
    results.ratioO1K1 = 1e300;
    results.sumK1O1 = 0.8;
    results.meanLowWater = -1.2;
    // Nonzero starting values tell a kept result from one that was reset to 0.
    results.mhhwMinusMhw = 0.25;
    results.mlwMinusMllw = 0.5;
    RecordingErrorTrap trap;

    computeHighWaterInequality(results, trap);
    computeLowWaterInequalities(results, trap);

    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow}));
    EXPECT_EQ(results.highWaterDiurnalAngle, 45.0);
    EXPECT_EQ(results.mhhwMinusMhw, 0.25);
    EXPECT_EQ(results.lowWaterDiurnalAngle, 55.0);
    EXPECT_EQ(results.mlwMinusMllw, 0.5);
    // Written as the same subtraction the step performs, so that the rounded results are equal to
    // the last bit.
    EXPECT_EQ(results.mwlMinusMllw, 0.5 - -1.2);
}

// The factors for ratio 0.5 run from .235 to .641, so the inequality is finite but at least about
// 2.35e307. Adding 1.7e308 to it passes the largest double, about 1.797e308, and only the Z0 step
// fails.
TEST(DiurnalStep, AnOverflowingZ0FailsAlone) {
    ReductionResults results;
    results.ratioO1K1 = 0.5;
    results.sumK1O1 = 1e308;
    results.meanLowWater = -1.7e308;
    results.mwlMinusMllw = 3.0;
    RecordingErrorTrap trap;

    computeLowWaterInequalities(results, trap);

    EXPECT_EQ(trap.errors, (std::vector<ErrorNumber>{ErrorNumber::overflow}));
    EXPECT_TRUE(std::isfinite(results.mlwMinusMllw));
    EXPECT_GT(results.mlwMinusMllw, 1e307);
    EXPECT_EQ(results.mwlMinusMllw, 3.0);
}

}  // namespace
}  // namespace estuvane
