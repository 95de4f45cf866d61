#include "predict/astronomy.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace estuvane {

/*
 * Time is counted in days d from 1899-12-31 12:00 UT (Julian date 2415020.0), and in
 * Julian centuries Tc = d / 36525. UTC is used directly: dynamical time would move the
 * moon's longitude by about 0.01 degree, nothing a height shows.
 *
 * The mean longitudes s, h, p, N, p1 are polynomials of Tc; T is the hour angle of the
 * mean sun at Greenwich, 180 degrees at 00:00 UTC and 15 degrees more each hour.
 *
 * From the node N alone (obliquity w = 23.452, inclination of the moon's orbit to the
 * ecliptic i = 5.145 degrees):
 *   cos I = cos i cos w - sin i sin w cos N            inclination of the orbit to the equator
 *   nu    = atan2(sin i sin N, cos i sin w + sin i cos w cos N)
 *   N-xi  = atan2(sin w sin N / sin I, cos N cos nu + sin N sin nu cos w)
 *   nu'   = atan2(sin 2I sin nu, sin 2I cos nu + 0.3347)              (K1)
 *   2nu'' = atan2(sin^2 I sin 2nu, sin^2 I cos 2nu + 0.0727)          (K2)
 * and with the perigee measured from the orbit's crossing of the equator, P = p - xi:
 *   R = atan2(sin 2P, 1 / (6 tan^2(I/2)) - cos 2P)                   (L2)
 *   Q = atan2(0.483 sin P, cos P)                                   (M1; a full turn per
 *                                                                     turn of P)
 * The base node factors and corrections are the main terms of the nodal modulation of
 * each constituent's coefficient in the development of the potential, divided by its
 * mean value over a node cycle (the constants 0.9154, 0.3800, ...).
 */

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double hoursPerDay = 24.0;
constexpr double daysPerCentury = 36525.0;
// 1900-01-01 00:00 UTC is half a day after 1899-12-31 12:00 UT.
constexpr double referenceDayOffset = 0.5;

constexpr double obliquityDegrees = 23.452;
constexpr double lunarInclinationDegrees = 5.145;

// A polynomial c0 + c1 Tc + c2 Tc^2 + c3 Tc^3, degrees.
struct AnglePolynomial {
    double c0, c1, c2, c3;
    double at(double centuries) const {
        return c0 + centuries * (c1 + centuries * (c2 + centuries * c3));
    }
};

constexpr AnglePolynomial moonLongitudePolynomial{270.434164, 481267.8831, -0.001133, 0.0000019};
constexpr AnglePolynomial sunLongitudePolynomial{279.696678, 36000.768925, 0.0003025, 0.0};
constexpr AnglePolynomial lunarPerigeePolynomial{334.329556, 4069.034033, -0.010325, -0.0000125};
constexpr AnglePolynomial lunarNodePolynomial{259.183275, -1934.142008, 0.002078, 0.0000022};
constexpr AnglePolynomial solarPerigeePolynomial{281.220833, 1.719175, 0.000453, 0.0000033};

constexpr NodeTerm none{};
constexpr NodeTerm term(NodeBase base, int multiplicity) {
    return NodeTerm{base, multiplicity};
}
using enum NodeBase;

double sinDegrees(double x) {
    return std::sin(x * degree);
}
double cosDegrees(double x) {
    return std::cos(x * degree);
}
double atan2Degrees(double y, double x) {
    return std::atan2(y, x) / degree;
}

