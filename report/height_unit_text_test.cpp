/*
 * Checks the label, symbol and word of feet and metres against one table of expected spellings.
 */
#include "report/height_unit_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace estuvane {
namespace {

TEST(HeightUnitText, EachUnitIsSpelledTheOneWayOfEachPlace) {
    struct Spelling {
        HeightUnit unit;
        std::string_view label;
        std::string_view symbol;
        std::string_view word;
    };
    for (const Spelling& c : std::vector<Spelling>{{HeightUnit::feet, "FEET", "ft", "feet"},
                                                   {HeightUnit::metres, "METERS", "m", "metres"}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(heightUnitLabel(c.unit), c.label);
        // The symbol comes from the base header, not the report one; checking it here keeps a
        // unit's three spellings in step.
        EXPECT_EQ(heightUnitSymbol(c.unit), c.symbol);
        EXPECT_EQ(heightUnitWord(c.unit), c.word);
    }
}

}  // namespace
}  // namespace estuvane
