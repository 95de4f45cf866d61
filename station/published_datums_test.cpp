/*
 * Runs short texts through readPublishedDatums: a table and two JSON forms that must read, then a
 * list of inputs that must fail. The failing cases check both the place and a fragment of the
 * message, so rewording an error can break them.
 */
#include "station/published_datums.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace estuvane {
namespace {

TEST(PublishedDatums, TablesOfNamesAndValues) {
    // One text covers a comment, a header, a unit row, all three separators, blanks around a
    // lower-case name and an empty last line; three datums remain.
    const auto read = readPublishedDatums(
        "# Seattle, 1983-2001\nname,value\nunit,m\n mhhw , 3.463\nMSL;2.024\nMLLW\t0\n\n");
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->unit, HeightUnit::metres);
    ASSERT_EQ(read->datums.size(), 3u);
    EXPECT_EQ(read->datums[0].name, "MHHW");
    EXPECT_EQ(publishedDatumValue(*read, "msl"), 2.024);
    // A height of 0 must come back as a value, unlike the missing LAT below.
    EXPECT_EQ(publishedDatumValue(*read, "MLLW"), 0.0);
    EXPECT_FALSE(publishedDatumValue(*read, "LAT").has_value());
}

TEST(PublishedDatums, CoopsJson) {
    const auto read = readPublishedDatums(
        R"({"units":"feet","datums":[{"name":"MHHW","value":11.36},{"name":"MSL","value":6.64},)"
        R"({"name":"MLLW","value":0.0},{"name":"NAVD88","value":null}],"LAT":-4.3,"HAT":13.2})");
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->unit, HeightUnit::feet);
    EXPECT_EQ(publishedDatumValue(*read, "MSL"), 6.64);
    EXPECT_EQ(publishedDatumValue(*read, "LAT"), -4.3);
    EXPECT_FALSE(publishedDatumValue(*read, "NAVD88").has_value());
    // The short keys, a value written as a string and no "units" member.
    const auto older = readPublishedDatums(R"({"datums":[{"n":"MSL","v":"6.64"}]})");
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(publishedDatumValue(*older, "MSL"), 6.64);
}

TEST(PublishedDatums, FaultsNameTheirPlace) {
    struct Case {
        std::string_view text;
        std::size_t place;
        std::string_view says;
    };
    // 1e400 is beyond the range of double. Place 0 stands for faults of the whole input.
    const std::vector<Case> cases{
        {"MSL,1\nMSL,2\n", 2, "given twice"},
        {"MSL,1e400\n", 1, "not a finite number"},
        {"MSL\n", 1, "name,value"},
        {"unit,fathoms\n", 1, "neither feet nor metres"},
        {"# nothing\n", 0, "no datum"},
        {R"({"units":"furlongs","datums":[]})", 0, "neither feet nor meters"},
        {R"({"datums":[{"name":5,"value":1}]})", 1, "name"},
        {R"({"nothing":[]})", 0, "not CO-OPS datums"},
        {"{", 0, "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = readPublishedDatums(c.text);
        // Must stop the test here, since error() may only be called when there is no value.
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().place, c.place);
        EXPECT_NE(read.error().message.find(c.says), std::string::npos) << read.error().message;
    }
}

}  // namespace
}  // namespace estuvane
