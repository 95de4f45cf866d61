// The 37 tidal constituents the program knows, and the store of one station's
// harmonic constants (amplitude H and epoch k of each).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace estuvane {

inline constexpr int constituentCount = 37;

// Constituent numbers 1..37: the place of each name in ConstituentNames.
enum class Constituent : int {
    M2 = 1,
    S2 = 2,
    N2 = 3,
    K1 = 4,
    M4 = 5,
    O1 = 6,
    M6 = 7,
    MK3 = 8,
    S4 = 9,
    MN4 = 10,
    NU2 = 11,
    S6 = 12,
    MU2 = 13,
    N2N2 = 14,
    OO1 = 15,
    LDA2 = 16,
    S1 = 17,
    M1 = 18,
    J1 = 19,
    MM = 20,
    SSA = 21,
    SA = 22,
    MSF = 23,
    MF = 24,
    RHO1 = 25,
    Q1 = 26,
    T2 = 27,
    R2 = 28,
    Q2Q1 = 29,
    P1 = 30,
    S2SM2 = 31,
    M3 = 32,
    L2 = 33,
    M2MK3 = 34,
    K2 = 35,
    M8 = 36,
    MS4 = 37,
};

// Index 0 is unused so that entry i is constituent number i.
extern const std::array<std::string_view, constituentCount + 1> ConstituentNames;

// The number of the constituent whose name equals `name` exactly (case and length),
// or nothing when no entry does.
std::optional<int> constituentNumber(std::string_view name);

// Amplitudes in the station's height unit, epochs in degrees as read (not reduced);
// indexed by constituent number 1..37, index 0 unused. All 0 after a reset.
struct HarmonicConstants {
    std::array<double, constituentCount + 1> amplitude{};
    std::array<double, constituentCount + 1> epoch{};

    double H(Constituent c) const { return amplitude[static_cast<std::size_t>(c)]; }
    double k(Constituent c) const { return epoch[static_cast<std::size_t>(c)]; }
};

}  // namespace estuvane
