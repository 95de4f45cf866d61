/*
 * Checks the page-two reduction steps with small made-up stations whose expected numbers can be
 * worked out by hand. The steps run in a fixed order (modification, demodified intervals, mean
 * local interval, high water full and change), and each reads what earlier ones left in one shared
 * ReductionResults. highWaterTime is written twice, first from the lunar curve and then with the
 * solar terms, so a test that needs the first value must take it before the last step. Further
 * tests drive the header longitude, the choice of turn at the date line and the Newton iteration
 * on their own. A recording trap collects the errors, which shows that a failed step keeps its old
 * value and the later steps still run.
 */
#include "reduce/local_intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "reduce/angles.h"
#include "reduce/tide_curve.h"
#include "station/station_longitude.h"
#include "test_support/harbour_station.h"
#include "test_support/recording_trap.h"
#include "test_support/results.h"

namespace estuvane {
namespace {

// A first header line whose characters 52 onwards are `longitudeField` (degrees in
// 52-54, minutes in 56-59, hemisphere in 61).
std::string headerLineWithLongitude(const std::string& longitudeField) {
    // The name has 28 characters, so 23 blanks fill the line to 51 and the field starts at
    // character 52. A different name needs a different count, or the degrees, minutes and
    // hemisphere shift out of their columns.
    return std::string("THE BATTERY, NEW YORK HARBOR").append(51 - 28, ' ') + longitudeField;
}

// A value shown with `decimals` decimals equals `shown` to within half its last digit.
void expectShown(double value, double shown, int decimals) {
    // With 7 decimals the allowed difference is 0.00000005.
    EXPECT_NEAR(value, shown, 0.5 * std::pow(10.0, -decimals));
}

// The Greenwich intervals of a station without M4 and M6 and with k(M2) = 100, made
// as the interval step makes them: 0.0345 (single precision) hours per degree.
const double hoursPerM2Degree = static_cast<double>(0.0345f);

// H(M2) = 1, k(M2) = 100, H(S2) = 0.3, k(S2) = 130, nothing else; longitude 75 degrees
// 30 minutes west, time zone 5.
struct WorkedExampleStation {
    WorkedExampleStation() {
        setConstituent(constants, Constituent::M2, 1.0, 100.0);
        setConstituent(constants, Constituent::S2, 0.3, 130.0);
        header.headerLine1 = headerLineWithLongitude(" 75 30.0 W");
        header.longitude = longitudeOfHeaderLine(header.headerLine1);
        header.zone = ZoneOffset::fromWestHours(5.0);
        // The page-two steps read these two intervals but do not make them, so they must be set
        // before any step runs. High water is 100 x 0.0345 = 3.45 hours; for low water 100 - 180 =
        // -80 becomes 280 degrees, which gives 9.66 hours. The 0.0 stands where the low-water
        // phase is subtracted, since there are no overtides to move it.
        results.zoneMeridianHighInterval = hoursPerM2Degree * normalizeDegrees(100.0);
        results.zoneMeridianLowInterval = hoursPerM2Degree * normalizeDegrees(100.0 - 0.0 - 180.0);
    }

    void computePageTwo() {
        Station station{header, constants, results};
        // Runs the four steps as stages, the last one included, instead of calling them one by
        // one. The results are then assigned back, because the tests read the fixture's own
        // member.
        runReductionStages(station, trap, ReductionStage::ltiModification,
                           ReductionStage::highWaterFullAndChange);
        results = station.results;
    }

