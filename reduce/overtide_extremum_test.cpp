#include "reduce/overtide_extremum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "reduce/angles.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

constexpr double largest = std::numeric_limits<double>::max();

// Worked examples. `shown` carries the four decimals a hydrographer checks; `exact` is
// the same steps computed independently in 64-bit arithmetic, which pins the details
// that only move the last bits: the single-precision 0.6 cap, the rate first evaluated
// inside the scan, the order of the products.
TEST(CompoundExtremumPhaseTest, WorkedExamples) {
    const struct {
        std::string name;
        int sense;
        int order;
        double ratio;
        double phaseDegrees;
        double shown;
        double exact;
    } cases[] = {
        {"high water, M4 0.1 at 200: Newton step cut to 6", +1, 2, 0.1, 200.0, -6.1272,
         -6.127181777496995},
        {"low water, M4 0.1 at 200", -1, 2, 0.1, 200.0, 2.8367, 2.8367099588059905},
        {"high water, M6 0.05 at 100", +1, 3, 0.05, 100.0, 8.3311, 8.331106271787172},
        {"M4 as large as M2: first step by the sign rule, ends on a minimum", +1, 2, 1.0, 45.0,
         -82.3531, -82.35312790773486},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::expected<double, ErrorNumber> phase =
            compoundExtremumPhase(c.sense, c.order, c.ratio, c.phaseDegrees);
        ASSERT_TRUE(phase.has_value());
        EXPECT_NEAR(*phase, c.shown, 0.00005);
        EXPECT_EQ(*phase, c.exact);
    }
}

// With no overtide the scan lands exactly on X = 0, where the slope is exactly 0, and
// returns 0 with no refinement, whatever the sense, order and phase.
TEST(CompoundExtremumPhaseTest, NoOvertideGivesExactlyZero) {
    const int senses[] = {+1, -1};
    const int orders[] = {2, 3};
    const double phases[] = {0.0, 45.0, 200.0, 359.9, 1e300};
    for (int sense : senses) {
        for (int order : orders) {
            for (double phase : phases) {
                SCOPED_TRACE(testing::Message()
                             << "sense " << sense << " order " << order << " phase " << phase);
                const std::expected<double, ErrorNumber> result =
                    compoundExtremumPhase(sense, order, 0.0, phase);
                ASSERT_TRUE(result.has_value());
                EXPECT_EQ(*result, 0.0);
            }
        }
    }
}

// The result is a stationary point of cos X + p r cos(q X - s): the slope measure is
// close to zero there (the last step added was at most 0.001 degrees).
TEST(CompoundExtremumPhaseTest, EndsOnAStationaryPoint) {
    const struct {
        int sense;
        int order;
        double ratio;
        double phaseDegrees;
    } cases[] = {
        {+1, 2, 0.3, 10.0},  {-1, 2, 0.3, 10.0},   {+1, 3, 0.2, 250.0},
        {+1, 2, 0.02, 90.0}, {-1, 2, 0.45, 300.0}, {+1, 3, 0.1, 359.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sense " << c.sense << " order " << c.order << " ratio "
                                        << c.ratio << " phase " << c.phaseDegrees);
        const std::expected<double, ErrorNumber> phase =
            compoundExtremumPhase(c.sense, c.order, c.ratio, c.phaseDegrees);
        ASSERT_TRUE(phase.has_value());
        const double slope = sinDeg(*phase) - c.sense * c.order * c.ratio *
                                                  sinDeg(c.phaseDegrees - c.order * *phase);
        EXPECT_NEAR(slope, 0.0, 1e-4);
        EXPECT_GT(*phase, -100.0);
        EXPECT_LT(*phase, 270.0);
    }
}

