#include "report/prediction_station.h"

namespace estuvane {

PredictionStation predictionStationOf(const Station& station) {
    PredictionStation prediction;
    // Both tables list the constituents in the order of the station file; a test checks
    // that their names agree.
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        prediction.amplitude[j] = station.constants.amplitude[j + 1];
        prediction.zoneEpochDegrees[j] = station.constants.epoch[j + 1];
    }
    prediction.zone = station.header.zone;
    prediction.unit = station.header.unit;
    return prediction;
}

}  // namespace estuvane
