/*
 * Tests the conversion of phases between the Greenwich, local and zone conventions, and the table
 * of speeds and species behind it. Worked values fix the signs for west and east longitudes, and
 * round trips then cover the whole table. The last test compares that table with a shared CSV list
 * and is skipped when the list can't be opened.
 */
#include "phase_conventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "constituents.h"

namespace estuvane {
namespace {

TEST(ConvertPhase, TheWorkedExamplesOfTheAstronomy) {
    // 70 W on zone +5 with kappa'(M2) = 100: G = 100 + 5 * 28.9841042 = 244.92 and
    // kappa = 244.92 - 2 * 70 = 104.92.
    const int m2 = static_cast<int>(Constituent::M2);
    const double zone = 100.0;
    const double greenwich = 100.0 + 5.0 * 28.9841042341;
    EXPECT_NEAR(convertPhase(zone, PhaseConvention::zone, PhaseConvention::greenwich, m2, 70, 5),
                greenwich, 1e-12);
    EXPECT_NEAR(convertPhase(zone, PhaseConvention::zone, PhaseConvention::local, m2, 70, 5),
                greenwich - 140.0, 1e-12);
    // 139.77 E on zone -9: G = kappa' - 9 a and kappa = G + species * 139.77.
    const int k1 = static_cast<int>(Constituent::K1);
    // East longitudes and zones are negative. Here G = 200 - 135.37 = 64.63 and kappa = 64.63 +
    // 139.77 = 204.40; the added 720 keeps the argument of fmod positive.
    const double expectedG = std::fmod(200.0 - 9.0 * 15.0410686390 + 720.0, 360.0);
    EXPECT_NEAR(
        convertPhase(200.0, PhaseConvention::zone, PhaseConvention::greenwich, k1, -139.77, -9),
        expectedG, 1e-12);
    EXPECT_NEAR(convertPhase(200.0, PhaseConvention::zone, PhaseConvention::local, k1, -139.77, -9),
                std::fmod(expectedG + 139.77, 360.0), 1e-12);
}

TEST(ConvertPhase, EveryConventionRoundTripsForEveryConstituent) {
    const PhaseConvention all[] = {PhaseConvention::greenwich, PhaseConvention::local,
                                   PhaseConvention::zone};
    for (int number = 1; number <= constituentCount; ++number) {
        for (PhaseConvention from : all) {
            for (PhaseConvention to : all) {
                SCOPED_TRACE(std::string(ConstituentNames[static_cast<std::size_t>(number)]));
                // Offsets can exceed a turn: M8 from Greenwich to zone gives 123.4 - 927.49 =
                // -804.09, which reduces to 275.91.
                const double there = convertPhase(123.4, from, to, number, 122.34, 8);
                EXPECT_GE(there, 0.0);
                EXPECT_LT(there, 360.0);
                const double back = convertPhase(there, to, from, number, 122.34, 8);
                // The remainder measures the difference around the circle, so whole turns count as
                // none.
                EXPECT_NEAR(std::remainder(back - 123.4, 360.0), 0.0, 1e-9);
            }
        }
    }
}

// The table's speeds and species are the astronomy's, name for name and in the station
// file's order.
TEST(ConstituentSpeed, AgreesWithTheConstituentList) {
    std::ifstream csv(std::string(ESTUVANE_SOURCE_DIR) + "/../shared/astro/constituents.csv");
    if (!csv) GTEST_SKIP() << "no shared constituent list beside the source tree";
    std::string line;
    std::getline(csv, line);  // the header
    int number = 0;
    while (std::getline(csv, line)) {
        // Counting starts at 1 because entry 0 of the speed table is unused.
        ++number;
        std::istringstream fields(line);
        std::string name, speed, species;
        std::getline(fields, name, ',');
        std::getline(fields, speed, ',');
        std::getline(fields, species, ',');
        SCOPED_TRACE(name);
        EXPECT_EQ(constituentSpeed(number).name, name);
        EXPECT_EQ(ConstituentNames[static_cast<std::size_t>(number)], name);
        // Exact equality works because the same decimal text gives the same double in the table
        // and through stod.
        EXPECT_EQ(constituentSpeed(number).speedDegreesPerHour, std::stod(speed));
        EXPECT_EQ(constituentSpeed(number).species, std::stoi(species));
    }
    // Without this count, a list that ends early would pass on the rows it has.
    EXPECT_EQ(number, constituentCount);
}

}  // namespace
}  // namespace estuvane
