#include "base/constituents.h"

#include <cstdint>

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

namespace {

// A name of at most eight bytes as one number, its bytes in order: two names of the
// same length are equal exactly when their numbers are. Every constituent name fits.
constexpr std::size_t packedNameBytes = 8;
std::uint64_t packedName(std::string_view name) {
    std::uint64_t packed = 0;
    for (const char c : name) packed = packed << 8 | static_cast<unsigned char>(c);
    return packed;
}

struct PackedName {
    std::uint64_t packed = 0;
    std::size_t length = 0;
};

}  // namespace

std::optional<int> constituentNumber(std::string_view name) {
    // Every station line asks, so the names are compared as numbers, not as texts.
    static const std::array<PackedName, constituentCount + 1> packedNames = [] {
        std::array<PackedName, constituentCount + 1> names{};
        for (std::size_t number = 1; number <= constituentCount; ++number) {
            names[number] = {packedName(ConstituentNames[number]), ConstituentNames[number].size()};
        }
        return names;
    }();
    if (name.size() > packedNameBytes || name.empty()) return std::nullopt;
    const std::uint64_t packed = packedName(name);
    for (int number = 1; number <= constituentCount; ++number) {
        const PackedName& known = packedNames[static_cast<std::size_t>(number)];
        if (known.packed == packed && known.length == name.size()) return number;
    }
    return std::nullopt;
}

}  // namespace estuvane
