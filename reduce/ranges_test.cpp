/*
 * Checks the range reductions at three levels: single functions fed with hand-set results,
 * reduceTo720 against a plain loop and known remainders, and whole stations run through runStages.
 * The functions under test pass values to each other through ReductionResults: a step that
 * succeeds overwrites its field, a step that fails reports to the trap and leaves the field, and
 * later steps read what is there. A test that starts midway therefore first sets the phases,
 * ratios or heights it needs from earlier stages. Figures worked by hand are compared within a
 * tolerance, while values that pin the arithmetic itself are compared bit for bit.
 */
#include "reduce/ranges.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "reduce/ages.h"
#include "reduce/angles.h"
#include "reduce/overtide_extremum.h"
#include "test_support/harbour_station.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

// Anything that doubles this value or scales it by 1.02 overflows, which the failure tests below
// use to make chosen steps fail.
constexpr double largest = std::numeric_limits<double>::max();
// The single-precision constants move results in about the eighth digit.
constexpr double singlePrecision = 1e-6;

// One station through every reduction up to and including the mean waters.
void reduceStation(const HarmonicConstants& constants, ReductionResults& results, ErrorTrap& trap) {
    runStages(constants, results, trap, ReductionStage::ages, ReductionStage::meanWaters);
}

// H(M2) = 1, every epoch 0, no overtides and no diurnal tide: high and low water fall
// on M2's own, raised and lowered by the S2 allowance; the S2 amplitude sets the
// spring-neap term.
TEST(RangesTest, M2WithS2) {
    // Row 0.5 worked through: S2/M2 is 0.5, so high water is 1 + 0.25 * 0.2885 + 0.01 = 1.082125
    // and the mean range 2 * 1.082125 * 1.02 = 2.207535. The spring-neap term is 0.5 * 1.96 =
    // 0.98. Springs are 2.207535 - 0.536 * 0.5 * 0.5 + 0.98 = 3.053535, and neaps subtract the
    // 0.98 instead.
    const struct {
        double amplitudeS2;
        double highWaterHeight;
        double meanRange;
        double springNeapTerm;
        double springRange;
        // The neap range is not clamped at 0. With S2 at 1.5 it is 3.384615 - 0.536 * 1.5 * 1.5 -
        // 2.94 = -0.761385, and a caller has to expect such a value.
        double neapRange;
        double meanHighWater;
    } cases[] = {
        {0.0, 1.01, 2.0604, 0.0, 2.0604, 2.0604, 1.0302},
        {0.5, 1.082125, 2.207535, 0.98, 3.053535, 1.093535, 1.1037675},
        {1.5, 1.659125, 3.384615, 2.94, 5.118615, -0.761385, 1.6923075},  // neap below 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitudeS2);
        HarmonicConstants constants;
        setConstituent(constants, Constituent::M2, 1.0, 0.0);
        setConstituent(constants, Constituent::S2, c.amplitudeS2, 0.0);
        ReductionResults results;
        RecordingErrorTrap trap;
        reduceStation(constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_EQ(results.highWaterPhase, 0.0);
        EXPECT_EQ(results.lowWaterPhase, 0.0);
        EXPECT_NEAR(results.highWaterHeight, c.highWaterHeight, singlePrecision);
        EXPECT_NEAR(results.lowWaterHeight, -c.highWaterHeight, singlePrecision);
        EXPECT_NEAR(results.meanRange, c.meanRange, singlePrecision);
        EXPECT_NEAR(results.springNeapTerm, c.springNeapTerm, singlePrecision);
        EXPECT_NEAR(results.springRange, c.springRange, singlePrecision);
        EXPECT_NEAR(results.neapRange, c.neapRange, singlePrecision);
        // Exact equality holds because N2 is 0: both factors, 1 + r and 1 - 0.75 r, are then
        // exactly 1.
        EXPECT_EQ(results.perigeeRange, results.meanRange);
        EXPECT_EQ(results.apogeeRange, results.meanRange);
        EXPECT_EQ(results.diurnalCorrection, 0.0);
        EXPECT_NEAR(results.meanHighWater, c.meanHighWater, singlePrecision);
        EXPECT_NEAR(results.meanLowWater, -c.meanHighWater, singlePrecision);
        // Without an M4 term low water is the exact mirror of high water, so their half sum
        // cancels to 0, and the diurnal allowance added to it is 0 as well.
        EXPECT_EQ(results.mtlMinusMwl, 0.0);
    }
}

// The heights are the plain sums of their terms; the M4 term keeps its sign at low
// water, the M2 and M6 terms change it.
TEST(RangesTest, OvertideTermsOfHighAndLowWater) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 1.0, 0.0);
    setConstituent(constants, Constituent::M4, 0.2, 0.0);
    setConstituent(constants, Constituent::M6, 0.1, 0.0);
    ReductionResults results;
    // computeMeanRange runs alone here, so the phases that the overtide steps would store are set
    // by hand. With all of them 0 each cosine is 1 and the terms are the bare amplitudes.
    results.highWaterPhase = 0.0;
    results.lowWaterPhase = 0.0;
    results.phaseM4 = 0.0;
    results.phaseM6 = 0.0;
    RecordingErrorTrap trap;
    computeMeanRange(constants, results, trap);
    EXPECT_TRUE(trap.errors.empty());
    EXPECT_NEAR(results.highWaterHeight, 1.0 + 0.01 + 0.2 + 0.1, singlePrecision);
    EXPECT_NEAR(results.lowWaterHeight, -1.0 - 0.01 + 0.2 - 0.1, singlePrecision);
    // M4 raises high and low water by the same 0.2 and so drops out of the range: 1.31 - (-0.91) =
    // 2.22 is twice the sum 1 + 0.01 + 0.1, before the 1.02 scale.
    EXPECT_NEAR(results.meanRange, (1.31 + 0.91) * 1.02, singlePrecision);
}

