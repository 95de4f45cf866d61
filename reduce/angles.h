// Angle arithmetic in degrees shared by every reduction.
#pragma once

#include "reduce/step.h"

namespace estuvane {

inline constexpr double radiansPerDegree = 0.017453292519943295;  // pi/180, nearest double
inline constexpr double halfPi = 1.5707963267948966;

// The angle reduced to one turn: angle - floor(angle/360) * 360, in [0, 360] (360 only
// for tiny negative angles such as -1E-20, where 360 - 1E-20 rounds to 360). Beyond
// 1E15 degrees, where q * 360 is no longer exact, the exact remainder in [0, 360).
double normalizeDegrees(double angleDegrees);
double cosDeg(double angleDegrees);  // cos(angle * pi/180), no reduction beforehand
double sinDeg(double angleDegrees);  // sin(angle * pi/180), no reduction beforehand

// Radians in [-pi/2, 3pi/2) whose tangent is y/x, in the quadrant of (x, y); x = 0 is
// replaced by 2E-35 (single precision). Fails with 6 when y / x overflows.
std::expected<double, ErrorNumber> quadrantArctangent(double y, double x);

// The same functions on checked values, for use inside a reduction step.
Checked normalizeDegrees(const Checked& angleDegrees);
Checked cosDeg(const Checked& angleDegrees);
Checked sinDeg(const Checked& angleDegrees);
Checked quadrantArctangent(const Checked& y, const Checked& x);

}  // namespace estuvane
