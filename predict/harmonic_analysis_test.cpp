#include "predict/harmonic_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "test_support/prediction_stations.h"

namespace estuvane {
namespace {

std::size_t placeOf(std::string_view name) {
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (constituentTable[j].name == name) return j;
    }
    throw std::runtime_error("no constituent");
}

// Seattle with every one of the 37 given a tide (the file's zero amplitudes a hundredth).
PredictionStation everyConstituent() {
    PredictionStation station = exampleStation("seattle.txt");
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (station.amplitude[j] == 0.0) {
            station.amplitude[j] = 0.01;
            station.zoneEpochDegrees[j] = 17.0 * static_cast<double>(j);
        }
    }
    return station;
}

struct Record {
    std::vector<UtcHours> times;
    std::vector<double> heights;
};

// Heights of the station every stepHours from `first`, less those where keep is false,
// plus a mean.
template <class Keep>
Record predicted(const PredictionStation& station, UtcHours first, double stepHours,
                 std::size_t count, double mean, Keep keep) {
    const auto heights = predictHeights(station, first, stepHours, count);
    Record record;
    for (std::size_t i = 0; i < count; ++i) {
        if (!keep(i)) continue;
        record.times.push_back(first + stepHours * static_cast<double>(i));
        record.heights.push_back((*heights)[i] + mean);
    }
    return record;
}

double greenwichOf(const PredictionStation& station, std::size_t j) {
    return reducedDegrees(station.zoneEpochDegrees[j] +
                          constituentTable[j].speedDegreesPerHour * station.zone.westHours());
}

