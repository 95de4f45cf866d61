#include "predict/tide_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace estuvane {
namespace {

std::vector<TideExtreme> extremaOf(std::initializer_list<std::pair<double, double>> timeHeights,
                                   TideKind firstKind) {
    std::vector<TideExtreme> list;
    TideKind kind = firstKind;
    for (const auto& [time, height] : timeHeights) {
        list.push_back(
            TideExtreme{UtcHours::fromHoursSince1900(time), height, kind, TideRank::single});
        kind = kind == TideKind::high ? TideKind::low : TideKind::high;
    }
    return list;
}

std::vector<double> timesOf(const std::vector<TideExtreme>& list) {
    std::vector<double> times;
    times.reserve(list.size());
    for (const TideExtreme& e : list) times.push_back(e.time.hoursSince1900());
    return times;
}

// Clusters of extrema, each between two tides, and the times that stay (feet).
TEST(TideRuleTest, TheHigherHighAndTheLowerLowOfEachClusterStay) {
    const struct {
        const char* what;
        std::vector<TideExtreme> raw;
        std::vector<double> kept;
    } cases[] = {
        // A shallow river's low, a small high and a higher low 3 hours late: the lower
        // low stays, at its own time (taken from the left, the later low took its place).
        {"a triple at low water",
         extremaOf({{0.0, 2.0}, {6.0, -1.0}, {7.0, -0.95}, {9.0, -0.97}, {15.0, 2.1}},
                   TideKind::high),
         {0.0, 6.0, 15.0}},
        {"the same with the lower low late",
         extremaOf({{0.0, 2.0}, {6.0, -0.97}, {7.0, -0.95}, {9.0, -1.0}, {15.0, 2.1}},
                   TideKind::high),
         {0.0, 9.0, 15.0}},
        // A high and low an hour apart with a good range: too short for a tide, they go,
        // but the lower low around them stays.
        {"a short pair of a large range",
         extremaOf({{0.0, -1.0}, {6.0, 1.0}, {7.0, -1.5}, {13.0, 1.2}}, TideKind::low),
         {7.0, 13.0}},
        {"a wiggle on the rise",
         extremaOf({{0.0, -1.0}, {3.0, 0.20}, {3.5, 0.18}, {6.0, 1.0}}, TideKind::low),
         {0.0, 6.0}},
        {"two wiggles, the smaller first",
         extremaOf({{0.0, -1.0}, {2.5, 0.0}, {2.9, -0.05}, {3.3, 0.02}, {3.6, 0.0}, {6.0, 1.0}},
                   TideKind::low),
         {0.0, 6.0}},
        {"tides alone",
         extremaOf({{0.0, -1.0}, {6.0, 1.0}, {12.0, -1.1}}, TideKind::low),
         {0.0, 6.0, 12.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(timesOf(withoutSmallPairs(c.raw, smallestTideRange(HeightUnit::feet))), c.kept);
    }
}

// The outcome does not depend on where the list begins: a cluster of five keeps the
// same extrema whichever of the tides before it are in the list.
TEST(TideRuleTest, TheOutcomeInsideIsTheSameWhereverTheListBegins) {
    const std::vector<TideExtreme> raw = extremaOf({{-12.0, 2.2},
                                                    {-6.0, -1.1},
                                                    {0.0, 2.0},
                                                    {6.0, -1.0},
                                                    {7.0, -0.95},
                                                    {9.0, -0.97},
                                                    {10.2, -0.9},
                                                    {11.0, -0.98},
                                                    {15.0, 2.1},
                                                    {21.0, -1.2},
                                                    {27.0, 2.0}},
                                                   TideKind::high);
    const std::vector<TideExtreme> whole = withoutSmallPairs(raw, 0.1);
    for (std::size_t first = 1; first < 3; ++first) {
        SCOPED_TRACE(first);
        const std::vector<TideExtreme> part(raw.begin() + static_cast<long>(first), raw.end());
        std::vector<double> inside, expected;
        for (const TideExtreme& e : withoutSmallPairs(part, 0.1)) {
            if (e.time.hoursSince1900() >= 6.0) inside.push_back(e.time.hoursSince1900());
        }
        for (const TideExtreme& e : whole) {
            if (e.time.hoursSince1900() >= 6.0) expected.push_back(e.time.hoursSince1900());
        }
        EXPECT_EQ(inside, expected);
    }
}

}  // namespace
}  // namespace estuvane
