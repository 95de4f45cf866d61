/*
 * Checks the tidal ages, the amplitude ratios and overtide phases, and the tide type derived from
 * them. A test fills a set of harmonic constants, runs computeAges or computeRatios, or both in
 * turn through runStages, and then compares the stored results and the error numbers the trap
 * recorded. Several tests put values into the results beforehand, because a step that fails must
 * leave its field as it was. Comparisons are exact where the arithmetic fixes the double, and use
 * a tolerance where the expected value is a rounded decimal.
 */
#include "reduce/ages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "reduce/angles.h"
#include "test_support/harbour_station.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

// Finite in itself, so it is a valid input, but the difference of two such values with opposite
// signs, or the sum of two with the same sign, overflows.
constexpr double largest = std::numeric_limits<double>::max();

// Writes the epoch alone and leaves the amplitude as it was, which is enough for the ages, since
// they read nothing but epochs. The enumerator's value is the index into the array.
void setEpoch(HarmonicConstants& constants, Constituent constituent, double epochDegrees) {
    constants.epoch[static_cast<std::size_t>(constituent)] = epochDegrees;
}

// Each age: factor (single precision) times the epoch difference brought into
// [-180, 180). The exact values pin the single-precision factor and the constant
// 180 x factor; the shown values are those a hydrographer would check by hand.
TEST(AgesTest, AgesFromEpochDifferences) {
    enum class Age { phase, parallax, diurnal };
    // For "phase 350 - 10" the difference is 340; adding 180 gives 520, which reduces to 160, and
    // 0.984 * 160 - 177.12 = -19.68. Differences of +180 and -180 both reduce to 0 and so give the
    // lower end, -177.12. At 1E+300 the added 180 is lost in rounding and the exact remainder is
    // 0, hence the same lower end.
    const struct {
        std::string name;
        Age age;
        double leadingEpoch;  // k(S2), k(M2), k(K1)
        double laggingEpoch;  // k(M2), k(N2), k(O1)
        double exactHours;
        double shownHours;
        // A tolerance of 0 makes EXPECT_NEAR demand equality, used where the age must be exactly
        // 0.
        double shownPrecision;
    } cases[] = {
        {"phase +180", Age::phase, 180.0, 0.0, -177.12000489234924, -177.12, 0.005},
        {"phase -180", Age::phase, 0.0, 180.0, -177.12000489234924, -177.12, 0.005},
        {"phase 179", Age::phase, 179.0, 0.0, 176.13600486516953, 176.136, 0.0005},
        {"phase 0 is exactly 0", Age::phase, 25.0, 25.0, 0.0, 0.0, 0.0},
        {"phase 350 - 10", Age::phase, 350.0, 10.0, -19.68000054359436, -19.68, 0.005},
        {"phase of an epoch of 1E+300", Age::phase, 1e300, 0.0, -177.12000489234924, -177.12,
         0.005},
        {"parallax 0", Age::parallax, 40.0, 40.0, 0.0, 0.0, 0.0},
        {"parallax 180", Age::parallax, 180.0, 0.0, -330.47999382019043, -330.48, 0.005},
        {"parallax -100", Age::parallax, 0.0, 100.0, -183.59999656677246, -183.6, 0.05},
        {"diurnal 90", Age::diurnal, 90.0, 0.0, 81.99000120162964, 81.99, 0.005},
        {"diurnal -90", Age::diurnal, -90.0, 0.0, -81.99000120162964, -81.99, 0.005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        // Points at the age under test, so one pair of comparisons serves all three. It starts at
        // the phase age, which is why that branch of the switch does not set it.
        double ReductionResults::*field = &ReductionResults::phaseAge;
        switch (c.age) {
            case Age::phase:
                setEpoch(constants, Constituent::S2, c.leadingEpoch);
                setEpoch(constants, Constituent::M2, c.laggingEpoch);
                break;
            case Age::parallax:
                setEpoch(constants, Constituent::M2, c.leadingEpoch);
                setEpoch(constants, Constituent::N2, c.laggingEpoch);
                field = &ReductionResults::parallaxAge;
                break;
            case Age::diurnal:
                setEpoch(constants, Constituent::K1, c.leadingEpoch);
                setEpoch(constants, Constituent::O1, c.laggingEpoch);
                field = &ReductionResults::diurnalAge;
                break;
        }
        ReductionResults results;
        RecordingErrorTrap trap;
        computeAges(constants, results, trap);
        // computeAges works out all three ages in each case, so this also requires that the two
        // ages not under test raise no error.
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_EQ(results.*field, c.exactHours);
        EXPECT_NEAR(results.*field, c.shownHours, c.shownPrecision);
    }
}

// Epoch differences that overflow fail their age with 6; the age keeps its value and
// the next age is still computed.
TEST(AgesTest, OverflowingEpochDifferenceFailsOnlyItsAge) {
    HarmonicConstants constants;
    setEpoch(constants, Constituent::S2, largest);
    setEpoch(constants, Constituent::M2, -largest);  // k(S2) - k(M2) overflows
    setEpoch(constants, Constituent::K1, largest);
    setEpoch(constants, Constituent::O1, -largest);  // k(K1) - k(O1) overflows
    // k(M2) - k(N2) = -largest: finite.
    ReductionResults results;
    // Three different values, none of them 0, so that a kept value can be told from a computed one
    // and from that of another age.
    results.phaseAge = 1.5;
    results.parallaxAge = 2.5;
    results.diurnalAge = 3.5;
    RecordingErrorTrap trap;
    computeAges(constants, results, trap);
    // One error each for the phase and diurnal ages. The comparison covers number, order and
    // count, so a report from the parallax age between them would show.
    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow}));
    EXPECT_EQ(results.phaseAge, 1.5);
    EXPECT_NE(results.parallaxAge, 2.5);
    // The reduced angle lies between 0 and 360, so the age lies between -330.48 and 330.48. Here
    // -largest reduces to 232 degrees, giving about 1.836 * 232 - 330.48 = 95.47 hours.
    EXPECT_GE(results.parallaxAge, -330.48);
    EXPECT_LT(results.parallaxAge, 330.48);
    EXPECT_EQ(results.diurnalAge, 3.5);
    EXPECT_TRUE(nonFiniteFields(results).empty());
}

