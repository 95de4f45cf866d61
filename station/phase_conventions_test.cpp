/*
 * Checks convertPhase and the speed and species lookups behind it. Worked examples on both sides
 * of Greenwich fix the signs of the longitude and zone terms, which round trips alone would not
 * catch, since a sign wrong in both directions cancels. The round trips then cover every
 * constituent and pair of conventions, and the last test pins selected table entries.
 */
#include "station/phase_conventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/constituents.h"

namespace estuvane {
namespace {

TEST(ConvertPhase, TheWorkedExamplesOfTheAstronomy) {
    // 70 W on zone +5 with kappa'(M2) = 100: G = 100 + 5 * 28.9841042 = 244.92 and
    // kappa = 244.92 - 2 * 70 = 104.92.
    const int m2 = static_cast<int>(Constituent::M2);
    const double zone = 100.0;
    const double greenwich = 100.0 + 5.0 * 28.9841042341;
    EXPECT_NEAR(convertPhase(zone, PhaseConvention::zone, PhaseConvention::greenwich, m2,
                             Longitude::fromWestDegrees(70), ZoneOffset::fromWestHours(5)),
                greenwich, 1e-12);
    EXPECT_NEAR(convertPhase(zone, PhaseConvention::zone, PhaseConvention::local, m2,
                             Longitude::fromWestDegrees(70), ZoneOffset::fromWestHours(5)),
                greenwich - 140.0, 1e-12);
    // 139.77 E on zone -9: G = kappa' - 9 a and kappa = G + species * 139.77.
    const int k1 = static_cast<int>(Constituent::K1);
    // East values enter as negative west ones, so the zone term is subtracted: 200 - 135.37 =
    // 64.63. std::fmod keeps the sign of its first argument, so the added 720 guards against a
    // negative result without changing the angle.
    const double expectedG = std::fmod(200.0 - 9.0 * 15.0410686390 + 720.0, 360.0);
    EXPECT_NEAR(convertPhase(200.0, PhaseConvention::zone, PhaseConvention::greenwich, k1,
                             Longitude::fromEastDegrees(139.77), ZoneOffset::fromEastHours(9)),
                expectedG, 1e-12);
    // K1 has species 1, so the longitude counts once: 64.63 + 139.77 = 204.40.
    EXPECT_NEAR(convertPhase(200.0, PhaseConvention::zone, PhaseConvention::local, k1,
                             Longitude::fromEastDegrees(139.77), ZoneOffset::fromEastHours(9)),
                std::fmod(expectedG + 139.77, 360.0), 1e-12);
}

TEST(ConvertPhase, EveryConventionRoundTripsForEveryConstituent) {
    const PhaseConvention all[] = {PhaseConvention::greenwich, PhaseConvention::local,
                                   PhaseConvention::zone};
    for (int number = 1; number <= constituentCount; ++number) {
        for (PhaseConvention from : all) {
            // Includes from equal to to, where the phase must come back unchanged.
            for (PhaseConvention to : all) {
                SCOPED_TRACE(std::string(ConstituentNames[static_cast<std::size_t>(number)]));
                const double there =
                    convertPhase(123.4, from, to, number, Longitude::fromWestDegrees(122.34),
                                 ZoneOffset::fromWestHours(8));
                // The result must be reduced to [0, 360) even when the terms added or taken away
                // span several turns.
                EXPECT_GE(there, 0.0);
                EXPECT_LT(there, 360.0);
                const double back =
                    convertPhase(there, to, from, number, Longitude::fromWestDegrees(122.34),
                                 ZoneOffset::fromWestHours(8));
                // The remainder lies within 180 degrees of zero, so a difference of nearly a full
                // turn counts as nearly none.
                EXPECT_NEAR(std::remainder(back - 123.4, 360.0), 0.0, 1e-9);
            }
        }
    }
}

// The speeds and species come in the station file's order, name for name.
TEST(ConstituentSpeed, FollowsTheStationFilesOrder) {
    // One case for each species 0 to 4 and the highest, 8, so a shifted or swapped table entry
    // shows up as a wrong speed or species.
    const struct {
        Constituent constituent;
        int species;
        double speed;
    } cases[] = {
        {Constituent::M2, 2, 28.9841042341},  {Constituent::K1, 1, 15.0410686390},
        {Constituent::SA, 0, 0.0410686390},   {Constituent::M8, 8, 115.9364169366},
        {Constituent::MS4, 4, 58.9841042341}, {Constituent::M2MK3, 3, 42.9271398293},
    };
    for (const auto& row : cases) {
        const int number = static_cast<int>(row.constituent);
        SCOPED_TRACE(std::string(ConstituentNames[static_cast<std::size_t>(number)]));
        // Compared exactly: the table must hold these very decimals. M8 is not four times the M2
        // literal, which would end in 364 instead of 366.
        EXPECT_EQ(constituentSpeedDegreesPerHour(number), row.speed);
        EXPECT_EQ(constituentSpecies(number), row.species);
    }
}

}  // namespace
}  // namespace estuvane