TEST(RangesTest, PerigeanAndApogeanRangesFollowN2) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 1.0, 0.0);
    setConstituent(constants, Constituent::N2, 0.2, 0.0);
    ReductionResults results;
    RecordingErrorTrap trap;
    reduceStation(constants, results, trap);
    EXPECT_TRUE(trap.errors.empty());
    EXPECT_NEAR(results.perigeeRange, 1.2 * results.meanRange, 1e-12);
    // 0.85 is 1 - 0.75 * 0.2. The tolerance can be far tighter than singlePrecision because 0.75
    // is exact in binary and the mean range on both sides is the computed one.
    EXPECT_NEAR(results.apogeeRange, 0.85 * results.meanRange, 1e-12);
}

// The diurnal phase angle k(M2) - k(K1) - k(O1) counts modulo 720: half of it is the
// angle of the diurnal inequalities. Exact values: every step here is exact.
TEST(RangesTest, DiurnalPhaseAngleModulo720) {
    // 100 and 460 have the same cosine but half angles of 50 and 230, half a turn apart, so a
    // reduction modulo 360 would read the inequalities at the wrong angle. A negative difference
    // is turned positive through its half: -1000 goes to -280, its half -140 to 220, and the phase
    // angle to 440. A difference of 720 survives the first reduction, but its half of 360
    // normalizes to 0.
    const struct {
        double difference;
        double halfAngle;
        double phaseAngle;
    } cases[] = {
        {100.0, 50.0, 100.0},    {460.0, 230.0, 460.0}, {1000.0, 140.0, 280.0},
        {-1000.0, 220.0, 440.0}, {720.0, 0.0, 0.0},     {-720.0, 0.0, 0.0},
        {-400.0, 160.0, 320.0},  {1440.0, 0.0, 0.0},    {0.0, 0.0, 0.0},
        {1e300, 0.0, 0.0},  // a multiple of 720
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difference);
        HarmonicConstants constants;
        // The K1 and O1 epochs stay 0, so the M2 epoch alone is the difference under test.
        setConstituent(constants, Constituent::M2, 1.0, c.difference);
        ReductionResults results;
        RecordingErrorTrap trap;
        computeMeanWaters(constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_EQ(results.diurnalHalfAngle, c.halfAngle);
        EXPECT_EQ(results.diurnalPhaseAngle, c.phaseAngle);
    }
}