// The phases are 2k(M2) - k(M4) and 3k(M2) - k(M6), each brought into one turn. In the second row
// 200 - 20 = 180 and 300 - 10 = 290. The last row takes its expected values from normalizeDegrees,
// so it checks the multiples of k(M2) and not the reduction.
TEST(RatiosTest, OvertidePhasesRelativeToM2) {
    const struct {
        double epochM2;
        double epochM4;
        double epochM6;
        double phaseM4;
        double phaseM6;
    } cases[] = {
        {0.0, 30.0, -1000.0, 330.0, 280.0},  // 2k(M2) - k(M4) = -30; 3k(M2) - k(M6) = 1000
        {100.0, 20.0, 10.0, 180.0, 290.0},
        {1e300, 0.0, 0.0, normalizeDegrees(2e300), normalizeDegrees(3e300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.epochM2);
        HarmonicConstants constants;
        // The amplitude of M2 must not be 0: computeRatios also divides by it five times, and
        // those failures would fill the error list that is expected to be empty.
        setConstituent(constants, Constituent::M2, 1.0, c.epochM2);
        setEpoch(constants, Constituent::M4, c.epochM4);
        setEpoch(constants, Constituent::M6, c.epochM6);
        ReductionResults results;
        RecordingErrorTrap trap;
        computeRatios(constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_EQ(results.phaseM4, c.phaseM4);
        EXPECT_EQ(results.phaseM6, c.phaseM6);
    }
}

// A station on which no step fails. No two amplitudes are equal, so taking the wrong constituent
// changes the quotient. It also serves as the earlier station whose values must survive in the
// test with H(M2) = 0.
HarmonicConstants ordinaryStation() {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 2.0, 10.0);
    setConstituent(constants, Constituent::S2, 0.5, 40.0);
    setConstituent(constants, Constituent::N2, 0.4, 350.0);
    setConstituent(constants, Constituent::K1, 0.3, 120.0);
    setConstituent(constants, Constituent::O1, 0.2, 100.0);
    setConstituent(constants, Constituent::M4, 0.1, 200.0);
    setConstituent(constants, Constituent::M6, 0.05, 300.0);
    return constants;
}

TEST(RatiosTest, AmplitudeRatiosOfAnOrdinaryStation) {
    ReductionResults results;
    RecordingErrorTrap trap;
    computeRatios(ordinaryStation(), results, trap);
    EXPECT_TRUE(trap.errors.empty());
    // The expected values are written as the same operations that computeRatios performs, so both
    // sides round alike and can be compared exactly.
    EXPECT_EQ(results.ratioM4, 0.1 / 2.0);
    EXPECT_EQ(results.ratioM6, 0.05 / 2.0);
    EXPECT_EQ(results.ratioS2, 0.25);
    EXPECT_EQ(results.sumK1O1, 0.3 + 0.2);
    EXPECT_EQ(results.typeRatio, (0.3 + 0.2) / 2.0);
    EXPECT_NEAR(results.ratioO1K1, 0.667, 0.0005);
    EXPECT_EQ(results.ratioN2, 0.2);
}

// The smaller of O1/K1 and its reciprocal, 0 without a K1 to divide by; the value of an
// earlier station never survives (it is set to 0 first).
TEST(RatiosTest, RatioOfTheDiurnalConstituents) {
    // With O1 0.3 and K1 0.2 the quotient 1.5 is stored first and then replaced by 1 / 1.5 =
    // 0.667. Equal amplitudes give 1, which is not above 1 and is not inverted. A K1 of 0 or below
    // skips the division, so nothing is reported. When the quotient overflows, the 0 set
    // beforehand stays and the inversion is not reached.
    const struct {
        std::string name;
        double amplitudeO1;
        double amplitudeK1;
        double expected;
        double precision;
        std::vector<ErrorNumber> errors;
    } cases[] = {
        {"O1 0.3, K1 0.2: reciprocal of 1.5", 0.3, 0.2, 0.667, 0.0005, {}},
        {"O1 0.2, K1 0.3", 0.2, 0.3, 0.667, 0.0005, {}},
        {"equal amplitudes give exactly 1", 0.4, 0.4, 1.0, 0.0, {}},
        {"no K1 gives 0 without a report", 0.5, 0.0, 0.0, 0.0, {}},
        {"negative K1 gives 0", 0.5, -0.1, 0.0, 0.0, {}},
        {"no O1 gives 0, no division", 0.0, 0.5, 0.0, 0.0, {}},
        {"O1 / K1 overflows: reported, 0 stays", 1e300, 1e-300, 0.0, 0.0, {ErrorNumber::overflow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        // M2 of 1 keeps the five divisions by H(M2) from failing, so the list holds errors of the
        // O1/K1 step alone.
        setConstituent(constants, Constituent::M2, 1.0, 0.0);
        setConstituent(constants, Constituent::O1, c.amplitudeO1, 0.0);
        setConstituent(constants, Constituent::K1, c.amplitudeK1, 0.0);
        ReductionResults results;
        results.ratioO1K1 = 0.9;  // from an earlier station
        RecordingErrorTrap trap;
        computeRatios(constants, results, trap);
        EXPECT_EQ(trap.errors, c.errors);
        EXPECT_NEAR(results.ratioO1K1, c.expected, c.precision);
    }
}

// The test for a positive K1 guards the ratio only; the sum is a step of its own and is still
// stored, here as 0 + 0.5.
TEST(RatiosTest, NoK1LeavesTheSumOfTheDiurnalAmplitudes) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 1.0, 0.0);
    setConstituent(constants, Constituent::O1, 0.5, 0.0);
    ReductionResults results;
    RecordingErrorTrap trap;
    computeRatios(constants, results, trap);
    EXPECT_TRUE(trap.errors.empty());
    EXPECT_EQ(results.ratioO1K1, 0.0);
    EXPECT_EQ(results.sumK1O1, 0.5);
}

// H(M2) = 0: the five divisions by H(M2) fail in step order, 11 for a non-zero
// numerator and 6 for 0 / 0; each keeps the value of the earlier station while the
// steps between them are computed afresh.
TEST(RatiosTest, ZeroM2FailsEachDivisionInStepOrder) {
    // The same results and trap serve two stations in succession, so the values of the first are
    // there to be kept when steps of the second fail.
    ReductionResults results;
    RecordingErrorTrap trap;
    runStages(ordinaryStation(), results, trap, ReductionStage::ages, ReductionStage::ratios);
    // The trap goes on collecting over both stations, so it has to be empty here for the list
    // checked below to belong to the second alone.
    ASSERT_TRUE(trap.errors.empty());
    const ReductionResults earlier = results;

    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 0.0, 30.0);
    setConstituent(constants, Constituent::M4, 0.0, 0.0);  // 0 / 0
    setConstituent(constants, Constituent::M6, 0.1, 0.0);  // 0.1 / 0
    setConstituent(constants, Constituent::S2, 0.2, 90.0);
    setConstituent(constants, Constituent::K1, 0.5, 0.0);
    setConstituent(constants, Constituent::O1, 0.25, 0.0);
    setConstituent(constants, Constituent::N2, 0.0, 0.0);  // 0 / 0
    runStages(constants, results, trap, ReductionStage::ages, ReductionStage::ratios);

    // In step order: M4 0 / 0 gives 6, M6 0.1 / 0 gives 11, S2 0.2 / 0 gives 11, the type ratio
    // 0.75 / 0 gives 11, and N2 0 / 0 gives 6.
    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::divisionByZero,
                                        ErrorNumber::divisionByZero, ErrorNumber::divisionByZero,
                                        ErrorNumber::overflow}));
    EXPECT_EQ(results.ratioM4, earlier.ratioM4);
    EXPECT_EQ(results.ratioM6, earlier.ratioM6);
    EXPECT_EQ(results.ratioS2, earlier.ratioS2);
    EXPECT_EQ(results.typeRatio, earlier.typeRatio);
    EXPECT_EQ(results.ratioN2, earlier.ratioN2);
    // Computed for this station all the same.
    EXPECT_EQ(results.sumK1O1, 0.75);
    // None of these divides by H(M2): O1/K1 is 0.25 / 0.5, and the phases are 2 * 30 - 0 and 3 *
    // 30 - 0.
    EXPECT_EQ(results.ratioO1K1, 0.5);
    EXPECT_EQ(results.phaseM4, 60.0);
    EXPECT_EQ(results.phaseM6, 90.0);
    // S2 leads M2 by 90 - 30 = 60 degrees. The tolerance absorbs the difference between 0.984 and
    // its single-precision value.
    EXPECT_NEAR(results.phaseAge, 0.984 * 60.0, 1e-4);
    EXPECT_TRUE(nonFiniteFields(results).empty());
}

