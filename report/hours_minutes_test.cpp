#include "report/hours_minutes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <vector>

namespace estuvane {
namespace {

struct HoursCase {
    double hours;
    std::string_view expected;
};

void expectHoursMinutes(const std::vector<HoursCase>& cases) {
    for (const HoursCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hours " << c.hours);
        EXPECT_EQ(formatHoursMinutes(c.hours), c.expected);
    }
}

TEST(FormatHoursMinutes, RoundsToTheNearestMinute) {
    expectHoursMinutes({
        {3.45, "+03:27"},
        {3.4499999, "+03:27"},
        {9.6599998, "+09:40"},
        {1.9999, "+02:00"},
        {9.99, "+09:59"},
        {9.995, "+10:00"},  // the half minute added before truncating carries the hour
        {3.2404148, "+03:14"},
        {3.4521875, "+03:27"},
        {0.0, "+00:00"},
        {23.999, "+24:00"},
    });
}

TEST(FormatHoursMinutes, SignComesFromTheValueBeforeRounding) {
    expectHoursMinutes({
        {-5.25, "-05:15"},
        {-0.2097522, "-00:13"},
        {-0.001, "-00:00"},  // no minutes, still negative
        {-0.0, "+00:00"},
        {-12.5, "-12:30"},
    });
}

// Two hour characters at most: more hours keep their last two digits, however many
// there are; the hours stay a double, so no count overflows on the way.
TEST(FormatHoursMinutes, KeepsTheLastTwoDigitsOfTheHours) {
    expectHoursMinutes({
        {123.5, "+23:30"},
        {100.2, "+00:12"},
        {-100.2, "-00:12"},
        {32767.5, "+67:30"},
        {32768.25, "+68:15"},
        {65601.0, "+01:00"},
        {-40000.75, "-00:45"},
        {1e15 + 17.0, "+17:00"},
        {18014398509481988.0, "+88:00"},                 // beyond 2^54: every double is whole
        {std::numeric_limits<double>::max(), "+68:00"},  // ...858368 hours, exactly
    });
}

TEST(FormatHoursMinutes, IsAlwaysSixCharacters) {
    for (double hours :
         {0.0, 5.0, -5.0, 99.99, -99.99, 1e300, -1e300, std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(testing::Message() << "hours " << hours);
        EXPECT_EQ(formatHoursMinutes(hours).size(), 6u);
    }
}

}  // namespace
}  // namespace estuvane