    // The tests unpack these members with a structured binding, which goes by declaration order
    // and not by name. Reordering them, or adding one, means changing each binding too.
    HarmonicConstants constants;
    StationHeader header;
    ReductionResults results;
    RecordingErrorTrap trap;
};

TEST(WorkedExampleStation, EveryPageTwoValueToTheDigitsShown) {
    WorkedExampleStation station;
    auto& [constants, header, results, trap] = station;
    expectShown(results.zoneMeridianHighInterval, 3.4499999, 7);
    expectShown(results.zoneMeridianLowInterval, 9.6599998, 7);

    // 75.5 / 14.4920521 = 5.2097522 hours, less the zone's 5 hours, leaves 0.2097522. The
    // longitude lies 0.5 degrees from the zone's meridian at 75, so no turn is applied.
    computeLtiModification(header, results, trap);
    EXPECT_EQ(results.stationLongitude, 75.5);
    expectShown(results.ltiModification, 0.2097522, 7);

    // Both intervals lose the modification: 3.4499999 - 0.2097522 = 3.2402477 and 9.6599998 -
    // 0.2097522 = 9.4502476.
    computeDemodifiedIntervals(results, trap);
    expectShown(results.demodifiedHighInterval, 3.2402477, 7);
    expectShown(results.demodifiedLowInterval, 9.4502476, 7);

    // With S2 left out the lunar curve is M2 alone, whose crest falls at 100 / 28.9841042 =
    // 3.4501670 hours. Taking off the modification gives 3.2404148.
    computeMeanLocalInterval(constants, results, trap);
    expectShown(results.highWaterTolerance, 0.00042156, 8);
    expectShown(results.highWaterTime, 3.4501670, 7);
    expectShown(results.meanLocalInterval, 3.2404148, 7);

    // The angle is k(S2) - k(M2) = 30 plus 0.5079479 x 3.4501670 = 1.752505. The shift is the
    // arctangent of 0.3 sin(angle) over 1 + 0.3 cos(angle), about 0.15788 / 1.25510, or 7.169
    // degrees. The refined time 3.6619397 less the modification 0.2097522 gives 3.4521875.
    computeHighWaterFullAndChange(constants, results, trap);
    expectShown(results.fullChangeAngle, 31.752505, 6);
    expectShown(results.fullChangeShift, 7.1694201, 7);
    expectShown(results.highWaterTime, 3.6619397, 7);
    expectShown(results.highWaterFullAndChange, 3.4521875, 7);

    EXPECT_TRUE(trap.errors.empty());
}

TEST(WorkedExampleStation, TheRefinementsTakeOneAndThreePasses) {
    WorkedExampleStation station;
    auto& [constants, header, results, trap] = station;
    computeLtiModification(header, results, trap);
    computeDemodifiedIntervals(results, trap);
    computeMeanLocalInterval(constants, results, trap);

    // Repeats the refinement of the mean interval step from the same start, without solar terms.
    // It has to come before the full and change step, which overwrites the highWaterTime compared
    // below.
    const auto first = refineHighWaterCountingPasses(constants, results.zoneMeridianHighInterval, 0,
                                                     results.highWaterTolerance);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->passes, 1);
    // Exact equality is meant: the same start, constants and tolerance go through the same
    // arithmetic.
    EXPECT_EQ(first->timeHours, results.highWaterTime);

    computeHighWaterFullAndChange(constants, results, trap);
    // Rebuilds the start of the second refinement: 7.1694201 / 14.4920521 = 0.4947139 hours, added
    // to 3.4501670. The first time comes from the saved refinement because results.highWaterTime
    // already holds the final value.
    const double secondStart = results.fullChangeShift / 14.4920521 + first->timeHours;
    expectShown(secondStart, 3.9448809, 7);
    const auto second =
        refineHighWaterCountingPasses(constants, secondStart, 1, results.highWaterTolerance);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->passes, 3);
    EXPECT_EQ(second->timeHours, results.highWaterTime);
}

