#include "predict/tide_prediction.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace estuvane {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
// Steps of the rotating phasors between two direct evaluations: the product of that
// many rotations drifts by no more than a few units of the last place.
constexpr std::size_t stepsPerAnchor = 256;
// Far beyond any tide in any unit, far below the range of a double.
constexpr double largestAmplitudeSum = 1e100;

// The Greenwich phase lag of constituent j: G = kappa' + a * TZ.
double greenwichEpochDegrees(const PredictionStation& station, std::size_t j) {
    return station.zoneEpochDegrees[j] +
           constituentTable[j].speedDegreesPerHour * station.zone.westHours();
}

bool predictable(UtcHours instant) {
    return instant >= yearStartUtcHours(firstPredictedYear) &&
           instant <= yearStartUtcHours(lastPredictedYear + 1);
}

}  // namespace

std::expected<void, ErrorNumber> checkPredictionStation(const PredictionStation& station) {
    if (!std::isfinite(station.zone.westHours())) return std::unexpected(ErrorNumber::overflow);
    bool anyAmplitude = false;
    double amplitudeSum = 0.0;
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (!std::isfinite(station.amplitude[j]) || !std::isfinite(station.zoneEpochDegrees[j])) {
            return std::unexpected(ErrorNumber::overflow);
        }
        anyAmplitude = anyAmplitude || station.amplitude[j] != 0.0;
        amplitudeSum += std::fabs(station.amplitude[j]);
    }
    // The tide's derivatives, squares and sums over 27,000 extremes stay finite.
    if (amplitudeSum > largestAmplitudeSum) return std::unexpected(ErrorNumber::overflow);
    if (!anyAmplitude) return std::unexpected(ErrorNumber::noTideToTell);
    constexpr std::size_t m2 = 0, k1 = 3;  // places in constituentTable
    if (station.amplitude[m2] == 0.0 && station.amplitude[k1] == 0.0) {
        return std::unexpected(ErrorNumber::nothingToPredict);
    }
    return {};
}

double heightAt(const PredictionStation& station, const YearArguments& year, UtcHours instant) {
    const double hours = instant - year.startUtcHours;
    double height = 0.0;
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (station.amplitude[j] == 0.0) continue;
        const double argument = constituentTable[j].speedDegreesPerHour * hours +
                                year.equilibriumPlusNodeDegrees[j] -
                                greenwichEpochDegrees(station, j);
        height +=
            year.nodeFactor[j] * station.amplitude[j] * std::cos(reducedDegrees(argument) * degree);
    }
    return height;
}

std::expected<std::vector<double>, ErrorNumber> predictHeights(const PredictionStation& station,
                                                               UtcHours firstInstant,
                                                               double stepHours,
                                                               std::size_t count) {
    if (auto checked = checkPredictionStation(station); !checked) {
        return std::unexpected(checked.error());
    }
    if (!std::isfinite(firstInstant.hoursSince1900()) || !std::isfinite(stepHours) ||
        stepHours <= 0.0) {
        return std::unexpected(ErrorNumber::overflow);
    }
    const UtcHours lastInstant =
        firstInstant + stepHours * static_cast<double>(count == 0 ? 0 : count - 1);
    if (!predictable(firstInstant) || !predictable(lastInstant)) {
        return std::unexpected(ErrorNumber::yearOutOfRange);
    }

    // Each constituent is a phasor f H e^{i(V0 + u - G + a t)} turned by a fixed rotation
    // per step; it is evaluated afresh at the start of each year (its own f and V0 + u)
    // and every stepsPerAnchor steps.
    std::vector<std::complex<double>> rotation(tideConstituentCount);
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        rotation[j] = std::polar(
            1.0, reducedDegrees(constituentTable[j].speedDegreesPerHour * stepHours) * degree);
    }
    std::vector<std::complex<double>> phasor(tideConstituentCount);
    std::vector<double> heights;
    heights.reserve(count);
    YearArguments year;
    bool haveYear = false;
    std::size_t sinceAnchor = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const UtcHours instant = firstInstant + stepHours * static_cast<double>(i);
        const int yearNumber = utcYearOf(instant);
        if (!haveYear || yearNumber != year.year || sinceAnchor == stepsPerAnchor) {
            if (!haveYear || yearNumber != year.year) year = yearArgumentsOf(yearNumber);
            haveYear = true;
            sinceAnchor = 0;
            const double hours = instant - year.startUtcHours;
            for (std::size_t j = 0; j < tideConstituentCount; ++j) {
                const double argument = constituentTable[j].speedDegreesPerHour * hours +
                                        year.equilibriumPlusNodeDegrees[j] -
                                        greenwichEpochDegrees(station, j);
                phasor[j] = year.nodeFactor[j] * station.amplitude[j] *
                            std::polar(1.0, reducedDegrees(argument) * degree);
            }
        }
        double height = 0.0;
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            height += phasor[j].real();
            phasor[j] *= rotation[j];
        }
        heights.push_back(height);
        ++sinceAnchor;
    }
    return heights;
}

}  // namespace estuvane
