#include "report/tide_forecast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "report/prediction_station.h"
#include "report/station_datums.h"
#include "report/station_reduction.h"

namespace estuvane {

namespace {

// A month of samples every 10 minutes; longer spans keep about as many samples.
constexpr double curveStepHoursPerMonth = 10.0 / 60.0;
constexpr int monthDays = 30;

// The empirical datums drawn, by the key of their row in the datums comparison. MHW
// and MLW come shifted to the predicted MLLW; MLLW stands Z0 (a difference of heights)
// below mean water level.
struct EmpiricalLine {
    std::string_view key;
    std::string_view name;
    bool belowMeanLevel = false;
};
constexpr std::array<EmpiricalLine, 3> empiricalLines{{
    {"mhw", "MHW", false},
    {"mlw", "MLW", false},
    {"z0", "MLLW", true},
}};

// The empirical MHW, MLW and MLLW of the reductions, as the datums comparison gives
// them beside the prediction's datums, above the predicted MLLW; one whose reduction
// step (or a step it needs) fails is left out.
void addEmpiricalDatums(const Station& station, const PredictedDatums& datums,
                        std::vector<PlotDatum>& lines) {
    StationReduction reduction;
    reduction.station = station;
    reduceStation(reduction);
    reduction.prediction = datums;
    const std::vector<DatumComparison> rows = compareDatums(reduction);
    for (const EmpiricalLine& line : empiricalLines) {
        const auto row = std::ranges::find(rows, line.key, &DatumComparison::key);
        if (row == rows.end() || row->empirical.kind != ColumnValue::Kind::number) continue;
        const double height = line.belowMeanLevel
                                  ? -row->empirical.number - datums.mllwFromMeanLevel
                                  : row->empirical.number;
        if (std::isfinite(height)) {
            lines.push_back({std::string(line.name), height, DatumSource::reductions});
        }
    }
}

}  // namespace

std::expected<TideForecast, ErrorNumber> forecastTides(const Station& station,
                                                       const TideSpan& span) {
    TideForecast forecast;
    forecast.heading.stationName = printableStationName(station.header.headerLine1);
    forecast.heading.stationText = stationNameText(station.header.headerLine1);
    forecast.heading.unit = station.header.unit;
    forecast.span = span;
    forecast.prediction = predictionStationOf(station);
    auto datums = predictDatums(forecast.prediction);
    if (!datums) return std::unexpected(datums.error());
    forecast.datums = *datums;
    auto tides = predictTides(forecast.prediction, spanStart(span), spanEnd(span),
                              forecast.datums.tidalDays);
    if (!tides) return std::unexpected(tides.error());
    forecast.tides.reserve(tides->size());
    for (const TideExtreme& tide : *tides) {
        forecast.tides.push_back(tideAboveDatum(tide, forecast.datums.mllwFromMeanLevel));
    }
    forecast.frame.stationUnit = forecast.prediction.unit;
    forecast.frame.shownUnit = forecast.prediction.unit;
    return forecast;
}

void referForecast(TideForecast& forecast, const HeightFrame& frame) {
    forecast.frame = frame;
    forecast.heading.unit = frame.shownUnit;
    forecast.heading.datumName = frame.datumName;
    forecast.heading.publishedAbovePredicted = frame.publishedAbovePredicted;
}

std::expected<TideTable, ErrorNumber> tideTableOf(const TideForecast& forecast, bool datumRule) {
    TideTable table{forecast.heading, forecast.span, {}};
    if (datumRule) {
        table.tides.reserve(forecast.tides.size());
        for (DatumTide tide : forecast.tides) {
            tide.heightAboveDatum = forecast.frame.shown(tide.heightAboveDatum);
            table.tides.push_back({tide, false});
        }
        return table;
    }
    auto every =
        findEveryExtremum(forecast.prediction, spanStart(forecast.span), spanEnd(forecast.span));
    if (!every) return std::unexpected(every.error());
    // The ranked tides are the same extrema found by a scan over other hours: the same
    // times but for the last bits. Extrema of one kind stand hours apart, a small pair's
    // minutes; a second tells them apart.
    constexpr double sameTideHours = 1.0 / 3600.0;
    table.tides.reserve(every->size());
    auto ranked = forecast.tides.begin();
    for (const TideExtreme& found : *every) {
        DatumTide tide = tideAboveDatum(found, forecast.datums.mllwFromMeanLevel);
        while (ranked != forecast.tides.end() && ranked->time < tide.time - sameTideHours) {
            ++ranked;
        }
        const bool counted = ranked != forecast.tides.end() && ranked->kind == tide.kind &&
                             std::fabs(ranked->time - tide.time) < sameTideHours;
        tide.rank = counted ? ranked->rank : TideRank::single;
        tide.heightAboveDatum = forecast.frame.shown(tide.heightAboveDatum);
        table.tides.push_back({tide, !counted});
    }
    return table;
}

std::expected<TidePlot, ErrorNumber> tidePlotOf(const Station& station,
                                                const TideForecast& forecast) {
    TidePlot plot;
    plot.heading = forecast.heading;
    plot.span = forecast.span;
    plot.epochName =
        std::to_string(forecast.datums.firstYear) + "-" + std::to_string(forecast.datums.lastYear);

    const HeightFrame& frame = forecast.frame;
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
            plot.curve.push_back({tide->time, frame.shown(tide->heightAboveDatum)});
        }
        plot.curve.push_back(
            {instant, frame.shown((*heights)[i] - forecast.datums.mllwFromMeanLevel)});
    }
    for (; tide != forecast.tides.end(); ++tide) {
        plot.curve.push_back({tide->time, frame.shown(tide->heightAboveDatum)});
    }
    plot.tides = forecast.tides;
    for (DatumTide& shown : plot.tides)
        shown.heightAboveDatum = frame.shown(shown.heightAboveDatum);

    const PredictedDatums& datums = forecast.datums;
    plot.datums = {
        {"MHHW", datums.mhhw, DatumSource::prediction},
        {"MHW", datums.mhw, DatumSource::prediction},
        {"MSL", datums.msl, DatumSource::prediction},
        {"MLW", datums.mlw, DatumSource::prediction},
        {"MLLW", 0.0, DatumSource::prediction},
    };
    addEmpiricalDatums(station, datums, plot.datums);
    plot.datums.push_back({"LAT", datums.lat, DatumSource::epochExtreme});
    plot.datums.push_back({"HAT", datums.hat, DatumSource::epochExtreme});
    for (PlotDatum& line : plot.datums) line.height = frame.shown(line.height);
    return plot;
}

}  // namespace estuvane