// With equal K1 and O1 the ratio is 1 and the factor 1 - exp(-1/0.24) is 0.9845; with
// no O1 the allowance vanishes whatever the type ratio. The mean tide level takes the
// allowance but not the 1.02 scale of the mean waters.
TEST(RangesTest, DiurnalAllowanceAndMeanWaters) {
    // The second and third rows differ only in the type ratio, and the factor 4 between them shows
    // that it enters squared. In the first row 1 - exp(0) is exactly 0, so the allowance is 0
    // although the type ratio is 3.
    const struct {
        std::string name;
        double ratioO1K1;
        double typeRatio;
        double diurnalCorrection;
    } cases[] = {
        {"no O1", 0.0, 3.0, 0.0},
        {"O1 equals K1, type ratio 1", 1.0, 1.0, 0.9845 * -0.031},
        {"O1 equals K1, type ratio 2", 1.0, 2.0, 4 * 0.9845 * -0.031},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        setConstituent(constants, Constituent::M2, 1.0, 0.0);
        ReductionResults results;
        results.ratioO1K1 = c.ratioO1K1;
        results.typeRatio = c.typeRatio;
        results.highWaterHeight = 1.5;
        results.lowWaterHeight = -0.5;
        RecordingErrorTrap trap;
        computeMeanWaters(constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        // The tolerance is the rounding of 0.9845 to four decimals, at most 0.00005, carried
        // through the factor 0.031 and the largest squared type ratio, 4.
        EXPECT_NEAR(results.diurnalCorrection, c.diurnalCorrection, 0.00005 * 0.031 * 4);
        EXPECT_NEAR(results.meanHighWater, 1.53 + results.diurnalCorrection, singlePrecision);
        EXPECT_NEAR(results.meanLowWater, -0.51 + results.diurnalCorrection, singlePrecision);
        // Exact, because (1.5 - 0.5) / 2 has no rounding and the code then makes this same single
        // addition. A stray 1.02 scale would give 0.51.
        EXPECT_EQ(results.mtlMinusMwl, 0.5 + results.diurnalCorrection);
    }
}

// What the loop of the diurnal phase angle does, written out: subtract 720 towards 0
// while the magnitude is above 720. Only for angles small enough to loop over.
double reduceTo720ByLoop(double angleDegrees) {
    // The comparison is strict, so 720 itself stays: 1440 ends on 720 and not on 0. reduceTo720
    // needs its separate case for a zero remainder to match this.
    while (std::fabs(angleDegrees) > 720.0) {
        angleDegrees = angleDegrees - (angleDegrees > 0.0 ? 1.0 : -1.0) * 720.0;
    }
    return angleDegrees;
}

TEST(ReduceTo720Test, SameAsTheLoop) {
    // The edges sit on both sides of the two places where the result jumps. The double just above
    // 720 leaves a remainder of one ulp, 2^-43, while 720 itself is returned whole. The products
    // with 13888 are multiples of 720 near the largest angle that is still quick to loop over.
    const double edges[] = {
        0.0,
        720.0,
        -720.0,
        std::nextafter(720.0, 1000.0),
        std::nextafter(-720.0, -1000.0),
        std::nextafter(720.0, 0.0),
        1440.0,
        -1440.0,
        std::nextafter(1440.0, 2000.0),
        1000.0,
        -1000.0,
        2160.5,
        720.0 * 13888.0,
        -720.0 * 13888.0,
        9999999.123,
        -9999999.999999998,
        1e-300,
        -1e-300,
    };
    for (double angle : edges) {
        // Hexadecimal output keeps neighbouring doubles apart in a failure message, where the
        // default decimals would print both as 720.
        SCOPED_TRACE(testing::Message() << std::hexfloat << angle);
        EXPECT_EQ(reduceTo720(angle), reduceTo720ByLoop(angle));
    }
    // A sweep over both signs with irregular spacing, so that every phase of the
    // remainder is met. 2000 angles, each at most 14000 passes of the loop.
    for (int i = -1000; i < 1000; ++i) {
        // 10007 shares no factor with 720, so its multiples run through all whole remainders, and
        // the second term adds fractions. The largest magnitude is about 10007000, or some 13900
        // passes.
        const double angle = i * 10007.0 + i * 0.123456789;
        SCOPED_TRACE(testing::Message() << std::hexfloat << angle);
        EXPECT_EQ(reduceTo720(angle), reduceTo720ByLoop(angle));
    }
    // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs its own check. The early return
    // hands -0.0 back untouched.
    EXPECT_TRUE(std::signbit(reduceTo720(-0.0)));
}

// Where the loop would round or never end, the exact remainder, with a multiple of 720
// giving 720 of the angle's sign.
TEST(ReduceTo720Test, HugeAnglesGiveTheExactRemainder) {
    // The remainders can be checked by hand: 2^63 is 16 * 2^59, and 2^59 leaves 23 modulo 45,
    // which gives 16 * 23 = 368. At 2^57 the ulp becomes 32, so 2^57 + 32 is the next double after
    // it. In the last row the loop would still be exact, but it would need over 10^12 passes.
    const struct {
        double angleDegrees;
        double expected;
    } cases[] = {
        {1e300, 720.0},
        {-1e300, -720.0},
        {largest, 128.0},
        {-largest, -128.0},
        {9223372036854775808.0, 368.0},          // 2^63
        {-9223372036854769664.0, -704.0},        // -(2^63 - 3 * 2048)
        {720.0 * 1152921504606846976.0, 720.0},  // 720 * 2^60
        {144115188075855904.0, 544.0},           // 2^57 + 32
        {1000000000000000.5, 640.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angleDegrees);
        EXPECT_EQ(reduceTo720(c.angleDegrees), c.expected);
    }
}

// Each constituent that the range steps read is nonzero here, so no term drops out unnoticed. The
// type ratio is (0.3 + 0.2) / 2 = 0.25, and the diurnal difference 10 - 120 - 100 = -210 becomes a
// half angle of 255.
HarmonicConstants ordinaryStation() {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 2.0, 10.0);
    setConstituent(constants, Constituent::S2, 0.5, 40.0);
    setConstituent(constants, Constituent::N2, 0.4, 350.0);
    setConstituent(constants, Constituent::K1, 0.3, 120.0);
    setConstituent(constants, Constituent::O1, 0.2, 100.0);
    setConstituent(constants, Constituent::M4, 0.1, 200.0);
    setConstituent(constants, Constituent::M6, 0.05, 300.0);
    setConstituent(constants, Constituent::MU2, 0.05, 30.0);
    return constants;
}