// The node factor and correction of every base at one instant, indexed by NodeBase.
std::array<NodeFactor, 11> baseNodeFactors(const FundamentalAngles& angles) {
    const double w = obliquityDegrees;
    const double i = lunarInclinationDegrees;
    const double node = angles.lunarNode;
    const double cosI =
        cosDegrees(i) * cosDegrees(w) - sinDegrees(i) * sinDegrees(w) * cosDegrees(node);
    const double inclination = std::acos(cosI) / degree;
    const double nu = atan2Degrees(
        sinDegrees(i) * sinDegrees(node),
        cosDegrees(i) * sinDegrees(w) + sinDegrees(i) * cosDegrees(w) * cosDegrees(node));
    const double nMinusXi = atan2Degrees(
        sinDegrees(w) * sinDegrees(node) / sinDegrees(inclination),
        cosDegrees(node) * cosDegrees(nu) + sinDegrees(node) * sinDegrees(nu) * cosDegrees(w));
    const double xi = signedDegrees(node - nMinusXi);
    const double sinI = sinDegrees(inclination);
    const double sin2I = sinDegrees(2.0 * inclination);
    const double cosHalfI = cosDegrees(inclination / 2.0);
    const double sinHalfI = sinDegrees(inclination / 2.0);
    const double tanHalfI = sinHalfI / cosHalfI;
    const double nuPrime = atan2Degrees(sin2I * sinDegrees(nu), sin2I * cosDegrees(nu) + 0.3347);
    const double twoNuSecond = atan2Degrees(sinI * sinI * sinDegrees(2.0 * nu),
                                            sinI * sinI * cosDegrees(2.0 * nu) + 0.0727);
    const double perigee = angles.lunarPerigee - xi;  // P, from the crossing
    const double correctionL2 = atan2Degrees(
        sinDegrees(2.0 * perigee), 1.0 / (6.0 * tanHalfI * tanHalfI) - cosDegrees(2.0 * perigee));
    const double correctionM1 = atan2Degrees(0.483 * sinDegrees(perigee), cosDegrees(perigee));

    std::array<NodeFactor, 11> base{};
    auto set = [&base](NodeBase which, double f, double u) {
        base[static_cast<std::size_t>(which)] = NodeFactor{f, u};
    };
    const double fM2 = std::pow(cosHalfI, 4) / 0.9154;
    const double uM2 = 2.0 * xi - 2.0 * nu;
    const double fO1 = sinI * cosHalfI * cosHalfI / 0.3800;
    const double uO1 = 2.0 * xi - nu;
    set(M2, fM2, uM2);
    set(O1, fO1, uO1);
    set(J1, sin2I / 0.7214, -nu);
    set(OO1, sinI * sinHalfI * sinHalfI / 0.01640, -2.0 * xi - nu);
    set(MM, (2.0 / 3.0 - sinI * sinI) / 0.5021, 0.0);
    set(MF, sinI * sinI / 0.1578, -2.0 * xi);
    set(M3, std::pow(cosHalfI, 6) / 0.8758, 3.0 * xi - 3.0 * nu);
    set(K1, std::sqrt(0.8965 * sin2I * sin2I + 0.6001 * sin2I * cosDegrees(nu) + 0.1006), -nuPrime);
    set(K2,
        std::sqrt(19.0444 * std::pow(sinI, 4) + 2.7702 * sinI * sinI * cosDegrees(2.0 * nu) +
                  0.0981),
        -twoNuSecond);
    const double tan2 = tanHalfI * tanHalfI;
    set(L2, fM2 * std::sqrt(1.0 - 12.0 * tan2 * cosDegrees(2.0 * perigee) + 36.0 * tan2 * tan2),
        uM2 - correctionL2);
    set(M1, fO1 * std::sqrt(2.310 + 1.435 * cosDegrees(2.0 * perigee)), xi - nu + correctionM1);
    return base;
}

std::array<NodeFactor, tideConstituentCount> nodeFactorsAt(const FundamentalAngles& angles) {
    const std::array<NodeFactor, 11> base = baseNodeFactors(angles);
    std::array<NodeFactor, tideConstituentCount> node{};
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        double f = 1.0;
        double u = 0.0;
        for (const NodeTerm& t : constituentTable[j].nodeTerms) {
            if (t.multiplicity == 0) continue;
            const NodeFactor& b = base[static_cast<std::size_t>(t.base)];
            f *= std::pow(b.f, std::abs(t.multiplicity));
            u += t.multiplicity * b.uDegrees;
        }
        node[j] = NodeFactor{f, signedDegrees(u)};
    }
    return node;
}