// Two years of hourly heights resolve every pair of the 37; with gaps cut in (a week, a
// day, every 7th hour of a month) the same constants come back.
TEST(HarmonicAnalysisTest, PredictedHeightsGiveTheirConstantsBack) {
    const PredictionStation station = everyConstituent();
    const UtcHours first = yearStartUtcHours(2003);
    const std::size_t count = 8760 + 8784;  // 2003 and 2004
    struct Case {
        const char* name;
        bool (*keep)(std::size_t);
    };
    const Case cases[] = {
        {"whole", [](std::size_t) { return true; }},
        {"gaps",
         [](std::size_t i) {
             const bool week = i >= 3000 && i < 3168;
             const bool day = i >= 11000 && i < 11024;
             const bool sevenths = i >= 15000 && i < 15744 && i % 7 == 0;
             return !week && !day && !sevenths;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Record record = predicted(station, first, 1.0, count, 12.5, c.keep);
        const auto analysis = analyseHeights(record.times, record.heights, {});
        ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
        EXPECT_NEAR(analysis->mean, 12.5, 1e-6);
        ASSERT_EQ(analysis->constituents.size(), tideConstituentCount);
        for (const AnalysedConstituent& found : analysis->constituents) {
            SCOPED_TRACE(constituentTable[found.place].name);
            EXPECT_NEAR(found.amplitude, station.amplitude[found.place], 1e-4);
            EXPECT_NEAR(
                signedDegrees(found.greenwichPhaseDegrees - greenwichOf(station, found.place)), 0.0,
                0.01);
            EXPECT_LT(found.amplitudeCi95, 1e-6);
        }
        EXPECT_GT(analysis->explainedVariance, 0.999999);
        EXPECT_LT(analysis->residualStandardDeviation, 1e-6);
    }
}

// Six-minute heights across a new year, a month long, each of the astronomy of its own
// instant: the node factors of the record's centre in each year stand for them to a
// part in 10,000 and 0.03 degree; the rest of the tide inferred in the fit (the correction
// after it leaves P1's leakage into O1 and K2's into N2, 0.01 and 0.003 here).
TEST(HarmonicAnalysisTest, AMonthAcrossANewYearWithInference) {
    PredictionStation station = stationOf({{"M2", 1.0},
                                           {"S2", 0.4},
                                           {"K1", 0.6},
                                           {"O1", 0.35},
                                           {"N2", 0.2},
                                           {"P1", 0.2},
                                           {"K2", 0.1}});
    station.zoneEpochDegrees[placeOf("K1")] = 120.0;
    station.zoneEpochDegrees[placeOf("P1")] = 127.0;
    station.zoneEpochDegrees[placeOf("S2")] = 30.0;
    station.zoneEpochDegrees[placeOf("K2")] = 52.0;
    Record record;
    for (std::size_t i = 0; i < 7440; ++i) {
        const UtcHours t = yearStartUtcHours(2011) - 360.0 + 0.1 * static_cast<double>(i);
        const InstantArguments now = instantArgumentsAt(t);
        double h = 0.0;
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            h += now.node[j].f * station.amplitude[j] *
                 std::cos(
                     (now.equilibriumDegrees[j] + now.node[j].uDegrees - greenwichOf(station, j)) *
                     std::numbers::pi / 180.0);
        }
        record.times.push_back(t);
        record.heights.push_back(h);
    }
    AnalysisOptions options;
    options.constituents = std::vector<std::size_t>{placeOf("M2"), placeOf("S2"), placeOf("N2"),
                                                    placeOf("K1"), placeOf("O1")};
    options.inferences = {{placeOf("P1"), placeOf("K1"), 0.2 / 0.6, 7.0},
                          {placeOf("K2"), placeOf("S2"), 0.25, 22.0}};
    options.inferenceMethod = InferenceMethod::jointFit;
    const auto analysis = analyseHeights(record.times, record.heights, options);
    ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
    ASSERT_EQ(analysis->constituents.size(), 7u);
    for (const AnalysedConstituent& found : analysis->constituents) {
        SCOPED_TRACE(constituentTable[found.place].name);
        EXPECT_NEAR(found.amplitude, station.amplitude[found.place], 1e-4);
        EXPECT_NEAR(signedDegrees(found.greenwichPhaseDegrees - greenwichOf(station, found.place)),
                    0.0, 0.03);
    }
}

// The classical inference on a record of the pair alone (hourly, the astronomy of each
// instant): the reference fitted by itself carries the inferred one's leakage, up to
// ratio * sinc of the record's share of their beat (K1 would come out 0.27 high, 5 degrees
// off, in 30 days), and the correction takes it back out, to what the node factors' motion
// over the record leaves (taken at its centre: 0.004 of S2 in 100 days with K2 at half).
TEST(HarmonicAnalysisTest, TheCorrectionAfterTheFitTakesTheLeakageOut) {
    struct Row {
        const char* reference = nullptr;
        const char* inferred = nullptr;
        double ratio = 0.0;
        double phaseDifferenceDegrees = 0.0;
        double days = 0.0;
        UtcHours first;
    };
    const Row rows[] = {{"K1", "P1", 0.33, 7.0, 30.0, yearStartUtcHours(1975) + 4500.0},
                        {"K1", "P1", 0.33, -40.0, 66.0, yearStartUtcHours(2010)},
                        {"S2", "K2", 0.27, 22.0, 20.0, yearStartUtcHours(2031) + 7000.0},
                        {"S2", "K2", 0.5, 150.0, 100.0, yearStartUtcHours(1990) + 100.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.reference) + " " + std::to_string(row.days));
        const std::size_t r = placeOf(row.reference), k = placeOf(row.inferred);
        const double referenceGreenwich = 120.0;
        Record record;
        for (std::size_t i = 0; i < static_cast<std::size_t>(row.days * 24.0); ++i) {
            const UtcHours t = row.first + static_cast<double>(i);
            const InstantArguments now = instantArgumentsAt(t);
            const auto term = [&](std::size_t j, double amplitude, double greenwich) {
                return now.node[j].f * amplitude *
                       std::cos((now.equilibriumDegrees[j] + now.node[j].uDegrees - greenwich) *
                                std::numbers::pi / 180.0);
            };
            record.times.push_back(t);
            record.heights.push_back(
                term(r, 1.0, referenceGreenwich) +
                term(k, row.ratio, referenceGreenwich + row.phaseDifferenceDegrees));
        }
        AnalysisOptions options;
        options.constituents = std::vector<std::size_t>{r};
        options.inferences = {{k, r, row.ratio, row.phaseDifferenceDegrees}};
        const auto analysis = analyseHeights(record.times, record.heights, options);
        ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
        ASSERT_EQ(analysis->constituents.size(), 2u);
        for (const AnalysedConstituent& found : analysis->constituents) {
            const bool isReference = found.place == r;
            EXPECT_NEAR(found.amplitude, isReference ? 1.0 : row.ratio, 5e-3);
            EXPECT_NEAR(signedDegrees(found.greenwichPhaseDegrees - referenceGreenwich -
                                      (isReference ? 0.0 : row.phaseDifferenceDegrees)),
                        0.0, 0.25);
        }
    }
}

