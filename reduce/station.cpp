/*
 * Assigns a freshly constructed station over the old one, so a field added later is cleared too.
 */
#include "reduce/station.h"

namespace estuvane {

void resetStation(Station& station) {
    station = Station{};
}

}  // namespace estuvane
