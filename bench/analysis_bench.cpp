// What a harmonic analysis costs: a year of hourly heights and 19 years of 6-minute
// heights (1.7 million) of a station with every one of the 37 constituents, the Rayleigh
// choice keeping them all for the long record.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "predict/harmonic_analysis.h"
#include "report/prediction_station.h"
#include "station/station_file.h"

namespace {

using namespace estuvane;

// Parallel arrays: heights[i] belongs to times[i]. Both stay empty when the prediction fails.
struct Record {
    std::vector<UtcHours> times;
    std::vector<double> heights;
};

Record seattleHeights(int firstYear, double stepHours, std::size_t count) {
    const auto read = readStationFileAt(std::string(ESTUVANE_SOURCE_DIR) + "/examples/seattle.txt",
                                        systemFiles());
    PredictionStation station = read ? predictionStationOf(read->station) : PredictionStation{};
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        // A constituent of zero amplitude would add nothing to the heights, so each gets a small
        // one to be found again.
        if (station.amplitude[j] == 0.0) station.amplitude[j] = 0.01;
    }
    const UtcHours first = yearStartUtcHours(firstYear);
    Record record;
    const auto heights = predictHeights(station, first, stepHours, count);
    if (!heights) return record;
    record.heights = *heights;
    for (std::size_t i = 0; i < count; ++i) {
        // Multiplying from the start, not adding the step repeatedly, keeps the rounding of 0.1
        // from piling up over 1.7 million times.
        record.times.push_back(first + stepHours * static_cast<double>(i));
    }
    return record;
}

void analyse(benchmark::State& state, const Record& record) {
    for ([[maybe_unused]] auto _ : state) {
        auto analysis = analyseHeights(record.times, record.heights, {});
        if (!analysis) state.SkipWithError(analysis.error().message.c_str());
        benchmark::DoNotOptimize(analysis);
    }
    // The count comes from one more analysis outside the timed loop, so it costs the measurement
    // nothing; it stays 0 if that analysis fails.
    state.counters["constituents"] = 0;
    if (auto analysis = analyseHeights(record.times, record.heights, {})) {
        state.counters["constituents"] = static_cast<double>(analysis->constituents.size());
    }
}

void aYearHourly(benchmark::State& state) {
    // Static because the library may call this function several times while choosing its iteration
    // count; the record is predicted once. 8760 is 365 days of 24 hours.
    static const Record record = seattleHeights(2010, 1.0, 8760);
    analyse(state, record);
}
BENCHMARK(aYearHourly)->Unit(benchmark::kMillisecond);

void nineteenYearsEverySixMinutes(benchmark::State& state) {
    // 1,665,000 steps of 0.1 h are 6937.5 days, just short of the 6940 days of 1983-2001.
    static const Record record = seattleHeights(1983, 0.1, 1'665'000);
    analyse(state, record);
}
BENCHMARK(nineteenYearsEverySixMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