struct ConstituentValues {
    Constituent constituent;
    double amplitude;
    double epochDegrees;
};

// Constituents missing from the list keep the defaults of a fresh HarmonicConstants.
HarmonicConstants stationOf(std::initializer_list<ConstituentValues> values) {
    HarmonicConstants constants;
    for (const ConstituentValues& value : values) {
        setConstituent(constants, value.constituent, value.amplitude, value.epochDegrees);
    }
    return constants;
}

// Whole stations, each value as an independent 64-bit computation of the same steps
// gives it: this pins the single-precision constants and the order of every product
// and sum to the last bit.
TEST(RangesTest, StationsToTheLastBit) {
    using R = ReductionResults;
    // Pointers to members let one loop compare all the fields and name the one that differs. The
    // expected arrays are matched by position alone, so a field added or moved here must be added
    // or moved in each of them.
    constexpr std::array<std::pair<const char*, double R::*>, 16> fields = {{
        {"highWaterPhase", &R::highWaterPhase},
        {"lowWaterPhase", &R::lowWaterPhase},
        {"highWaterHeight", &R::highWaterHeight},
        {"lowWaterHeight", &R::lowWaterHeight},
        {"meanRange", &R::meanRange},
        {"springNeapTerm", &R::springNeapTerm},
        {"springRange", &R::springRange},
        {"neapRange", &R::neapRange},
        {"perigeeRange", &R::perigeeRange},
        {"apogeeRange", &R::apogeeRange},
        {"diurnalPhaseAngle", &R::diurnalPhaseAngle},
        {"diurnalHalfAngle", &R::diurnalHalfAngle},
        {"diurnalCorrection", &R::diurnalCorrection},
        {"meanHighWater", &R::meanHighWater},
        {"meanLowWater", &R::meanLowWater},
        {"mtlMinusMwl", &R::mtlMinusMwl},
    }};
    // In the last station O1 is eight times K1, yet its diurnal correction of -0.0029066
    // corresponds to ratioO1K1 = 0.05 / 0.4 = 0.125, where the factor 1 - exp(-0.125 / 0.24) is
    // 0.406. With a ratio of 8 the factor would be almost 1.
    const struct {
        std::string name;
        HarmonicConstants constants;
        std::array<double, 16> expected;  // in the order of `fields`
    } cases[] = {
        {"semidiurnal",
         ordinaryStation(),
         {4.197566645965655, 4.1975666459656535, 1.9671701453664276, -2.1650270929060933,
          4.214841104222565, 1.0403325092058369, 5.1881736117594714, 3.1075085933477977,
          5.057809325067077, 3.5826149385891797, 510.0, 255.0, 0.0031471934100610727,
          2.0096607041630246, -2.2051804000595396, -0.09578128035977175}},
        {"mixed, epochs beyond one turn",
         stationOf({{Constituent::M2, 1.3, -725.5},
                    {Constituent::S2, 0.35, 1234.25},
                    {Constituent::N2, 0.27, 3.5},
                    {Constituent::K1, 1.1, -1000.0},
                    {Constituent::O1, 0.9, 41.0},
                    {Constituent::M4, 0.21, 77.0},
                    {Constituent::M6, 0.08, -300.0},
                    {Constituent::MU2, 0.04, 190.0}}),
         {340.872102259552, 5.563145233545162, 1.590471828490549, -1.4736891002339554,
          3.125444088854763, 0.6903106108339052, 3.765247006122859, 2.384625784455049,
          3.7745747842322905, 2.6385960673216173, 233.5, 116.75, 0.05486058028075207,
          1.6771418150052693, -1.4483022738494935, 0.1132519444090489}},
        {"large overtides, O1 above K1",
         stationOf({{Constituent::M2, 0.62, 300.0},
                    {Constituent::S2, 0.2, 10.0},
                    {Constituent::N2, 0.13, 270.0},
                    {Constituent::K1, 0.05, 15.0},
                    {Constituent::O1, 0.4, 330.0},
                    {Constituent::M4, 0.3, 45.0},
                    {Constituent::M6, 0.2, 190.0},
                    {Constituent::MU2, 0.02, 80.0}}),
         {254.5902933151155, 358.7877464418644, 0.19910470268251507, -1.1414337467629636,
          1.3673491928656465, 0.3503530398005019, 1.6831215866434748, 0.9824155070424709,
          1.654051442982637, 1.1523225052779038, 675.0, 337.5, -0.0029065579213766847,
          0.20018023501716786, -1.1671689578484787, -0.47407107996160097}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReductionResults results;
        RecordingErrorTrap trap;
        reduceStation(c.constants, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i].first);
            // EXPECT_EQ on doubles asks for the same value to the last bit. Regrouping a product
            // or replacing a single-precision constant by its double counterpart can fail here
            // while the tolerance tests still pass.
            EXPECT_EQ(results.*(fields[i].second), c.expected[i]);
        }
    }
}

