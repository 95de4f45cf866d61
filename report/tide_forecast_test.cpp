#include "report/tide_forecast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "report/station_reduction.h"
#include "test_support/harbour_station.h"

namespace estuvane {
namespace {

// The empirical datum lines of a week's plot: each an empirical datum of the reductions,
// at the heights of the reductions' own differences; none when the step that gives the
// heights fails, while the prediction's lines stay.
TEST(TidePlotOf, EmpiricalDatumsAreTheReductionsAboveThePredictedMllw) {
    using namespace std::chrono;
    struct Case {
        std::string what;
        void (*change)(Station&);
        std::vector<std::string> empirical;  // names of the empirical lines, in order
    };
    const std::vector<Case> cases{
        {"a sound station", [](Station&) {}, {"MHW", "MLW", "MLLW"}},
        // The divisions by H(M2) fail, and every height of the reductions with them.
        {"no M2", [](Station& s) { s.constants.amplitude[1] = 0.0; }, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Station station = harbourStation();
        row.change(station);
        const auto forecast = forecastTides(
            station,
            TideSpan{sys_days{2026y / 12 / 1}, 7, TideZone::fixed(ZoneOffset::fromWestHours(5.0))});
        ASSERT_TRUE(forecast.has_value());
        const auto plot = tidePlotOf(station, *forecast);
        ASSERT_TRUE(plot.has_value());

        std::vector<std::string> empirical;
        std::vector<double> heights;
        int predicted = 0;
        for (const PlotDatum& datum : plot->datums) {
            if (datum.source == DatumSource::reductions) {
                empirical.push_back(datum.name);
                heights.push_back(datum.height);
            } else {
                ++predicted;
            }
        }
        EXPECT_EQ(empirical, row.empirical);
        EXPECT_EQ(predicted, 7);  // MHHW, MHW, MSL, MLW, MLLW, LAT, HAT
        if (empirical.size() != 3) continue;

        // One shift for all three: their differences are the reductions' own.
        StationReduction reduction;
        reduction.station = station;
        reduceStation(reduction);
        const ReductionResults& results = reduction.station.results;
        EXPECT_NEAR(heights[0] - heights[1], results.meanHighWater - results.meanLowWater, 1e-12);
        EXPECT_NEAR(heights[1] - heights[2], results.mlwMinusMllw, 1e-12);
    }
}

}  // namespace
}  // namespace estuvane
