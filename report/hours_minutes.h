// Hours as sign, two hour digits, colon and two minute digits.
#pragma once

#include <string>

namespace estuvane {

// Always six characters: "+03:27" for 3.45 hours, "-00:13" for -0.2097522. The time is
// rounded to the nearest minute; hours beyond two digits keep their last two.
std::string formatHoursMinutes(double hours);

}  // namespace estuvane