// Epochs of 1E+300: every angle is reduced before it reaches a cosine or a table, and
// nothing fails.
TEST(RangesTest, HugeEpochsReduceWithoutFailure) {
    HarmonicConstants constants = ordinaryStation();
    const Constituent constituents[] = {Constituent::M2, Constituent::S2, Constituent::N2,
                                        Constituent::K1, Constituent::O1, Constituent::M4,
                                        Constituent::M6, Constituent::MU2};
    // Alternating signs keep the combined angles huge instead of letting them cancel: 2 k(M2) -
    // k(S2) - k(MU2) adds up to about 4E+300, still well inside the range of a double.
    double sign = 1.0;
    for (Constituent constituent : constituents) {
        constants.epoch[static_cast<std::size_t>(constituent)] = sign * 1e300;
        sign = -sign;
    }
    ReductionResults results;
    RecordingErrorTrap trap;
    reduceStation(constants, results, trap);
    EXPECT_TRUE(trap.errors.empty());
    EXPECT_TRUE(nonFiniteFields(results).empty());
    EXPECT_GE(results.diurnalHalfAngle, 0.0);
    EXPECT_LE(results.diurnalHalfAngle, 360.0);
    EXPECT_GT(results.meanRange, 0.0);
}

// Overflowing steps fail with 6 one by one, keep their targets, and the steps after
// them go on with what is stored.
TEST(RangesTest, OverflowFailsOnlyItsStep) {
    // In the row for the largest M2, the M2 term itself fits, but adding the S2 allowance
    // overflows, so each height stays at plus or minus the largest double. Their difference then
    // overflows in the mean range, and the 1.02 scale overflows in both mean waters. The half sum
    // cancels to 0 and does not fail, which leaves five errors.
    const struct {
        std::string name;
        double amplitudeM2;
        double ratioS2;
        double typeRatio;
        double epochM2;
        double epochK1;
        std::vector<ErrorNumber> errors;
    } cases[] = {
        {"M2 of 1E+300 fits", 1e300, 0.5, 1.0, 0.0, 0.0, {}},
        {"S2 ratio of 1E+300: its square in the S2 allowance of high and of low water",
         1.0,
         1e300,
         0.0,
         0.0,
         0.0,
         {ErrorNumber::overflow, ErrorNumber::overflow}},
        {"type ratio of 1E+300: its square in high and low water, the spring-neap term and "
         "the diurnal allowance",
         1.0,
         0.0,
         1e300,
         0.0,
         0.0,
         {ErrorNumber::overflow, ErrorNumber::overflow, ErrorNumber::overflow,
          ErrorNumber::overflow}},
        {"largest M2: high and low water, the mean range, mean high and mean low water",
         largest,
         0.0,
         0.0,
         0.0,
         0.0,
         {ErrorNumber::overflow, ErrorNumber::overflow, ErrorNumber::overflow,
          ErrorNumber::overflow, ErrorNumber::overflow}},
        {"epochs overflowing 2 k(M2) and k(M2) - k(K1): the spring-neap term and the "
         "diurnal phase angle",
         1.0,
         0.0,
         0.0,
         largest,
         -largest,
         {ErrorNumber::overflow, ErrorNumber::overflow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicConstants constants;
        setConstituent(constants, Constituent::M2, c.amplitudeM2, c.epochM2);
        setConstituent(constants, Constituent::K1, 0.0, c.epochK1);
        ReductionResults results;
        // The run below starts at the mean range, so the ratios are taken as set here and no
        // earlier stage recomputes them from the amplitudes.
        results.ratioS2 = c.ratioS2;
        results.typeRatio = c.typeRatio;
        results.ratioO1K1 = 0.5;
        results.springNeapTerm = 0.25;
        results.diurnalPhaseAngle = 100.0;
        RecordingErrorTrap trap;
        runStages(constants, results, trap, ReductionStage::meanRange, ReductionStage::meanWaters);
        // All the listed errors are of the same kind, so this pins how many steps fail but not
        // which ones. The case names say where they are expected.
        EXPECT_EQ(trap.errors, c.errors);
        EXPECT_TRUE(nonFiniteFields(results).empty());
    }
}

TEST(RangesTest, FailedDiurnalPhaseAngleKeepsItsValue) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, 1.0, largest);
    setConstituent(constants, Constituent::K1, 0.0, -largest);
    ReductionResults results;
    // These two values are arbitrary finite marks: finding them again afterwards shows that the
    // failed steps wrote nothing.
    results.springNeapTerm = 0.25;
    results.diurnalPhaseAngle = 100.0;
    RecordingErrorTrap trap;
    computeSpringNeapRanges(constants, results, trap);
    computeMeanWaters(constants, results, trap);
    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow}));
    EXPECT_EQ(results.springNeapTerm, 0.25);
    EXPECT_EQ(results.diurnalPhaseAngle, 100.0);
    // Only the reduction to 720 fails. The next steps start from the stored 100: its half, 50, is
    // already in range, so the phase angle is written back as 100 and the half angle becomes 50.
    EXPECT_EQ(results.diurnalHalfAngle, 50.0);
}

