// What a prediction costs for one station: the datums of a whole 19-year epoch (every
// high and low of 1983-2001 and their means), the highs and lows of one month, and the
// heights of one month every 6 minutes.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "platform/files.h"
#include "predict/datums.h"
#include "report/prediction_station.h"
#include "station/station_file.h"

namespace {

using namespace estuvane;

// The Battery: semidiurnal with overtides; Seattle: mixed; Pensacola: diurnal.
constexpr std::array<const char*, 3> sampleStations{"thebattery.txt", "seattle.txt",
                                                    "pensacola.txt"};

PredictionStation sampleStation(std::size_t index) {
    const auto read = readStationFileAt(
        std::string(ESTUVANE_SOURCE_DIR) + "/examples/" + sampleStations.at(index), systemFiles());
    return read ? predictionStationOf(read->station) : PredictionStation{};
}

void datumsOfTheEpoch(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const PredictionStation station = sampleStation(index);
    state.SetLabel(sampleStations.at(index));
    for ([[maybe_unused]] auto _ : state) {
        auto datums = predictDatums(station);
        if (!datums) state.SkipWithError("the station cannot be predicted");
        benchmark::DoNotOptimize(datums);
    }
}
BENCHMARK(datumsOfTheEpoch)
    ->DenseRange(0, sampleStations.size() - 1)
    ->Unit(benchmark::kMillisecond);

// The most a station file holds: The Battery with every constituent it lacks given 0.02
// foot, so that all 37 are summed at every hour and every extremum.
void datumsWithEveryConstituent(benchmark::State& state) {
    PredictionStation station = sampleStation(0);
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        if (station.amplitude[j] != 0.0) continue;
        station.amplitude[j] = 0.02;
        station.zoneEpochDegrees[j] = 37.0 * static_cast<double>(j);
    }
    for ([[maybe_unused]] auto _ : state) {
        auto datums = predictDatums(station);
        if (!datums) state.SkipWithError("the station cannot be predicted");
        benchmark::DoNotOptimize(datums);
    }
}
BENCHMARK(datumsWithEveryConstituent)->Unit(benchmark::kMillisecond);

void tidesOfAMonth(benchmark::State& state) {
    const PredictionStation station = sampleStation(1);
    const UtcHours from = utcHoursOf(2026, 1, 1);
    for ([[maybe_unused]] auto _ : state) {
        auto tides = predictTides(station, from, from + 31 * 24.0, TidalDays{{6.5}, {6.5}});
        benchmark::DoNotOptimize(tides);
    }
}
BENCHMARK(tidesOfAMonth)->Unit(benchmark::kMicrosecond);

void heightsOfAMonth(benchmark::State& state) {
    const PredictionStation station = sampleStation(1);
    const UtcHours from = utcHoursOf(2026, 1, 1);
    for ([[maybe_unused]] auto _ : state) {
        auto heights = predictHeights(station, from, 0.1, std::size_t{31} * 240);
        benchmark::DoNotOptimize(heights);
    }
}
BENCHMARK(heightsOfAMonth)->Unit(benchmark::kMicrosecond);

}  // namespace
