// The predicted tide of a station: its harmonic constants with the yearly astronomy,
// as heights over any span of 1900..2100.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <vector>

#include "base/error_number.h"
#include "base/geo_convention.h"
#include "base/height_unit.h"
#include "base/tide_time.h"
#include "predict/astronomy.h"

namespace estuvane {

// What a prediction needs of a station, indexed as constituentTable (station-file
// order). Heights come out in the station's unit from its mean water level (Z0 = 0).
struct PredictionStation {
    std::array<double, tideConstituentCount> amplitude{};         // H, station's unit
    std::array<double, tideConstituentCount> zoneEpochDegrees{};  // kappa' of the zone
    ZoneOffset zone;  // the zone of the epochs: UTC = zone time + zone.westHours()
    HeightUnit unit = HeightUnit::feet;
};

// A station can be predicted: some amplitude is not zero (else 91), M2 or K1 is not
// zero (else 90); every amplitude, epoch and the zone are finite and the amplitudes sum
// to at most 1e100 (else 6).
std::expected<void, ErrorNumber> checkPredictionStation(const PredictionStation& station);

// The first and last instants a prediction covers: 1900-01-01 00:00 UTC and 2101-01-01
// 00:00 UTC; spans reaching outside fail with 92.
inline constexpr int firstPredictedYear = 1900;
inline constexpr int lastPredictedYear = 2100;

// The height (station's unit, from the mean water level) at `count` instants from
// `firstInstant` every `stepHours` (> 0), each with the f and V0+u of its own UTC year.
// Fails with 92 when an instant lies outside 1900..2100, with 6 for a step that is not
// finite and positive.
std::expected<std::vector<double>, ErrorNumber> predictHeights(const PredictionStation& station,
                                                               UtcHours firstInstant,
                                                               double stepHours, std::size_t count);

// The height at one instant by direct evaluation of every constituent's cosine (slow:
// for checks and single values).
double heightAt(const PredictionStation& station, const YearArguments& year, UtcHours instant);

}  // namespace estuvane
