/*
 * Checks evaluateTideCurve against an independent copy of the sums, against values worked out by
 * hand for M2 alone, and at the edges of its input. The helpers build sets of harmonic constants
 * from zero, and writtenOutCurve gives the expected derivatives for the bit-for-bit comparison.
 * The other tests cover which selector values admit the solar and compound waves, times many
 * periods away, and overflow in the arguments, terms and sums. A change to the order or grouping
 * of the sums has to be made in writtenOutCurve as well.
 */
#include "reduce/tide_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reduce/angles.h"

namespace estuvane {
namespace {

constexpr double m2Speed = 28.9841042;

// Takes the set by value and returns the changed copy, so calls can be nested and the caller's set
// stays as it was. The constituent's enum number is the index into both arrays.
HarmonicConstants withConstituent(HarmonicConstants constants, Constituent constituent,
                                  double amplitude, double epochDegrees) {
    constants.amplitude[static_cast<std::size_t>(constituent)] = amplitude;
    constants.epoch[static_cast<std::size_t>(constituent)] = epochDegrees;
    return constants;
}

// With amplitude 1 and time 0 the argument is just minus the epoch, so the expected derivatives
// follow from the M2 speed alone.
HarmonicConstants m2Alone(double epochDegrees) {
    return withConstituent(HarmonicConstants{}, Constituent::M2, 1.0, epochDegrees);
}

// Every constituent of the curve, each with its own amplitude and epoch, so that a
// wrong speed, multiple, grouping or row shows in the result.
HarmonicConstants allCurveConstituents() {
    HarmonicConstants constants;
    constants = withConstituent(constants, Constituent::M2, 1.25, 101.123456789);
    constants = withConstituent(constants, Constituent::M4, 0.11, 217.987654321);
    constants = withConstituent(constants, Constituent::M6, 0.043, 33.314159265);
    constants = withConstituent(constants, Constituent::M8, 0.017, 299.271828183);
    constants = withConstituent(constants, Constituent::S2, 0.31, 130.161803399);
    constants = withConstituent(constants, Constituent::S4, 0.029, 12.541421356);
    constants = withConstituent(constants, Constituent::S6, 0.007, 340.173205081);
    constants = withConstituent(constants, Constituent::MU2, 0.052, 77.123456789);
    constants = withConstituent(constants, Constituent::S2SM2, 0.013, 250.577215665);
    constants = withConstituent(constants, Constituent::MS4, 0.061, 311.987654321);
    // Constituents outside the curve must not count.
    constants = withConstituent(constants, Constituent::K1, 0.9, 45.0);
    constants = withConstituent(constants, Constituent::N2, 0.3, 80.0);
    return constants;
}

// The curve written out term by term, each argument exactly as the tables of tide
// curves group it, summed in their order, pi/180 applied once after each sum.
TideCurveDerivatives writtenOutCurve(const HarmonicConstants& c, double t, bool solar) {
    const double a = t * 14.4920521;
    const double b = t * 15.0;
    // pi/180 as a literal instead of radiansPerDegree, so the comparison checks that constant too.
    const double r = 0.017453292519943295;
    using enum Constituent;
    // The minus sign stands on the amplitude here and on the finished term in evaluateTideCurve;
    // negation does not round, so the bits agree.
    double sum1 = -c.H(M2) * m2Speed * sinDeg(2.0 * a - c.k(M2));
    sum1 = sum1 - c.H(M4) * 57.9682084 * sinDeg(4.0 * a - c.k(M4));
    sum1 = sum1 - c.H(M6) * 86.9523126 * sinDeg(6.0 * a - c.k(M6));
    sum1 = sum1 - c.H(M8) * 115.9364168 * sinDeg(8.0 * a - c.k(M8));
    // The speed is squared first, in parentheses, because multiplying the amplitude by the speed
    // twice can round differently.
    double sum2 = -c.H(M2) * (m2Speed * m2Speed) * cosDeg(2.0 * a - c.k(M2));
    sum2 = sum2 - c.H(M4) * (57.9682084 * 57.9682084) * cosDeg(4.0 * a - c.k(M4));
    sum2 = sum2 - c.H(M6) * (86.9523126 * 86.9523126) * cosDeg(6.0 * a - c.k(M6));
    sum2 = sum2 - c.H(M8) * (115.9364168 * 115.9364168) * cosDeg(8.0 * a - c.k(M8));
    if (solar) {
        const double ms4Speed = m2Speed + 30.0;
        sum1 = sum1 - c.H(S2) * 30.0 * sinDeg(2.0 * b - c.k(S2));
        sum1 = sum1 - c.H(S4) * 60.0 * sinDeg(4.0 * b - c.k(S4));
        sum1 = sum1 - c.H(S6) * 90.0 * sinDeg(6.0 * b - c.k(S6));
        // The speed follows from the argument: 4a - 2b advances by 57.9682084 - 30 = 27.9682084
        // degrees per hour.
        sum1 = sum1 - c.H(MU2) * 27.9682084 * sinDeg((4.0 * a - 2.0 * b) - c.k(MU2));
        // Here -2a + 4b advances by 60 - 28.9841042 = 31.0158958 degrees per hour. The epoch is
        // taken from 4b before 2a comes in, and moving it can change the last bits.
        sum1 = sum1 - c.H(S2SM2) * 31.0158958 * sinDeg(-(2.0 * a) + (4.0 * b - c.k(S2SM2)));
        sum1 = sum1 - c.H(MS4) * ms4Speed * sinDeg(2.0 * a + (2.0 * b - c.k(MS4)));
        sum2 = sum2 - c.H(S2) * (30.0 * 30.0) * cosDeg(2.0 * b - c.k(S2));
        sum2 = sum2 - c.H(S4) * (60.0 * 60.0) * cosDeg(4.0 * b - c.k(S4));
        sum2 = sum2 - c.H(S6) * (90.0 * 90.0) * cosDeg(6.0 * b - c.k(S6));
        sum2 = sum2 - c.H(MU2) * (27.9682084 * 27.9682084) * cosDeg((4.0 * a - 2.0 * b) - c.k(MU2));
        sum2 = sum2 -
               c.H(S2SM2) * (31.0158958 * 31.0158958) * cosDeg(-(2.0 * a) + (4.0 * b - c.k(S2SM2)));
        sum2 = sum2 - c.H(MS4) * (ms4Speed * ms4Speed) * cosDeg(2.0 * a + (2.0 * b - c.k(MS4)));
    }
    return {sum1 * r, sum2 * (r * r)};
}

TEST(EvaluateTideCurve, MatchesTheCurveWrittenOutTermByTermToTheLastBit) {
    const HarmonicConstants constants = allCurveConstituents();
    for (int selector : {0, 1}) {
        for (double t :
             {0.0, 3.4501670, 3.6619397, 7.77, 12.3456789, -7.25, -123.456, 29.5, 1000.125}) {
            SCOPED_TRACE("selector " + std::to_string(selector) + ", t " + std::to_string(t));
            const auto curve = evaluateTideCurve(constants, t, selector);
            // Stops the test on a failure, since reading the value of an expected that holds an
            // error is undefined.
            ASSERT_TRUE(curve.has_value());
            const TideCurveDerivatives expected = writtenOutCurve(constants, t, selector == 1);
            // EXPECT_EQ and not EXPECT_NEAR: a reordered or regrouped sum that is equal on paper
            // can still fail here.
            EXPECT_EQ(curve->firstDerivative, expected.firstDerivative);
            EXPECT_EQ(curve->secondDerivative, expected.secondDerivative);
        }
    }
}

TEST(EvaluateTideCurve, M2AloneAtHighWaterAndAtMidFlood) {
    struct Case {
        const char* name;
        double epochDegrees;
        double firstDerivative;
        double secondDerivative;
        double tolerance;
    };
    // For the epoch of 90 the argument is -90 degrees and its sine -1, so the slope is +28.9841042
    // x pi/180 = 0.5058680. The tolerance of 5e-8 is half a unit in the seventh decimal, the last
    // one written.
    const std::vector<Case> cases = {
        // At high water the slope is 0 and the curvature -(28.9841042 x pi/180)^2.
        {"high water", 0.0, 0.0, -0.2559025, 5e-8},
        // A quarter period before high water the curve rises fastest.
        {"rising", 90.0, 0.5058680, 0.0, 5e-8},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto curve = evaluateTideCurve(m2Alone(row.epochDegrees), 0.0, 0);
        ASSERT_TRUE(curve.has_value());
        EXPECT_NEAR(curve->firstDerivative, row.firstDerivative, row.tolerance);
        EXPECT_NEAR(curve->secondDerivative, row.secondDerivative, row.tolerance);
    }
    const auto rising = evaluateTideCurve(m2Alone(90.0), 0.0, 0);
    ASSERT_TRUE(rising.has_value());
    // Much tighter than the table's tolerance, yet not zero: the cosine of pi/2 in doubles is
    // about 6.1e-17, which times 0.2559 leaves some 1.6e-17.
    EXPECT_NEAR(rising->secondDerivative, 0.0, 1e-16);
    // pi/180 squared as the square of the 64-bit constant, after the sum.
    const auto highWater = evaluateTideCurve(m2Alone(0.0), 0.0, 0);
    ASSERT_TRUE(highWater.has_value());
    EXPECT_EQ(highWater->secondDerivative,
              -(m2Speed * m2Speed) * (0.017453292519943295 * 0.017453292519943295));
}

TEST(EvaluateTideCurve, SolarAndCompoundWavesCountOnlyForSelectorOne) {
    HarmonicConstants lunar;
    lunar = withConstituent(lunar, Constituent::M2, 1.0, 100.0);
    lunar = withConstituent(lunar, Constituent::M4, 0.2, 40.0);
    lunar = withConstituent(lunar, Constituent::M6, 0.05, 10.0);
    lunar = withConstituent(lunar, Constituent::M8, 0.01, 70.0);
    // Amplitudes of 50 beside an M2 of 1 make even one wrongly included wave obvious.
    HarmonicConstants loudSolar = lunar;
    for (Constituent constituent : {Constituent::S2, Constituent::S4, Constituent::S6,
                                    Constituent::MU2, Constituent::S2SM2, Constituent::MS4}) {
        loudSolar = withConstituent(loudSolar, constituent, 50.0, 33.0);
    }
    const double t = 3.45;
    const auto lunarOnly = evaluateTideCurve(lunar, t, 0);
    ASSERT_TRUE(lunarOnly.has_value());

    struct Case {
        const char* name;
        // A reference, so the sets must outlive the table; both are locals of this test.
        const HarmonicConstants& constants;
        int selector;
        bool equalsLunarOnly;
    };
    const std::vector<Case> cases = {
        {"selector 0 ignores large solar amplitudes", loudSolar, 0, true},
        {"selector 2 is not 1", loudSolar, 2, true},
        {"selector -1 is not 1", loudSolar, -1, true},
        {"selector 1 with no solar amplitudes", lunar, 1, true},
        {"selector 1 adds the solar waves", loudSolar, 1, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto curve = evaluateTideCurve(row.constants, t, row.selector);
        ASSERT_TRUE(curve.has_value());
        if (row.equalsLunarOnly) {
            // Exact equality also holds for selector 1 with zero amplitudes, because subtracting a
            // zero term leaves a nonzero sum unchanged.
            EXPECT_EQ(curve->firstDerivative, lunarOnly->firstDerivative);
            EXPECT_EQ(curve->secondDerivative, lunarOnly->secondDerivative);
        } else {
            EXPECT_NE(curve->firstDerivative, lunarOnly->firstDerivative);
            EXPECT_NE(curve->secondDerivative, lunarOnly->secondDerivative);
        }
    }
}

TEST(EvaluateTideCurve, ArgumentsAreNotReducedForAnyTime) {
    // One M2 period later, the same point of the curve up to rounding of the arguments.
    const double m2PeriodHours = 360.0 / m2Speed;
    const HarmonicConstants constants = allCurveConstituents();
    const auto now = evaluateTideCurve(constants, 2.0, 0);
    ASSERT_TRUE(now.has_value());
    for (double periods : {-3.0, 2.0, 40.0}) {
        SCOPED_TRACE("periods " + std::to_string(periods));
        const auto later = evaluateTideCurve(constants, 2.0 + periods * m2PeriodHours, 0);
        ASSERT_TRUE(later.has_value());
        // After 40 periods the time is near 499 hours and 8a near 57,800 degrees, where doubles
        // are spaced more widely than at 2 hours; the tolerance allows for that.
        EXPECT_NEAR(later->firstDerivative, now->firstDerivative, 1e-9);
        EXPECT_NEAR(later->secondDerivative, now->secondDerivative, 1e-9);
    }
}

TEST(EvaluateTideCurve, OverflowFailsWithSix) {
    struct Case {
        const char* name;
        HarmonicConstants constants;
        double timeHours;
        int selector;
    };
    // The limit is about 1.798e308. At 1e307 hours a is 1.449e308 and still finite, but 2a is not,
    // so the M2 row already fails; at 1.5e307 a itself overflows. An M2 amplitude of 1e306 gives
    // 1e306 x 840 = 8.4e308 in the curvature. In the last case the terms, 1.26e308 and 1.01e308,
    // are finite and only their sum overflows.
    const std::vector<Case> cases = {
        {"time so large that 8a overflows", m2Alone(0.0), 1e307, 0},
        {"time whose half-products overflow", m2Alone(0.0), 1.5e307, 1},
        {"amplitude times the squared speed",
         withConstituent(HarmonicConstants{}, Constituent::M2, 1e306, 0.0), 0.0, 0},
        {"a solar amplitude overflows only when included",
         withConstituent(m2Alone(0.0), Constituent::S6, 1e305, 0.0), 0.0, 1},
        {"the sum of two large terms",
         withConstituent(withConstituent(HarmonicConstants{}, Constituent::M2, 1.5e305, 0.0),
                         Constituent::M4, 3e304, 0.0),
         0.0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto curve = evaluateTideCurve(row.constants, row.timeHours, row.selector);
        ASSERT_FALSE(curve.has_value());
        EXPECT_EQ(curve.error(), ErrorNumber::overflow);
    }
    // The same solar amplitude is harmless while the solar waves are left out.
    EXPECT_TRUE(
        evaluateTideCurve(withConstituent(m2Alone(0.0), Constituent::S6, 1e305, 0.0), 0.0, 0)
            .has_value());
}

}  // namespace
}  // namespace estuvane
