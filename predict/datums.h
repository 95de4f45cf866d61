// The tidal datums of a station from a prediction of its tide over a 19-year epoch:
// means of its highs and lows, the extreme heights, the Greenwich intervals and the
// form factor.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "predict/extremes.h"
#include "predict/tide_prediction.h"

namespace estuvane {

inline constexpr int defaultEpochFirstYear = 1983;  // the 1983-2001 epoch
inline constexpr int epochYears = 19;

// By the form factor F = (K1 + O1) / (M2 + S2).
enum class TideClass { semidiurnal, mixedSemidiurnal, mixedDiurnal, diurnal };
std::string_view tideClassName(TideClass tideClass);  // "semidiurnal", "mixed semidiurnal", ...

// Heights in the station's unit above the predicted MLLW (MLLW itself is 0).
struct PredictedDatums {
    int firstYear = defaultEpochFirstYear;
    int lastYear = defaultEpochFirstYear + epochYears - 1;
    double mhhw = 0.0;                    // mean of the higher high of each highs' tidal day
    double mhw = 0.0;                     // mean of every high
    double dtl = 0.0;                     // (MHHW + MLLW) / 2
    double mtl = 0.0;                     // (MHW + MLW) / 2
    double msl = 0.0;                     // mean of the hourly heights
    double mlw = 0.0;                     // mean of every low
    double gt = 0.0;                      // great diurnal range MHHW - MLLW
    double mn = 0.0;                      // mean range MHW - MLW
    double dhq = 0.0;                     // MHHW - MHW
    double dlq = 0.0;                     // MLW - MLLW
    double lat = 0.0;                     // lowest predicted over the epoch
    double hat = 0.0;                     // highest predicted over the epoch
    double mllwFromMeanLevel = 0.0;       // MLLW in the prediction's own heights (from Z0)
    double highWaterIntervalHours = 0.0;  // Greenwich HWI, [0, 12.42): circular mean
    double lowWaterIntervalHours = 0.0;   // Greenwich LWI
    std::optional<double> formFactor;     // none when M2 + S2 is zero
    TideClass tideClass = TideClass::semidiurnal;
    TidalDays tidalDays;  // the highs' and the lows' phases
    long highCount = 0;
    long lowCount = 0;
    long tidalDayCount = 0;       // of the highs' days (the lows' as many, or one less)
    long daysWithoutHigh = 0;     // highs' tidal days holding no high
    long daysWithThreeHighs = 0;  // highs' tidal days holding three highs or more
    long daysWithoutLow = 0;      // lows' tidal days holding no low
    long daysWithThreeLows = 0;   // lows' tidal days holding three lows or more
};

// The datums of the 19 years from firstYear (00:00 UTC 1 January to 00:00 UTC 1 January
// 19 years later). Fails with 92 when the epoch is not inside 1900..2100, with 93 when
// the tide counting rule leaves no high or no low water, and as checkPredictionStation.
std::expected<PredictedDatums, ErrorNumber> predictDatums(const PredictionStation& station,
                                                          int firstYear = defaultEpochFirstYear);

// What the prediction of an epoch gives without its highs and lows, in its own heights
// (from the mean water level, Z0 = 0; no MLLW): MSL, the mean of the hourly heights, and
// LAT and HAT, the lowest and highest of the predicted tide (of every high and low water
// before the tide counting rule). Fails as predictDatums, but never with 93.
struct PredictedLevels {
    double msl = 0.0;
    double lat = 0.0;
    double hat = 0.0;
};
std::expected<PredictedLevels, ErrorNumber> predictLevels(const PredictionStation& station,
                                                          int firstYear = defaultEpochFirstYear);

// F and its class: semidiurnal below 0.25, mixed mainly semidiurnal to 1.5, mixed mainly
// diurnal to 3, diurnal above (none, diurnal, for M2 + S2 = 0).
std::optional<double> formFactorOf(const PredictionStation& station);
TideClass tideClassOf(std::optional<double> formFactor);

}  // namespace estuvane