TEST(WorkedExampleStation, VariationsOfTheStation) {
    struct Case {
        const char* name;
        std::string longitudeField;
        double timeZone;
        bool withoutSolarWaves;
        double ltiModification;
    };
    const std::vector<Case> cases = {
        {"east of Greenwich, zone -5", " 75 30.0 E", -5.0, false, -0.2097522},
        {"Greenwich meridian, zone 0", "  0  0.0 W", 0.0, false, 0.0},
        {"no solar or compound waves", " 75 30.0 W", 5.0, true, 0.2097522},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        WorkedExampleStation station;
        auto& [constants, header, results, trap] = station;
        header.headerLine1 = headerLineWithLongitude(row.longitudeField);
        // The longitude is a separate field, so it must be read again after the header line
        // changes; otherwise the case would run with the constructor's 75.5 degrees west.
        header.longitude = longitudeOfHeaderLine(header.headerLine1);
        header.zone = ZoneOffset::fromWestHours(row.timeZone);
        // Only the amplitude goes to 0. The intervals set by the constructor do not depend on S2,
        // so they remain valid for this case.
        if (row.withoutSolarWaves) setConstituent(constants, Constituent::S2, 0.0, 130.0);
        station.computePageTwo();
        EXPECT_TRUE(trap.errors.empty());
        expectShown(results.ltiModification, row.ltiModification, 7);
        // With a modification of 0 the subtraction changes nothing, so the demodified intervals
        // must match the zone meridian ones to the last bit.
        if (row.ltiModification == 0.0) {
            EXPECT_EQ(results.demodifiedHighInterval, results.zoneMeridianHighInterval);
            EXPECT_EQ(results.demodifiedLowInterval, results.zoneMeridianLowInterval);
            expectShown(results.meanLocalInterval, 3.4501670, 7);
        }
        // Without S2 the sine part of the arctangent is 0, so the shift is exactly 0 and the
        // second refinement starts where the first one ended, on the same curve.
        if (row.withoutSolarWaves) {
            EXPECT_EQ(results.fullChangeShift, 0.0);
            // The two values are close but need not be identical, since the second refinement
            // still applies one more Newton step.
            EXPECT_NEAR(results.highWaterFullAndChange, results.meanLocalInterval, 1e-6);
            // Adding the modification back recovers the time the first refinement returned. It
            // already meets the tolerance, hence the single pass expected below.
            const double firstTime = results.meanLocalInterval + results.ltiModification;
            const auto second =
                refineHighWaterCountingPasses(constants, firstTime, 1, results.highWaterTolerance);
            ASSERT_TRUE(second.has_value());
            EXPECT_EQ(second->passes, 1);
        }
    }
}

TEST(WorkedExampleStation, AnIntervalBelowZeroStaysNegative) {
    WorkedExampleStation station;
    auto& [constants, header, results, trap] = station;
    // 150 degrees west in zone 0: the modification, 10.35 hours, exceeds both intervals
    // but the high-water one by more.
    header.headerLine1 = headerLineWithLongitude("150  0.0 W");
    header.longitude = longitudeOfHeaderLine(header.headerLine1);
    header.zone = ZoneOffset::fromWestHours(0.0);
    station.computePageTwo();
    EXPECT_TRUE(trap.errors.empty());
    expectShown(results.ltiModification, 10.3505010, 7);
    // The intervals come to about 3.45 - 10.35 = -6.90 and 9.66 - 10.35 = -0.69 hours. No tidal
    // cycle is added to bring them above 0.
    EXPECT_LT(results.demodifiedHighInterval, 0.0);
    EXPECT_LT(results.demodifiedLowInterval, 0.0);
    EXPECT_LT(results.meanLocalInterval, 0.0);
    EXPECT_LT(results.highWaterFullAndChange, 0.0);
}

