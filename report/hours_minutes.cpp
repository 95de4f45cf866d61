#include "report/hours_minutes.h"

#include <cmath>

namespace estuvane {
namespace {

constexpr double halfMinuteHours = 0.008333333333333333;  // 1/120 hour

// count is a whole number from 0 to 99.
std::string twoDigits(int count) {
    return {static_cast<char>('0' + count / 10), static_cast<char>('0' + count % 10)};
}

}  // namespace

/*
 * Half a minute is added before both truncations, so that floor gives the nearest
 * minute: 9.995 h + 1/120 h = 10.00333 h gives 10:00, and 9.99 h gives 09:59.
 *
 * Only the last two digits of the whole hours are shown (123.5 h gives 23:30), so the
 * hours stay a double: floor of a double is exact, fmod by 100 is exact, and no
 * interval however large can overflow an integer on the way. From 2^52 hours on every
 * double is whole, so the minutes there are 0. (y - hours) * 60 stays below 60: the
 * fraction is at most 1 - 2^-53, and 60 times that rounds to a double below 60.
 */
std::string formatHoursMinutes(double hours) {
    const char sign = hours < 0.0 ? '-' : '+';
    if (!std::isfinite(hours)) return std::string(1, sign) + "**:**";  // never stored
    const double y = std::fabs(hours) + halfMinuteHours;
    const double wholeHours = std::floor(y);
    const double minutes = std::floor((y - wholeHours) * 60.0);
    const auto lastTwoHourDigits = static_cast<int>(std::fmod(wholeHours, 100.0));
    return std::string(1, sign) + twoDigits(lastTwoHourDigits) + ":" +
           twoDigits(static_cast<int>(minutes));
}

}  // namespace estuvane
