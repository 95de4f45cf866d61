#include "tide_forecast.h"

#include <algorithm>
#include <cmath>

#include "prediction_station.h"
#include "stages.h"

namespace estuvane {

namespace {

// A month of samples every 10 minutes; longer spans keep about as many samples.
constexpr double curveStepHoursPerMonth = 10.0 / 60.0;
constexpr int monthDays = 30;

// Counts the reduction steps that fail; their values are then not drawn.
class FailureCount final : public ErrorTrap {
  public:
    void onRunError(ErrorNumber) override { ++failures; }
    int failures = 0;
};

}  // namespace

std::expected<TideForecast, ErrorNumber> forecastTides(const Station& station,
                                                       const TideSpan& span) {
    TideForecast forecast;
    forecast.heading = {printableStationName(station.header.headerLine1), station.header.unitLabel};
    forecast.span = span;
    forecast.prediction = predictionStationOf(station);
    auto datums = predictDatums(forecast.prediction);
    if (!datums) return std::unexpected(datums.error());
    forecast.datums = *datums;
    auto tides = predictTides(forecast.prediction, spanStart(span), spanEnd(span),
                              forecast.datums.tidalDays);
    if (!tides) return std::unexpected(tides.error());
    forecast.tides = std::move(*tides);
    for (TideExtreme& tide : forecast.tides) tide.height -= forecast.datums.mllwFromMeanLevel;
    return forecast;
}

std::expected<TidePlot, ErrorNumber> tidePlotOf(const Station& station,
                                                const TideForecast& forecast) {
    TidePlot plot;
    plot.heading = forecast.heading;
    plot.span = forecast.span;
    plot.epochName =
        std::to_string(forecast.datums.firstYear) + "-" + std::to_string(forecast.datums.lastYear);

    const UtcHours start = spanStart(forecast.span);
    const UtcHours end = spanEnd(forecast.span);
    const double stepHours =
        curveStepHoursPerMonth * std::ceil(static_cast<double>(forecast.span.days) / monthDays);
    const auto count = static_cast<std::size_t>(std::floor((end - start) / stepHours)) + 1;
    auto heights = predictHeights(forecast.prediction, start, stepHours, count);
    if (!heights) return std::unexpected(heights.error());
    // The samples and the tides, merged in time order, so that the curve passes through
    // every marked high and low.
    plot.curve.reserve(count + forecast.tides.size());
    auto tide = forecast.tides.begin();
    for (std::size_t i = 0; i < count; ++i) {
        const UtcHours instant = start + stepHours * static_cast<double>(i);
        for (; tide != forecast.tides.end() && tide->time < instant; ++tide) {
            plot.curve.push_back({tide->time, tide->height});
        }
        plot.curve.push_back({instant, (*heights)[i] - forecast.datums.mllwFromMeanLevel});
    }
    for (; tide != forecast.tides.end(); ++tide) plot.curve.push_back({tide->time, tide->height});
    plot.tides = forecast.tides;

    const PredictedDatums& datums = forecast.datums;
    plot.datums = {
        {"MHHW", datums.mhhw, DatumSource::prediction},
        {"MHW", datums.mhw, DatumSource::prediction},
        {"MSL", datums.msl, DatumSource::prediction},
        {"MLW", datums.mlw, DatumSource::prediction},
        {"MLLW", 0.0, DatumSource::prediction},
    };
    Station reduced = station;
    FailureCount trap;
    // The stages up to Z0 give mean high and low water and MLLW below mean water level.
    runReductionStages(reduced, trap, ReductionStage::ages, ReductionStage::lowWaterInequalities);
    const ReductionResults& results = reduced.results;
    const double mllw = datums.mllwFromMeanLevel;
    if (trap.failures == 0 && std::isfinite(results.meanHighWater) &&
        std::isfinite(results.meanLowWater) && std::isfinite(results.mwlMinusMllw)) {
        plot.datums.push_back({"MHW", results.meanHighWater - mllw, DatumSource::reductions});
        plot.datums.push_back({"MLW", results.meanLowWater - mllw, DatumSource::reductions});
        plot.datums.push_back({"MLLW", -results.mwlMinusMllw - mllw, DatumSource::reductions});
    }
    plot.datums.push_back({"LAT", datums.lat, DatumSource::epochExtreme});
    plot.datums.push_back({"HAT", datums.hat, DatumSource::epochExtreme});
    return plot;
}

}  // namespace estuvane