TEST(StationLongitude, ReadFromTheFirstHeaderLine) {
    struct Case {
        const char* name;
        std::string headerLine1;
        double longitudeDegrees;
    };
    // West is positive. Blanks inside a number are skipped, so "1 2" is 12, and a D or E between
    // digits is an exponent: "1D2" is 100 degrees and "6E1" is 60 minutes, together 101.
    const std::vector<Case> cases = {
        {"west", headerLineWithLongitude(" 75 30.0 W"), 75.5},
        {"east", headerLineWithLongitude(" 75 30.0 E"), -75.5},
        {"lower-case e is not east", headerLineWithLongitude(" 75 30.0 e"), 75.5},
        {"blank hemisphere", headerLineWithLongitude(" 75 30.0  "), 75.5},
        {"line ends before character 61", headerLineWithLongitude(" 75 30.0"), 75.5},
        {"E in character 60 does not count", headerLineWithLongitude(" 75 30.0E"), 75.5},
        {"a word starting with E in character 61", headerLineWithLongitude(" 75 30.0 EAST"), -75.5},
        {"three-figure degrees", headerLineWithLongitude("122 15   E"), -122.25},
        {"blanks between digits are ignored", headerLineWithLongitude("1 2 30.0 W"), 12.5},
        {"degrees only", headerLineWithLongitude(" 75"), 75.0},
        {"letters read as 0", headerLineWithLongitude("ABC DEFG W"), 0.0},
        {"exponent letters", headerLineWithLongitude("1D2 6E1  W"), 101.0},
        {"fewer than 52 characters", "SHORT STATION NAME", 0.0},
        {"empty", "", 0.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        StationHeader header;
        header.headerLine1 = row.headerLine1;
        header.longitude = longitudeOfHeaderLine(header.headerLine1);
        ReductionResults results;
        RecordingErrorTrap trap;
        computeLtiModification(header, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_DOUBLE_EQ(results.stationLongitude, row.longitudeDegrees);
        // The 0.0 is the zone of a header whose zone was left at its default. None of these
        // longitudes is more than 180 degrees from that meridian, so each is used as read.
        EXPECT_EQ(results.ltiModification, results.stationLongitude / 14.4920521 - 0.0);
    }
}

// The modification across the date line: the longitude is taken within half a turn of
// the zone's meridian, for every zone in use; elsewhere it is the longitude as read.
TEST(ComputeLtiModification, LongitudeWithinHalfATurnOfTheZoneMeridian) {
    struct Case {
        const char* name;
        std::string longitudeField;
        double timeZone;
        double modificationHours;  // (longitude near the meridian) / 14.4920521 - zone
    };
    // Degrees per hour, half of M2's speed of 28.9841042.
    const double h = 14.4920521;
    // For Nuku'alofa the zone's meridian is 15 x -13 = -195, and 175.1667 lies 370.1667 from it.
    // One turn less gives -184.8333 and a modification of about 0.246 hours; as read it would be
    // 25.087. The range is open at -180 and closed at 180, so 0 degrees in zone 12 gains a turn
    // while 180 degrees in zone 0 stays.
    const std::vector<Case> cases = {
        {"Nuku'alofa, UTC+13", "175 10.0 W", -13.0, (175.0 + 10.0 / 60.0 - 360.0) / h + 13.0},
        {"Kiritimati, UTC+14", "157 24.0 W", -14.0, (157.4 - 360.0) / h + 14.0},
        {"Apia, UTC+13", "171 46.0 W", -13.0, (171.0 + 46.0 / 60.0 - 360.0) / h + 13.0},
        {"Chatham, UTC+12:45", "176 34.0 W", -12.75, (176.0 + 34.0 / 60.0 - 360.0) / h + 12.75},
        {"Baker Island, UTC-12", "176 29.0 W", 12.0, (176.0 + 29.0 / 60.0) / h - 12.0},
        {"Suva, UTC+12", "178 25.0 E", -12.0, -(178.0 + 25.0 / 60.0) / h + 12.0},
        {"east of 180 in UTC-12", "179  0.0 E", 12.0, (-179.0 + 360.0) / h - 12.0},
        {"Adak, UTC-10", "176 39.0 W", 10.0, (176.0 + 39.0 / 60.0) / h - 10.0},
        {"Petropavlovsk, UTC+12", "158 39.0 E", -12.0, -(158.0 + 39.0 / 60.0) / h + 12.0},
        {"exactly 180 from the meridian moves east", "  0  0.0 W", 12.0, 360.0 / h - 12.0},
        {"180 west of the meridian stays", "180  0.0 W", 0.0, 180.0 / h},
        {"longitude beyond 180 is as read", "999 9999 W", -13.0,
         (999.0 + 9999.0 / 60.0) / h + 13.0},
        {"zone beyond UTC+14 is as read", "175 10.0 W", -14.5, (175.0 + 10.0 / 60.0) / h + 14.5},
        {"zone beyond UTC-12 is as read", "179  0.0 E", 12.5, -179.0 / h - 12.5},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        StationHeader header;
        header.headerLine1 = headerLineWithLongitude(row.longitudeField);
        header.longitude = longitudeOfHeaderLine(header.headerLine1);
        header.zone = ZoneOffset::fromWestHours(row.timeZone);
        ReductionResults results;
        RecordingErrorTrap trap;
        computeLtiModification(header, results, trap);
        EXPECT_TRUE(trap.errors.empty());
        EXPECT_NEAR(results.ltiModification, row.modificationHours, 1e-12);
    }
}

// At time 0 these phases put M2, M6 and M8 at their crest and M4 at its trough. M4 therefore bends
// the curve against M2, which lets amplitudes 4 and 1 cancel the curvature there.
HarmonicConstants lunarConstituents(double m2, double m4, double m6, double m8) {
    HarmonicConstants constants;
    setConstituent(constants, Constituent::M2, m2, 0.0);
    setConstituent(constants, Constituent::M4, m4, 180.0);
    setConstituent(constants, Constituent::M6, m6, 0.0);
    setConstituent(constants, Constituent::M8, m8, 0.0);
    return constants;
}

TEST(RefineHighWater, FailuresOfTheNewtonIteration) {
    struct Case {
        const char* name;
        HarmonicConstants constants;
        double startHours;
        double tolerance;
        ErrorNumber expectedError;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        // No lunar wave at all: the slope and the curvature are both 0.
        {"H(M2) = H(M4) = H(M6) = H(M8) = 0", lunarConstituents(0, 0, 0, 0), 3.45, 0.0,
         ErrorNumber::overflow},
        // 4 x 28.98^2 cancels 57.97^2 exactly at t = 0, while sin(-180 degrees) leaves a
        // slope of about 1E-16 (checked below).
        {"zero curvature, slope not zero", lunarConstituents(4, 1, 0, 0), 0.0, 0.0,
         ErrorNumber::divisionByZero},
        {"a tolerance that is never met", lunarConstituents(1, 0, 0, 0), 3.45, -1.0,
         ErrorNumber::overflow},
        {"a start beyond the double range", lunarConstituents(1, 0, 0, 0), infinity, 0.1,
         ErrorNumber::overflow},
        {"a start that is not a number", lunarConstituents(1, 0, 0, 0), notANumber, 0.1,
         ErrorNumber::overflow},
        {"a start so late that the curve overflows", lunarConstituents(1, 0, 0, 0), 1e307, 0.1,
         ErrorNumber::overflow},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto time = refineHighWater(row.constants, row.startHours, 0, row.tolerance);
        // The message is evaluated only when the assertion fails, that is when a time is present,
        // so the dereference is valid. A failure also ends the test, and the remaining rows do not
        // run.
        ASSERT_FALSE(time.has_value()) << "time " << *time;
        EXPECT_EQ(time.error(), row.expectedError);
    }

    // Confirms what the zero curvature row relies on. Were the slope exactly 0 as well, the
    // iteration would report overflow instead of division by zero.
    const auto flat = evaluateTideCurve(lunarConstituents(4, 1, 0, 0), 0.0, 0);
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->secondDerivative, 0.0);
    EXPECT_NE(flat->firstDerivative, 0.0);
}

TEST(RefineHighWater, TakesTheStepOfThePassThatMetTheTolerance) {
    // M2 alone with k(M2) = 0: high water at t = 0. From a start that already meets the
    // tolerance, one pass, and the returned time is that pass's Newton step.
    const HarmonicConstants constants = lunarConstituents(1, 0, 0, 0);
    // The slope here is about -0.0026 height units per hour, within the tolerance of 0.01 passed
    // below.
    const double start = 0.01;
    const auto curve = evaluateTideCurve(constants, start, 0);
    ASSERT_TRUE(curve.has_value());
    const auto refined = refineHighWaterCountingPasses(constants, start, 0, 0.01);
    ASSERT_TRUE(refined.has_value());
    EXPECT_EQ(refined->passes, 1);
    EXPECT_EQ(refined->timeHours, start - curve->firstDerivative / curve->secondDerivative);
    // Rules out a version that returns the tested point itself without applying its step.
    EXPECT_NE(refined->timeHours, start);

    // A start far from high water settles within the bound.
    const auto far = refineHighWaterCountingPasses(constants, 1.0, 0, 1e-12);
    ASSERT_TRUE(far.has_value());
    EXPECT_GT(far->passes, 1);
    EXPECT_LE(far->passes, highWaterRefinementPassLimit);
    // One hour is about 29 degrees of M2 phase, where the curve still bends downwards, so the
    // iteration settles on the crest at 0. Newton's method finds any stationary point, so a start
    // much farther away could end at a low water.
    EXPECT_NEAR(far->timeHours, 0.0, 1e-9);
}

TEST(PageTwo, AStationWithoutLunarWavesFailsBothRefinementsAndGoesOn) {
    // H(M2) = H(M4) = H(M6) = H(M8) = 0: the tolerance is 0 and both refinements divide
    // 0 by 0. Each fails once with 6, highWaterTime keeps what it held, and the steps
    // after each refinement still run.
    HarmonicConstants constants;
    setConstituent(constants, Constituent::S2, 0.0, 130.0);
    StationHeader header;
    header.headerLine1 = headerLineWithLongitude(" 75 30.0 W");
    header.longitude = longitudeOfHeaderLine(header.headerLine1);
    header.zone = ZoneOffset::fromWestHours(5.0);
    ReductionResults results;
    results.zoneMeridianHighInterval = 3.45;
    results.highWaterTime = 1.5;  // left from an earlier step
    RecordingErrorTrap trap;

    computeLtiModification(header, results, trap);
    computeDemodifiedIntervals(results, trap);
    computeMeanLocalInterval(constants, results, trap);
    EXPECT_EQ(trap.errors, (std::vector<ErrorNumber>{ErrorNumber::overflow}));
    EXPECT_EQ(results.highWaterTolerance, 0.0);
    EXPECT_EQ(results.highWaterTime, 1.5);
    // The step after the failed refinement uses the 1.5 hours left in highWaterTime.
    EXPECT_EQ(results.meanLocalInterval, 1.5 - results.ltiModification);

    computeHighWaterFullAndChange(constants, results, trap);
    // The trap keeps adding to its list, so the first entry is the earlier failure and the second
    // belongs to this step.
    EXPECT_EQ(trap.errors,
              (std::vector<ErrorNumber>{ErrorNumber::overflow, ErrorNumber::overflow}));
    // The factor is half the speed difference between S2 and M2, (30 - 28.9841042) / 2. Its last
    // digits matter because the comparison is exact. The angle has a value although H(S2) is 0,
    // since it uses only phases and the time.
    EXPECT_EQ(results.fullChangeAngle, 130.0 + 0.5079478999999996 * 1.5);
    EXPECT_EQ(results.fullChangeShift, 0.0);  // quadrantArctangent(0, 0)
    EXPECT_EQ(results.highWaterTime, 1.5);
    EXPECT_EQ(results.highWaterFullAndChange, 1.5 - results.ltiModification);
    EXPECT_TRUE(std::isfinite(results.highWaterFullAndChange));
}

TEST(PageTwo, OverflowingStepsKeepTheirValues) {
    StationHeader header;
    header.headerLine1 = headerLineWithLongitude(" 75 30.0 W");
    header.longitude = longitudeOfHeaderLine(header.headerLine1);
    // Far outside the range of zones for which the longitude is moved, so 75.5 is used as read.
    // The sum stays just below the largest double, about 1.797e308.
    header.zone = ZoneOffset::fromWestHours(-1.7e308);
    ReductionResults results;
    results.ltiModification = 0.25;
    results.zoneMeridianHighInterval = 1e308;
    results.zoneMeridianLowInterval = 2.0;
    RecordingErrorTrap trap;

    computeLtiModification(header, results, trap);  // 5.2 + 1.7e308: finite
    EXPECT_TRUE(trap.errors.empty());
    // Set by hand so that one subtraction overflows and the other does not: 1e308 + 1e308 is
    // beyond the double range, while 2 + 1e308 is not.
    results.ltiModification = -1e308;
    results.demodifiedHighInterval = 7.0;
    computeDemodifiedIntervals(results, trap);
    EXPECT_EQ(trap.errors, (std::vector<ErrorNumber>{ErrorNumber::overflow}));
    // The failed step leaves the 7.0 in place, and the low-water interval is still computed after
    // it.
    EXPECT_EQ(results.demodifiedHighInterval, 7.0);
    EXPECT_EQ(results.demodifiedLowInterval, 2.0 + 1e308);
}

}  // namespace
}  // namespace estuvane
