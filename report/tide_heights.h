// The predicted heights of a span at an even step, as soundings are reduced with them:
// streamed a day at a time, as text, CSV or JSON.
#pragma once

#include <expected>
#include <ostream>
#include <span>
#include <string_view>

#include "report/tide_forecast.h"

namespace estuvane {

inline constexpr int fewestStepMinutes = 1;
inline constexpr int mostStepMinutes = 60;

enum class HeightsFormat { text, csv, json };

// The heights of each forecast every stepMinutes (1 to 60) from the start of its span to
// before its end, in its frame: CSV columns time_local,time_utc,height,unit,datum,station;
// JSON an array of objects with those keys; text a heading per station and a line per
// height (to 0.1 ft or 0.01 m; CSV and JSON to 0.001). Fails as predictHeights.
std::expected<void, ErrorNumber> writeTideHeights(std::ostream& out,
                                                  std::span<const TideForecast> forecasts,
                                                  int stepMinutes, HeightsFormat format);

}  // namespace estuvane
