/*
 * Runs heightUnitNamed over a table of words and expected units: spellings of feet and metres in
 * mixed letter case, then words that must give no unit.
 */
#include "base/height_unit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace estuvane {
namespace {

TEST(HeightUnitNamed, TakesEverySpellingInAnyCaseAndNothingElse) {
    struct Row {
        std::string_view word;
        std::optional<HeightUnit> unit;
    };
    // The refused rows show that the whole word must match: "fe" is cut short, "metress" has a
    // letter too many and " m" keeps its blank, since nothing is trimmed.
    const Row rows[] = {
        {"ft", HeightUnit::feet},
        {"FT", HeightUnit::feet},
        {"Feet", HeightUnit::feet},
        {"foot", HeightUnit::feet},
        {"m", HeightUnit::metres},
        {"M", HeightUnit::metres},
        {"metre", HeightUnit::metres},
        {"Metres", HeightUnit::metres},
        {"meter", HeightUnit::metres},
        {"METERS", HeightUnit::metres},
        {"", std::nullopt},
        {"mm", std::nullopt},
        {"fe", std::nullopt},
        {"metress", std::nullopt},
        {" m", std::nullopt},
        {"yards", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(heightUnitNamed(row.word), row.unit);
    }
}

}  // namespace
}  // namespace estuvane
