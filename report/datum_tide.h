// A high or low water as the tables and plots show it: its height above a datum, where the
// prediction gives it above mean water level.
#pragma once

#include "base/tide_time.h"
#include "predict/tide_extreme.h"

namespace estuvane {

struct DatumTide {
    UtcHours time;
    double heightAboveDatum = 0.0;  // the datum its holder names (the predicted MLLW, ...)
    TideKind kind = TideKind::high;
    TideRank rank = TideRank::single;
};

// The predicted tide referred to a datum that stands datumAboveMeanLevel above the mean
// water level (the predicted MLLW: PredictedDatums::mllwFromMeanLevel), in the same unit.
inline DatumTide tideAboveDatum(const TideExtreme& tide, double datumAboveMeanLevel) {
    return {tide.time, tide.height - datumAboveMeanLevel, tide.kind, tide.rank};
}

}  // namespace estuvane
