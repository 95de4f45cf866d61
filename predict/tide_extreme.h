// One high or low water of the predicted tide, and its rank within its tidal day.
#pragma once

#include "base/tide_time.h"

namespace estuvane {

enum class TideKind { high, low };

// Within its tidal day: a high is the higher or lower high, a low the lower or higher
// low; `single` when the day holds only one of its kind (it then is the day's higher
// high, or lower low, for the datums).
enum class TideRank { single, higher, lower };

struct TideExtreme {
    UtcHours time;        // located to better than a minute
    double height = 0.0;  // station's unit from the mean water level, to 0.001 of the unit
    TideKind kind = TideKind::high;
    TideRank rank = TideRank::single;
};

// Whether `candidate` is higher (a high) or lower (a low) than `kept`, of the same kind.
inline bool moreExtreme(const TideExtreme& candidate, const TideExtreme& kept) {
    return candidate.kind == TideKind::high ? candidate.height > kept.height
                                            : candidate.height < kept.height;
}

}  // namespace estuvane