// A ratio so large that (p q) r overflows fails with 6; 1E+300 still works.
TEST(CompoundExtremumPhaseTest, HugeRatios) {
    const struct {
        std::string name;
        int sense;
        int order;
        double ratio;
        std::optional<ErrorNumber> error;  // none: a finite phase
    } cases[] = {
        {"1E+300, M4", +1, 2, 1e300, std::nullopt},
        {"1E+300, M6, low water", -1, 3, 1e300, std::nullopt},
        {"largest double, M4", +1, 2, largest, ErrorNumber::overflow},
        {"largest / 5, M6: only p q q r of the rate overflows", +1, 3, largest / 5,
         ErrorNumber::overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::expected<double, ErrorNumber> phase =
            compoundExtremumPhase(c.sense, c.order, c.ratio, 123.0);
        if (!c.error) {
            ASSERT_TRUE(phase.has_value());
            EXPECT_TRUE(std::isfinite(*phase));
        } else {
            ASSERT_FALSE(phase.has_value());
            EXPECT_EQ(phase.error(), *c.error);
        }
    }
}

void setM2Epoch(HarmonicConstants& constants, double epochDegrees) {
    constants.epoch[static_cast<std::size_t>(Constituent::M2)] = epochDegrees;
}

// The eight interval steps: phases of M2 + M4, the M6 corrections (sense +1 for low
// water too, on the phase argument less three times the first-stage phase), their
// sums reduced to one turn, and the intervals at 0.0345 (single precision) hours per
// degree, the -180 of low water taken before the reduction.
TEST(GreenwichIntervalsTest, Stations) {
    const struct {
        std::string name;
        double ratioM4;
        double phaseM4;
        double ratioM6;
        double phaseM6;
        double epochM2;
        // highWaterPhaseM4, lowWaterPhaseM4, highWaterCorrectionM6, highWaterPhase,
        // zoneMeridianHighInterval, lowWaterCorrectionM6, lowWaterPhase, zoneMeridianLowInterval
        std::array<double, 8> expected;
    } cases[] = {
        {"no overtides, k(M2) 100: 3.4499999 and 9.6599998 hours",
         0.0,
         0.0,
         0.0,
         0.0,
         100.0,
         {0.0, 0.0, 0.0, 0.0, 3.449999913573265, 0.0, 0.0, 9.659999758005142}},
        {"M4 only: the negative phase is reduced in the sum",
         0.1,
         200.0,
         0.0,
         0.0,
         100.0,
         {-6.127181777496995, 2.8367099588059905, 0.0, 353.872818222503, 3.661387679601389, 0.0,
          2.8367099588059905, 9.56213326687801}},
        {"M6 only: the same correction for high and low water",
         0.0,
         0.0,
         0.05,
         100.0,
         100.0,
         {0.0, 0.0, 8.331106271787172, 8.331106271787172, 3.1625767543969108, 8.331106271787172,
          8.331106271787172, 9.372576598828788}},
        {"M4 and M6",
         0.1,
         200.0,
         0.05,
         100.0,
         100.0,
         {-6.127181777496995, 2.8367099588059905, 8.618479441293609, 2.4912976637966135,
          3.364050146325429, 7.970356768835229, 10.80706672764122, 9.287155965241716}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        setM2Epoch(constants, c.epochM2);
        ReductionResults results;
        results.ratioM4 = c.ratioM4;
        results.phaseM4 = c.phaseM4;
        results.ratioM6 = c.ratioM6;
        results.phaseM6 = c.phaseM6;
        RecordingErrorTrap trap;
        computeGreenwichIntervals(constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        const std::array<double, 8> computed = {
            results.highWaterPhaseM4,
            results.lowWaterPhaseM4,
            results.highWaterCorrectionM6,
            results.highWaterPhase,
            results.zoneMeridianHighInterval,
            results.lowWaterCorrectionM6,
            results.lowWaterPhase,
            results.zoneMeridianLowInterval,
        };
        EXPECT_EQ(computed, c.expected);
    }
}

TEST(GreenwichIntervalsTest, HugeM2EpochGivesIntervalsWithinOneCycle) {
    const double epochs[] = {1e300, -1e300, largest, -largest, 1e15 + 0.5};
    for (double epoch : epochs) {
        SCOPED_TRACE(epoch);
        HarmonicConstants constants;
        setM2Epoch(constants, epoch);
        ReductionResults results;
        results.ratioM4 = 0.1;
        results.phaseM4 = 200.0;
        results.ratioM6 = 0.05;
        results.phaseM6 = 100.0;
        RecordingErrorTrap trap;
        computeGreenwichIntervals(constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_GE(results.zoneMeridianHighInterval, 0.0);
        EXPECT_LT(results.zoneMeridianHighInterval, 12.42);
        EXPECT_GE(results.zoneMeridianLowInterval, 0.0);
        EXPECT_LT(results.zoneMeridianLowInterval, 12.42);
    }
}

// A failed solver call fails its step only: the phase keeps its value and the steps
// after it run on what is stored.
TEST(GreenwichIntervalsTest, FailedSolverKeepsItsPhase) {
    const struct {
        std::string name;
        double ratioM4;
        double ratioM6;
        std::vector<ErrorNumber> errors;
    } cases[] = {
        {"M4 ratio overflows: the M4 phases of high and of low water",
         largest,
         0.0,
         {ErrorNumber::overflow, ErrorNumber::overflow}},
        {"M6 ratio overflows: the M6 corrections of high and of low water",
         0.0,
         largest,
         {ErrorNumber::overflow, ErrorNumber::overflow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        setM2Epoch(constants, 100.0);
        ReductionResults results;
        results.ratioM4 = c.ratioM4;
        results.ratioM6 = c.ratioM6;
        results.highWaterPhaseM4 = 1.0;
        results.lowWaterPhaseM4 = 2.0;
        results.highWaterCorrectionM6 = 3.0;
        results.lowWaterCorrectionM6 = 4.0;
        RecordingErrorTrap trap;
        computeGreenwichIntervals(constants, results, trap);
        EXPECT_EQ(trap.errors, c.errors);
        if (c.ratioM4 != 0.0) {
            EXPECT_EQ(results.highWaterPhaseM4, 1.0);
            EXPECT_EQ(results.lowWaterPhaseM4, 2.0);
            EXPECT_EQ(results.highWaterCorrectionM6, 0.0);  // no M6: exactly 0
            EXPECT_EQ(results.highWaterPhase, 1.0);
            EXPECT_EQ(results.lowWaterPhase, 2.0);
        } else {
            EXPECT_EQ(results.highWaterPhaseM4, 0.0);
            EXPECT_EQ(results.highWaterCorrectionM6, 3.0);
            EXPECT_EQ(results.lowWaterCorrectionM6, 4.0);
            EXPECT_EQ(results.highWaterPhase, 3.0);
            EXPECT_EQ(results.lowWaterPhase, 4.0);
        }
        EXPECT_TRUE(nonFiniteFields(results).empty());
    }
}

}  // namespace
}  // namespace estuvane
