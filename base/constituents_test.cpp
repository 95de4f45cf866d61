/*
 * Checks that enumerators, the name table, the lookup by name and the arrays of harmonic constants
 * share one numbering, from 1 to constituentCount. The first test pins thirteen constituents to
 * fixed numbers and slots. The second walks the whole table and sends each name back through
 * constituentNumber, and the third feeds it near misses that must give no number.
 */
#include "base/constituents.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace estuvane {
namespace {

// The thirteen constituents the reductions read: their numbers, names and the slots
// H(X) and k(X) reach, which must all agree.
TEST(ConstituentsTest, ConstituentsReadByTheReductionsHaveTheirNumbers) {
    const struct {
        Constituent constituent;
        int number;
        std::string_view name;
    } cases[] = {
        {Constituent::M2, 1, "M2"},       {Constituent::S2, 2, "S2"},
        {Constituent::N2, 3, "N2"},       {Constituent::K1, 4, "K1"},
        {Constituent::M4, 5, "M4"},       {Constituent::O1, 6, "O1"},
        {Constituent::M6, 7, "M6"},       {Constituent::S4, 9, "S4"},
        {Constituent::S6, 12, "S6"},      {Constituent::MU2, 13, "MU2"},
        {Constituent::S2SM2, 31, "2SM2"}, {Constituent::M8, 36, "M8"},
        {Constituent::MS4, 37, "MS4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(static_cast<int>(c.constituent), c.number);
        EXPECT_EQ(ConstituentNames[static_cast<std::size_t>(c.number)], c.name);
        EXPECT_EQ(constituentNumber(c.name), c.number);

        // The values go in through the raw index and come out through H and k. They differ, so an
        // accessor that read the other array or a neighbouring slot would fail.
        HarmonicConstants constants;
        constants.amplitude[static_cast<std::size_t>(c.number)] = 1.25;
        constants.epoch[static_cast<std::size_t>(c.number)] = -400.5;
        EXPECT_EQ(constants.H(c.constituent), 1.25);
        EXPECT_EQ(constants.k(c.constituent), -400.5);
    }
}

TEST(ConstituentsTest, NamesAreUniqueUpperCaseAndDigits) {
    std::set<std::string_view> seen;
    for (int number = 1; number <= constituentCount; ++number) {
        const std::string_view name = ConstituentNames[static_cast<std::size_t>(number)];
        SCOPED_TRACE(number);
        // An empty name would pass the character loop below without a single check, so it ends the
        // test here.
        ASSERT_FALSE(name.empty());
        for (char character : name) {
            // std::isupper and std::isdigit are undefined for a negative argument, which a plain
            // char can be.
            const unsigned char code = static_cast<unsigned char>(character);
            EXPECT_TRUE(std::isupper(code) || std::isdigit(code)) << name;
        }
        // insert gives false in second when an earlier number already has this name.
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        EXPECT_EQ(constituentNumber(name), number);
    }
}

// Names match exactly, case and length included.
TEST(ConstituentsTest, OnlyExactNamesMatch) {
    using std::string_view_literals::operator""sv;
    // A NUL before a name, and names longer than any constituent's, never match one.
    const std::string_view unknown[] = {"m2",
                                        "M2 ",
                                        " M2",
                                        "M",
                                        "",
                                        "MS44",
                                        "2n2",
                                        "Z0",
                                        "\0M2"sv,
                                        "\0\0\0\0\0\0M2"sv,
                                        "\0\0\0\0\0\0\0\0M2"sv,
                                        "M2M2M2M2M2"};
    // The sv literals carry their length, so their leading NULs reach the lookup; a plain literal
    // would end at its first NUL.
    for (std::string_view name : unknown) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(constituentNumber(name).has_value());
    }
}

}  // namespace
}  // namespace estuvane
