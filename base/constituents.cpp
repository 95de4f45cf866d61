#include "base/constituents.h"

namespace estuvane {

// clang-format off
const std::array<std::string_view, constituentCount + 1> ConstituentNames = {
    "",                                                                  // no constituent 0
    "M2",  "S2",  "N2",   "K1",  "M4",  "O1",   "M6",  "MK3", "S4",  "MN4",   //  1..10
    "NU2", "S6",  "MU2",  "2N2", "OO1", "LDA2", "S1",  "M1",  "J1",  "MM",    // 11..20
    "SSA", "SA",  "MSF",  "MF",  "RHO1", "Q1",  "T2",  "R2",  "2Q1", "P1",    // 21..30
    "2SM2", "M3", "L2",   "2MK3", "K2", "M8",   "MS4",                        // 31..37
};
// clang-format on

std::optional<int> constituentNumber(std::string_view name) {
    for (int number = 1; number <= constituentCount; ++number) {
        if (ConstituentNames[static_cast<std::size_t>(number)] == name) return number;
    }
    return std::nullopt;
}

}  // namespace estuvane
