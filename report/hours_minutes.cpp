#include "hours_minutes.h"

#include <cmath>
#include <cstdint>

namespace estuvane {
namespace {

constexpr double halfMinuteHours = 0.008333333333333333;  // 1/120 hour

std::string twoDigits(std::int64_t n) {
    const auto lastTwo = static_cast<int>(n % 100);
    return {static_cast<char>('0' + lastTwo / 10), static_cast<char>('0' + lastTwo % 10)};
}

}  // namespace

/*
 * Half a minute is added before both truncations, so that floor gives the nearest
 * minute: 9.995 h + 1/120 h = 10.00333 h gives 10:00, 9.99 h gives 09:59. The whole
 * hours are kept as a 64-bit count (a report never shows more than their last two
 * digits), so no interval, however large, overflows them.
 */
std::string formatHoursMinutes(double hours) {
    const char sign = hours < 0.0 ? '-' : '+';
    const double y = std::fabs(hours) + halfMinuteHours;
    // Beyond 2^62 hours every double is whole: no minutes, and the last two digits of
    // the count are those of the exact value modulo 100.
    const double wholeHours = std::floor(y);
    const double minutes = std::floor((y - wholeHours) * 60.0);
    const auto hourDigits = static_cast<std::int64_t>(std::fmod(wholeHours, 100.0));
    const auto minuteCount = static_cast<std::int64_t>(minutes);
    return std::string(1, sign) + twoDigits(hourDigits) + ":" + twoDigits(minuteCount);
}

}  // namespace estuvane