std::array<double, tideConstituentCount> equilibriumArgumentsAt(const FundamentalAngles& a) {
    const std::array<double, 6> angle{a.sunHourAngle, a.moonLongitude, a.sunLongitude,
                                      a.lunarPerigee, a.lunarNode,     a.solarPerigee};
    std::array<double, tideConstituentCount> v0{};
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        const ConstituentAstronomy& c = constituentTable[j];
        double sum = 90.0 * c.quarterTurns;
        for (std::size_t k = 0; k < angle.size(); ++k) sum += c.coefficients[k] * angle[k];
        v0[j] = reducedDegrees(sum);
    }
    return v0;
}

}  // namespace

// clang-format off
constexpr std::array<ConstituentAstronomy, tideConstituentCount> constituentTable = {{
    //  name    speed deg/h      T   s   h   p  N  p1  90s  node terms
    {"M2",   28.9841042341, { 2, -2,  2,  0, 0,  0},  0, {term(M2, 1), none}},
    {"S2",   30.0000000000, { 2,  0,  0,  0, 0,  0},  0, {none, none}},
    {"N2",   28.4397295489, { 2, -3,  2,  1, 0,  0},  0, {term(M2, 1), none}},
    {"K1",   15.0410686390, { 1,  0,  1,  0, 0,  0}, -1, {term(K1, 1), none}},
    {"M4",   57.9682084683, { 4, -4,  4,  0, 0,  0},  0, {term(M2, 2), none}},
    {"O1",   13.9430355952, { 1, -2,  1,  0, 0,  0},  1, {term(O1, 1), none}},
    {"M6",   86.9523127024, { 6, -6,  6,  0, 0,  0},  0, {term(M2, 3), none}},
    {"MK3",  44.0251728731, { 3, -2,  3,  0, 0,  0}, -1, {term(M2, 1), term(K1, 1)}},
    {"S4",   60.0000000000, { 4,  0,  0,  0, 0,  0},  0, {none, none}},
    {"MN4",  57.4238337831, { 4, -5,  4,  1, 0,  0},  0, {term(M2, 2), none}},
    {"NU2",  28.5125831535, { 2, -3,  4, -1, 0,  0},  0, {term(M2, 1), none}},
    {"S6",   90.0000000000, { 6,  0,  0,  0, 0,  0},  0, {none, none}},
    {"MU2",  27.9682084683, { 2, -4,  4,  0, 0,  0},  0, {term(M2, 1), none}},
    {"2N2",  27.8953548637, { 2, -4,  2,  2, 0,  0},  0, {term(M2, 1), none}},
    {"OO1",  16.1391016828, { 1,  2,  1,  0, 0,  0}, -1, {term(OO1, 1), none}},
    {"LDA2", 29.4556253148, { 2, -1,  0,  1, 0,  0},  2, {term(M2, 1), none}},
    {"S1",   15.0000000000, { 1,  0,  0,  0, 0,  0},  0, {none, none}},
    {"M1",   14.4966939538, { 1, -1,  1,  0, 0,  0}, -1, {term(M1, 1), none}},
    {"J1",   15.5854433242, { 1,  1,  1, -1, 0,  0}, -1, {term(J1, 1), none}},
    {"MM",    0.5443746852, { 0,  1,  0, -1, 0,  0},  0, {term(MM, 1), none}},
    {"SSA",   0.0821372779, { 0,  0,  2,  0, 0,  0},  0, {none, none}},
    {"SA",    0.0410686390, { 0,  0,  1,  0, 0,  0},  0, {none, none}},
    {"MSF",   1.0158957659, { 0,  2, -2,  0, 0,  0},  0, {term(M2, -1), none}},
    {"MF",    1.0980330438, { 0,  2,  0,  0, 0,  0},  0, {term(MF, 1), none}},
    {"RHO1", 13.4715145145, { 1, -3,  3, -1, 0,  0},  1, {term(O1, 1), none}},
    {"Q1",   13.3986609099, { 1, -3,  1,  1, 0,  0},  1, {term(O1, 1), none}},
    {"T2",   29.9589333222, { 2,  0, -1,  0, 0,  1},  0, {none, none}},
    {"R2",   30.0410666778, { 2,  0,  1,  0, 0, -1},  2, {none, none}},
    {"2Q1",  12.8542862247, { 1, -4,  1,  2, 0,  0},  1, {term(O1, 1), none}},
    {"P1",   14.9589313610, { 1,  0, -1,  0, 0,  0},  1, {none, none}},
    {"2SM2", 31.0158957659, { 2,  2, -2,  0, 0,  0},  0, {term(M2, -1), none}},
    {"M3",   43.4761563512, { 3, -3,  3,  0, 0,  0},  0, {term(M3, 1), none}},
    {"L2",   29.5284789194, { 2, -1,  2, -1, 0,  0},  2, {term(L2, 1), none}},
    {"2MK3", 42.9271398293, { 3, -4,  3,  0, 0,  0},  1, {term(M2, 2), term(K1, -1)}},
    {"K2",   30.0821372779, { 2,  0,  2,  0, 0,  0},  0, {term(K2, 1), none}},
    {"M8",  115.9364169366, { 8, -8,  8,  0, 0,  0},  0, {term(M2, 4), none}},
    {"MS4",  58.9841042341, { 4, -2,  2,  0, 0,  0},  0, {term(M2, 1), none}},
}};
// clang-format on