// A station with H(M2) = 0 after an ordinary one: the ratio steps fail, and the ranges
// run on the ratios the earlier station left, with every M2 term gone.
TEST(RangesTest, ZeroM2RunsOnTheEarlierStationsRatios) {
    // One results object and one trap serve both stations on purpose, since the second run has to
    // find what the first one left. The trap is asserted empty in between so that the five errors
    // counted later belong to the second run.
    ReductionResults results;
    RecordingErrorTrap trap;
    reduceStation(ordinaryStation(), results, trap);
    ASSERT_TRUE(trap.errors.empty());
    const ReductionResults earlier = results;

    HarmonicConstants constants = ordinaryStation();
    constants.amplitude[static_cast<std::size_t>(Constituent::M2)] = 0.0;
    reduceStation(constants, results, trap);
    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::divisionByZero, ErrorNumber::divisionByZero,
                                        ErrorNumber::divisionByZero, ErrorNumber::divisionByZero,
                                        ErrorNumber::divisionByZero}));
    EXPECT_EQ(results.typeRatio, earlier.typeRatio);
    EXPECT_EQ(results.highWaterPhase, earlier.highWaterPhase);
    // The stored type ratio is still 0.25, but the allowance also has H(M2) as a factor, and that
    // is now 0.
    EXPECT_EQ(results.diurnalCorrection, 0.0);
    // Only the overtide terms are left in the heights.
    const double x = results.highWaterPhase;
    // The S2 and diurnal allowances are multiples of H(M2) and vanish with it, which leaves the M4
    // and M6 amplitudes of ordinaryStation, 0.1 and 0.05, read at the kept high water phase.
    EXPECT_NEAR(results.highWaterHeight,
                0.1 * cosDeg(results.phaseM4 - 2 * x) + 0.05 * cosDeg(results.phaseM6 - 3 * x),
                1e-15);
    EXPECT_TRUE(nonFiniteFields(results).empty());
}

}  // namespace
}  // namespace estuvane
