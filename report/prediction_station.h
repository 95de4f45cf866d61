// A station read from its file, as the prediction takes it.
#pragma once

#include "predict/tide_prediction.h"
#include "reduce/station.h"

namespace estuvane {

// The amplitudes and zone epochs in the prediction's order, the time zone and the unit.
PredictionStation predictionStationOf(const Station& station);

}  // namespace estuvane
