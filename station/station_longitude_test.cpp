/*
 * Checks header longitudes against hand-built items, covering both hemispheres, a lowercase
 * letter, a misplaced letter and an item too short to reach the field.
 */
#include "station/station_longitude.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace estuvane {
namespace {

// Header item 1 with the longitude field starting in character 52.
std::string itemWithLongitude(const std::string& field) {
    // Fifty-one filler characters put the field's first character in 52 and its tenth, the
    // hemisphere letter, in 61.
    return std::string(51, 'N') + field;
}

TEST(StationLongitude, TheReaderTakesTheSignFromCharacter61) {
    struct Case {
        std::string item;
        double westDegrees;
    };
    for (const Case& c : std::vector<Case>{
             {itemWithLongitude(" 75 30.0 W"), 75.5},
             {itemWithLongitude("139 46.2 E"), -(139.0 + 46.2 / 60.0)},
             {itemWithLongitude("139 46.2 e"), 139.0 + 46.2 / 60.0},  // only a capital E
             {itemWithLongitude("139 46.2E"), 139.0 + 46.2 / 60.0},   // E in character 60
             {"SHORT NAME", 0.0},
         }) {
        SCOPED_TRACE(c.item);
        const auto read = longitudeOfHeaderLine(c.item);
        ASSERT_TRUE(read.has_value());
        // Exact comparison works because the expected values use the same degrees + minutes / 60.0
        // arithmetic.
        EXPECT_EQ(read->westDegrees(), c.westDegrees);
        EXPECT_EQ(read->eastDegrees(), -c.westDegrees);
    }
}

}  // namespace
}  // namespace estuvane