double reducedDegrees(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;  // a tiny negative remainder rounds up to 360
    return r;
}

double signedDegrees(double degrees) {
    double r = reducedDegrees(degrees);
    if (r >= 180.0) r -= 360.0;
    return r;
}

FundamentalAngles fundamentalAnglesAt(UtcHours instant) {
    const double d = instant.hoursSince1900() / hoursPerDay + referenceDayOffset;
    const double centuries = d / daysPerCentury;
    return FundamentalAngles{
        reducedDegrees(360.0 * (d - std::floor(d))),
        reducedDegrees(moonLongitudePolynomial.at(centuries)),
        reducedDegrees(sunLongitudePolynomial.at(centuries)),
        reducedDegrees(lunarPerigeePolynomial.at(centuries)),
        reducedDegrees(lunarNodePolynomial.at(centuries)),
        reducedDegrees(solarPerigeePolynomial.at(centuries)),
    };
}

InstantArguments instantArgumentsAt(UtcHours instant) {
    const FundamentalAngles angles = fundamentalAnglesAt(instant);
    return InstantArguments{nodeFactorsAt(angles), equilibriumArgumentsAt(angles)};
}

namespace {

YearArguments computedYearArguments(int year) {
    YearArguments arguments;
    arguments.year = year;
    arguments.startUtcHours = yearStartUtcHours(year);
    arguments.endUtcHours = yearStartUtcHours(year + 1);
    const UtcHours middle = midpointOf(arguments.startUtcHours, arguments.endUtcHours);
    const std::array<NodeFactor, tideConstituentCount> node =
        nodeFactorsAt(fundamentalAnglesAt(middle));
    const std::array<double, tideConstituentCount> v0 =
        equilibriumArgumentsAt(fundamentalAnglesAt(arguments.startUtcHours));
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        arguments.nodeFactor[j] = node[j].f;
        arguments.equilibriumPlusNodeDegrees[j] = reducedDegrees(v0[j] + node[j].uDegrees);
    }
    return arguments;
}

}  // namespace

YearArguments yearArgumentsOf(int year) {
    // Kept on each thread once computed (some 17,000 instructions a year): the scan, the
    // mean of the hourly heights and a span's own lists ask for the same years again.
    constexpr int firstKept = 1900, lastKept = 2101;
    if (year < firstKept || year > lastKept) return computedYearArguments(year);
    thread_local std::array<std::unique_ptr<const YearArguments>, lastKept - firstKept + 1> kept;
    std::unique_ptr<const YearArguments>& slot = kept[static_cast<std::size_t>(year - firstKept)];
    if (!slot) slot = std::make_unique<const YearArguments>(computedYearArguments(year));
    return *slot;
}

}  // namespace estuvane