// A leap year of 6-minute heights (every pair resolved) with weather in them: summed in closed form
// over its long runs, and again with every 400th height left out (runs too short for the closed
// form, summed row by row), the fits differ only by the heights left out.
TEST(HarmonicAnalysisTest, ClosedFormRunsAgreeWithRowsOfProducts) {
    const PredictionStation station = everyConstituent();
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal(0.0, 0.1);
    std::vector<double> weather(87840);
    for (double& w : weather) w = normal(random);
    const auto noisy = [&](bool (*keep)(std::size_t)) {
        Record record = predicted(station, yearStartUtcHours(2008), 0.1, 87840, 4.0, keep);
        std::size_t k = 0;
        for (std::size_t i = 0; i < weather.size(); ++i) {
            if (keep(i)) record.heights[k++] += weather[i];
        }
        return record;
    };
    const Record whole = noisy([](std::size_t) { return true; });
    const Record sparse = noisy([](std::size_t i) { return i % 400 != 0; });
    const auto a = analyseHeights(whole.times, whole.heights, {});
    const auto b = analyseHeights(sparse.times, sparse.heights, {});
    ASSERT_TRUE(a.has_value() && b.has_value());
    ASSERT_EQ(a->constituents.size(), b->constituents.size());
    for (std::size_t k = 0; k < a->constituents.size(); ++k) {
        SCOPED_TRACE(constituentTable[a->constituents[k].place].name);
        // 220 of 87,840 heights left out: a twentieth of a standard error or so.
        EXPECT_LT(std::fabs(a->constituents[k].amplitude - b->constituents[k].amplitude),
                  0.2 * a->constituents[k].amplitudeCi95);
    }
}

