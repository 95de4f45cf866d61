// The predicted tide of one station over a span of days with its datums: the one
// computation behind the tide table and the plot, so that both show the same tides and
// the same datums as the datum computation.
#pragma once

#include <expected>
#include <vector>

#include "predict/datums.h"
#include "reduce/station.h"
#include "report/datum_tide.h"
#include "report/tide_datum.h"
#include "report/tide_plot.h"
#include "report/tide_span.h"
#include "report/tide_table.h"

namespace estuvane {

struct TideForecast {
    TideHeading heading;
    TideSpan span;
    PredictionStation prediction;  // the station as the prediction takes it
    PredictedDatums datums;        // of the default epoch, above the predicted MLLW
    std::vector<DatumTide> tides;  // of the span, in time order, above the predicted MLLW
    HeightFrame frame;             // how the table and plot show heights (MLLW, own unit)
};

// The tides of the span, ranked in the tidal days of the epoch's datums. Fails with the
// prediction's error numbers: 90 nothing to predict, 91 no tide to tell, 92 a span
// outside 1900..2100, 6 a value that is not finite.
std::expected<TideForecast, ErrorNumber> forecastTides(const Station& station,
                                                       const TideSpan& span);

// Shows the forecast's heights in the frame: the frame, and the heading's unit and datum.
void referForecast(TideForecast& forecast, const HeightFrame& frame);

// The table of the forecast, heights in its frame: every high and low of the span as
// the tide turns, those the datums' rule drops marked smallPair (and unranked); with
// datumRule only the tides the datums count. Fails as forecastTides.
std::expected<TideTable, ErrorNumber> tideTableOf(const TideForecast& forecast, bool datumRule);

// The plot of a forecast: the curve every few minutes (10 for a month, coarser for
// longer spans) through every high and low; the datums of the prediction; and the
// empirical MHW, MLW and MLLW of the reductions of station as compareDatums gives them
// (those whose steps succeed), above the same predicted MLLW; every height in the
// forecast's frame. Fails as forecastTides.
std::expected<TidePlot, ErrorNumber> tidePlotOf(const Station& station,
                                                const TideForecast& forecast);

}  // namespace estuvane
