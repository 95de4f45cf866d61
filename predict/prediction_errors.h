// The error numbers a prediction can give.
#pragma once

namespace estuvane {

inline constexpr int errorPredictionOverflow = 6;  // a value not finite where one is needed
inline constexpr int errorNothingToPredict = 90;   // neither M2 nor K1 has an amplitude
inline constexpr int errorNoTideToTell = 91;       // every amplitude is zero: no high, no low
inline constexpr int errorYearOutOfRange = 92;     // a span or epoch outside 1900..2100

}  // namespace estuvane