TEST(HarmonicAnalysisTest, RayleighChoiceOfARecordLength) {
    struct Row {
        double spanHours;
        std::vector<const char*> in;
        std::vector<const char*> out;
    };
    const Row rows[] = {
        {24.0 * 14, {"M2", "K1", "O1"}, {"S2", "N2"}},
        {24.0 * 31, {"M2", "S2", "N2", "K1", "O1", "Q1", "MM"}, {"P1", "K2", "NU2", "SA"}},
        {24.0 * 183, {"P1", "K2", "MSF", "MF", "SSA"}, {"T2", "S1", "SA", "NU2"}},
        {8760.0, {"SSA", "P1", "K2"}, {"SA", "T2", "S1"}},
        {2 * 8760.0, {"SA", "T2", "S1", "R2"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spanHours);
        const auto chosen = resolvedConstituents(row.spanHours, 1.0);
        for (const char* name : row.in) {
            EXPECT_NE(std::ranges::find(chosen, placeOf(name)), chosen.end()) << name;
        }
        for (const char* name : row.out) {
            EXPECT_EQ(std::ranges::find(chosen, placeOf(name)), chosen.end()) << name;
        }
    }
}

// Weather's red noise: the intervals widen with the noise and cover the truth.
TEST(HarmonicAnalysisTest, IntervalsGrowWithTheNoiseAndCoverTheTruth) {
    const PredictionStation station =
        stationOf({{"M2", 1.0}, {"S2", 0.3}, {"K1", 0.5}, {"O1", 0.3}, {"N2", 0.2}});
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    double previousWidth = 0.0;
    for (double noise : {0.01, 0.05, 0.2}) {
        SCOPED_TRACE(noise);
        Record record = predicted(station, yearStartUtcHours(2005), 1.0, 4380, 0.0,
                                  [](std::size_t) { return true; });
        double red = 0.0;
        for (double& h : record.heights) {
            red = 0.9 * red + noise * normal(random);
            h += red;
        }
        const auto analysis = analyseHeights(record.times, record.heights, {});
        ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
        const auto m2 =
            std::ranges::find(analysis->constituents, placeOf("M2"), &AnalysedConstituent::place);
        EXPECT_GT(m2->amplitudeCi95, previousWidth);
        previousWidth = m2->amplitudeCi95;
        for (const AnalysedConstituent& found : analysis->constituents) {
            if (station.amplitude[found.place] == 0.0) continue;
            SCOPED_TRACE(constituentTable[found.place].name);
            // Three half-widths: the 95 % interval, with room for one unlucky draw.
            EXPECT_LT(std::fabs(found.amplitude - station.amplitude[found.place]),
                      3.0 * found.amplitudeCi95);
        }
    }
}

TEST(HarmonicAnalysisTest, RefusedRecords) {
    const PredictionStation station = stationOf({{"M2", 1.0}, {"S2", 0.3}, {"K1", 0.5}});
    const Record tenDays = predicted(station, yearStartUtcHours(2005), 1.0, 240, 0.0,
                                     [](std::size_t) { return true; });
    const Record month = predicted(station, yearStartUtcHours(2005), 1.0, 744, 0.0,
                                   [](std::size_t) { return true; });
    Record flat = month;
    for (double& h : flat.heights) h = 3.0;
    Record noise = month;
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (double& h : noise.heights) h = normal(random);
    Record unsorted = month;
    std::swap(unsorted.times[10], unsorted.times[11]);
    // Every two hours S6 turns half a circle a sample: its sine is zero at every one.
    const Record twoHourly = predicted(station, yearStartUtcHours(2005), 2.0, 372, 0.0,
                                       [](std::size_t) { return true; });
    AnalysisOptions confused;
    confused.constituents = std::vector<std::size_t>{placeOf("M2"), placeOf("S2"), placeOf("S6")};
    struct Row {
        const char* name = "";
        const Record& record;
        AnalysisOptions options;
        ErrorNumber expected = ErrorNumber::overflow;
    };
    const Row rows[] = {
        {"ten days", tenDays, {}, ErrorNumber::recordTooShort},
        {"flat", flat, {}, ErrorNumber::noTideInRecord},
        {"noise", noise, {}, ErrorNumber::noTideInRecord},
        {"unsorted", unsorted, {}, ErrorNumber::overflow},
        {"S6 every two hours", twoHourly, confused, ErrorNumber::constituentsUnresolved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto analysis = analyseHeights(row.record.times, row.record.heights, row.options);
        ASSERT_FALSE(analysis.has_value());
        EXPECT_EQ(analysis.error().number, row.expected);
        EXPECT_FALSE(analysis.error().message.empty());
    }
    // Ten days with S2 inferred from M2 is an analysis.
    AnalysisOptions inferred;
    inferred.inferences = {{placeOf("S2"), placeOf("M2"), 0.3, 0.0}};
    const auto analysis = analyseHeights(tenDays.times, tenDays.heights, inferred);
    ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
}

}  // namespace
}  // namespace estuvane
