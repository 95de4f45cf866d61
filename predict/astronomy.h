// The astronomy of the 37 tidal constituents: speeds, equilibrium arguments V0 and node
// factors f and corrections u, from one table of their make-up that the code walks.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/tide_time.h"

namespace estuvane {

inline constexpr std::size_t tideConstituentCount = 37;

// The base constituents whose node factor and correction have a formula of their own;
// every other lunar constituent takes a product of them.
enum class NodeBase { M2, O1, J1, OO1, MM, MF, M3, K1, K2, L2, M1 };

// One base with its multiplicity in a compound (negative when subtracted): the compound
// has f = product f(base)^|multiplicity| and u = sum multiplicity * u(base).
struct NodeTerm {
    NodeBase base = NodeBase::M2;
    int multiplicity = 0;  // 0: no term
};

// A constituent's make-up. V0 = sum coefficient * angle over the fundamental angles T, s,
// h, p, N, p1, plus 90 * quarterTurns degrees.
struct ConstituentAstronomy {
    std::string_view name;  // as in station files: "M2", "2MK3", "LDA2"
    double speedDegreesPerHour;
    std::array<int, 6> coefficients;  // of T, s, h, p, N, p1; the first is the species
    int quarterTurns;
    std::array<NodeTerm, 2> nodeTerms;  // none for a purely solar constituent (f 1, u 0)

    int species() const { return coefficients[0]; }
};

// The 37 constituents in the order of the station file (M2, S2, N2, K1, ... MS4).
extern const std::array<ConstituentAstronomy, tideConstituentCount> constituentTable;

// The six fundamental angles at an instant, in degrees reduced to [0, 360).
struct FundamentalAngles {
    double sunHourAngle = 0.0;   // T, of the mean sun at Greenwich
    double moonLongitude = 0.0;  // s, mean longitude of the moon
    double sunLongitude = 0.0;   // h, mean longitude of the sun
    double lunarPerigee = 0.0;   // p
    double lunarNode = 0.0;      // N, longitude of the moon's ascending node
    double solarPerigee = 0.0;   // p1
};
FundamentalAngles fundamentalAnglesAt(UtcHours instant);

// Node factor f (dimensionless, 0.5..2 for the tide's constituents) and node correction
// u (degrees, in [-180, 180)) of one constituent.
struct NodeFactor {
    double f = 1.0;
    double uDegrees = 0.0;
};

// The astronomy of every constituent at one instant: f, u and V0 (degrees, [0, 360)).
struct InstantArguments {
    std::array<NodeFactor, tideConstituentCount> node{};
    std::array<double, tideConstituentCount> equilibriumDegrees{};
};
InstantArguments instantArgumentsAt(UtcHours instant);

// The year convention of a prediction run year by year: f and u at the middle of the
// calendar year, V0 at 00:00 UTC on 1 January; t counts hours from that instant.
struct YearArguments {
    int year = 1900;
    UtcHours startUtcHours;  // 00:00 UTC on 1 January
    UtcHours endUtcHours;    // 00:00 UTC on 1 January of the next year
    std::array<double, tideConstituentCount> nodeFactor{};
    // V0 + u, degrees in [0, 360)
    std::array<double, tideConstituentCount> equilibriumPlusNodeDegrees{};
};
// For any year; the prediction itself accepts 1900..2100.
YearArguments yearArgumentsOf(int year);

// Angles in degrees reduced to [0, 360) and to [-180, 180).
double reducedDegrees(double degrees);
double signedDegrees(double degrees);

}  // namespace estuvane