// The first station of a run with H(M2) = 0: the kept typeRatio is the initial 0.
TEST(RatiosTest, ZeroM2OnTheFirstStationIsSemidiurnal) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::K1, 0.5, 0.0);
    ReductionResults results;
    RecordingErrorTrap trap;
    runStages(constants, results, trap, ReductionStage::ages, ReductionStage::ratios);
    // One for each division by H(M2); O1/K1 adds none, since K1 is 0.5.
    EXPECT_EQ(trap.errors.size(), 5u);
    EXPECT_EQ(results.typeRatio, 0.0);
    EXPECT_EQ(tideTypeOf(results.typeRatio), TideType::semidiurnal);
}

// Amplitudes of 1E+300 and more: the overflowing steps fail with 6, typeRatio divides
// the sum as stored (the earlier station's), nothing infinite is kept.
TEST(RatiosTest, HugeAmplitudesFailOnlyTheOverflowingSteps) {
    // With every amplitude at 1E+300 the sum is 2E+300, still finite, and the quotients are near 1
    // or 2, so nothing fails. In the last row only the sum is reported: the type ratio then
    // divides the kept 0.5 by 1.
    const struct {
        std::string name;
        double amplitudeM2;
        double amplitudeM4;
        double amplitudeK1;
        double amplitudeO1;
        std::vector<ErrorNumber> errors;
    } cases[] = {
        {"all 1E+300", 1e300, 1e300, 1e300, 1e300, {}},
        {"M4 / M2 overflows", 1e-300, 1e300, 0.0, 0.0, {ErrorNumber::overflow}},
        {"K1 + O1 overflows", 1.0, 0.0, largest, largest, {ErrorNumber::overflow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        setConstituent(constants, Constituent::M2, c.amplitudeM2, 0.0);
        setConstituent(constants, Constituent::M4, c.amplitudeM4, 0.0);
        setConstituent(constants, Constituent::K1, c.amplitudeK1, 0.0);
        setConstituent(constants, Constituent::O1, c.amplitudeO1, 0.0);
        ReductionResults results;
        results.sumK1O1 = 0.5;
        RecordingErrorTrap trap;
        runStages(constants, results, trap, ReductionStage::ages, ReductionStage::ratios);
        EXPECT_EQ(trap.errors, c.errors);
        EXPECT_TRUE(nonFiniteFields(results).empty());
    }
}

// The sum overflows and keeps 0.5, and the type ratio is 0.5 / 2 = 0.25. A single error shows that
// the failure of the sum is not carried into the division; M2 is 2 so that the quotient differs
// from the sum.
TEST(RatiosTest, TypeRatioDividesTheStoredSum) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 2.0, 0.0);
    setConstituent(constants, Constituent::K1, largest, 0.0);
    setConstituent(constants, Constituent::O1, largest, 0.0);
    ReductionResults results;
    results.sumK1O1 = 0.5;
    RecordingErrorTrap trap;
    computeRatios(constants, results, trap);
    EXPECT_EQ(trap.errors, std::vector<ErrorNumber>{ErrorNumber::overflow});
    EXPECT_EQ(results.sumK1O1, 0.5);
    EXPECT_EQ(results.typeRatio, 0.25);
}

