// The local date of the report's title line, from the system's clock and zone.
#pragma once

#include <string>

namespace estuvane {

// "yyyy/mm/dd" of the local date now; "0000/00/00" when the system cannot tell it.
std::string todayAsReportDate();

}  // namespace estuvane
