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
#include "report/tide_heights.h"
#include "report/tide_plot.h"
#include "report/tide_table.h"
#include "station/station_file.h"
#include "test_support/recording_trap.h"

namespace {

using namespace estuvane;
using namespace std::chrono_literals;

const std::string seattlePath = ESTUVANE_SOURCE_DIR "/examples/seattle.txt";
const TideSpan december{std::chrono::sys_days{2026y / 12 / 1}, 30,
                        TideZone::fixed(ZoneOffset::fromWestHours(8.0))};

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
        const auto table = tideTableOf(*forecast, false);
        if (!table) state.SkipWithError("the table failed");
        writeTideTableCsv(out, std::span(&*table, 1));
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

// A year of heights every 6 minutes (87,600 rows) as csv, in a zone with daylight
// time: the forecast, the prediction and every row's two times and height.
void yearOfHeightsEverySixMinutes(benchmark::State& state) {
    const Station station = seattle();
    const auto zone = TideZone::named("America/Los_Angeles");
    if (!zone) state.SkipWithError("no America/Los_Angeles in the system's database");
    const TideSpan year{std::chrono::sys_days{2026y / 1 / 1}, 365, zone.value_or(TideZone{})};
    for ([[maybe_unused]] auto _ : state) {
        auto forecast = forecastTides(station, year);
        if (!forecast) state.SkipWithError("the forecast failed");
        std::ostringstream out;
        auto written = writeTideHeights(out, std::span(&*forecast, 1), 6, HeightsFormat::csv);
        if (!written) state.SkipWithError("the heights failed");
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(yearOfHeightsEverySixMinutes)->Unit(benchmark::kMillisecond);

// A year of every high and low as csv, each with its offset in a zone with daylight time.
void yearOfEveryExtremum(benchmark::State& state) {
    const Station station = seattle();
    const auto zone = TideZone::named("America/Los_Angeles");
    if (!zone) state.SkipWithError("no America/Los_Angeles in the system's database");
    const TideSpan year{std::chrono::sys_days{2026y / 1 / 1}, 365, zone.value_or(TideZone{})};
    const auto forecast = forecastTides(station, year);
    if (!forecast) state.SkipWithError("the forecast failed");
    for ([[maybe_unused]] auto _ : state) {
        const auto table = tideTableOf(*forecast, false);
        if (!table) state.SkipWithError("the table failed");
        std::ostringstream out;
        writeTideTableCsv(out, std::span(&*table, 1));
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(yearOfEveryExtremum)->Unit(benchmark::kMillisecond);

}  // namespace
