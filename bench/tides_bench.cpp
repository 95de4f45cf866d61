// What the tide table and the plot cost for one station and a month: the forecast (the
// 19-year datums, whose tidal days rank the month's tides, and the month's extremes),
// the table as csv, and the plot from the forecast to the SVG text.
//
// The station is Seattle (examples/seattle.txt): a mixed tide with a strong diurnal
// inequality, so the ranking within tidal days does its usual amount of work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "report/tide_forecast.h"
#include "report/tide_plot.h"
#include "report/tide_table.h"
#include "station/station_file.h"
#include "test_support/recording_trap.h"

namespace {

using namespace estuvane;
using namespace std::chrono_literals;

const std::string seattlePath = ESTUVANE_SOURCE_DIR "/examples/seattle.txt";
const TideSpan december{std::chrono::sys_days{2026y / 12 / 1}, 30, 8.0};

Station seattle() {
    Station station;
    auto file = StationFileReader::open(seattlePath, systemFiles());
    RecordingErrorTrap trap;
    if (file) readStationContents(*file, station, trap);
    return station;
}

// The 19-year datums and the month's tides, ranked.
void tideForecastOfAMonth(benchmark::State& state) {
    const Station station = seattle();
    for ([[maybe_unused]] auto _ : state) {
        auto forecast = forecastTides(station, december);
        if (!forecast) state.SkipWithError("the forecast failed");
        benchmark::DoNotOptimize(forecast);
    }
}
BENCHMARK(tideForecastOfAMonth)->Unit(benchmark::kMillisecond);

// The month's table as csv, from the forecast.
void tideTableCsv(benchmark::State& state) {
    const auto forecast = forecastTides(seattle(), december);
    if (!forecast) state.SkipWithError("the forecast failed");
    for ([[maybe_unused]] auto _ : state) {
        std::ostringstream out;
        writeTideTableCsv(out, forecast->heading, forecast->span, forecast->tides);
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(tideTableCsv)->Unit(benchmark::kMicrosecond);

// The month's plot from the forecast: the curve every 10 minutes, the empirical datums
// and the SVG text.
void tidePlotSvg(benchmark::State& state) {
    const Station station = seattle();
    const auto forecast = forecastTides(station, december);
    if (!forecast) state.SkipWithError("the forecast failed");
    for ([[maybe_unused]] auto _ : state) {
        auto plot = tidePlotOf(station, *forecast);
        if (!plot) state.SkipWithError("the plot failed");
        benchmark::DoNotOptimize(writeTidePlotSvg(*plot).size());
    }
}
BENCHMARK(tidePlotSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