TEST(TideTypeTest, BoundsBelongToTheHigherType) {
    // The value just below 2 is the largest double under the bound, so together with 2 itself it
    // pins the comparison as strictly less than. A negative ratio falls below the first bound and
    // counts as semidiurnal.
    const struct {
        double typeRatio;
        TideType type;
        std::string_view text;
    } cases[] = {
        {0.0, TideType::semidiurnal, "TIDES SEMIDIURNAL"},
        {1.999, TideType::semidiurnal, "TIDES SEMIDIURNAL"},
        {std::nextafter(2.0, 0.0), TideType::semidiurnal, "TIDES SEMIDIURNAL"},
        {2.0, TideType::mixed, "TIDES MIXED"},
        {3.999, TideType::mixed, "TIDES MIXED"},
        {4.0, TideType::diurnal, "TIDES DIURNAL - FOLLOWING VALUES QUESTIONABLE"},
        {1e300, TideType::diurnal, "TIDES DIURNAL - FOLLOWING VALUES QUESTIONABLE"},
        {-1.0, TideType::semidiurnal, "TIDES SEMIDIURNAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeRatio);
        EXPECT_EQ(tideTypeOf(c.typeRatio), c.type);
        EXPECT_EQ(tideTypeText(tideTypeOf(c.typeRatio)), c.text);
    }
}

}  // namespace
}  // namespace estuvane
