// What `estuvane check` and `estuvane import` cost for one station, in memory: the check
// of a sample station file, and an import of the same station published as a CSV table
// of Greenwich phases (reading the table, converting the phases, writing the station
// file and checking what was written).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "station/phase_conventions.h"
#include "station/published_constants.h"
#include "station/station_check.h"
#include "station/station_file.h"
#include "station/station_writer.h"

namespace {

using namespace estuvane;

std::string sampleStation() {
    std::ifstream file(std::string(ESTUVANE_SOURCE_DIR) + "/examples/thebattery.txt",
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sample station as an agency would publish it: name, amplitude, Greenwich phase.
std::string sampleTable() {
    auto file = StationFileReader::fromBytes(sampleStation());
    const StationCheck check = checkStation(file);
    std::string table = "Name,Amplitude (ft),Phase\n";
    for (const StoredConstituent& stored : check.constituents) {
        const double greenwich =
            convertPhase(stored.epochDegrees, PhaseConvention::zone, PhaseConvention::greenwich,
                         stored.number, check.longitude.read.value_or(Longitude{}), check.zone);
        table += std::string(ConstituentNames[static_cast<std::size_t>(stored.number)]) + "," +
                 std::to_string(stored.amplitude) + "," + std::to_string(greenwich) + "\n";
    }
    return table;
}

void checkOneStation(benchmark::State& state) {
    const std::string bytes = sampleStation();
    for ([[maybe_unused]] auto _ : state) {
        auto file = StationFileReader::fromBytes(bytes);
        StationCheck check = checkStation(file);
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(checkOneStation);

void importOneTable(benchmark::State& state) {
    const std::string table = sampleTable();
    for ([[maybe_unused]] auto _ : state) {
        const auto constants = readConstantsTable(table, PhaseConvention::greenwich);
        StationToWrite station;
        station.name = "THE BATTERY, NEW YORK HARBOR, NEW YORK";
        station.longitude = Longitude::fromWestDegrees(74.015);
        station.zone = ZoneOffset::fromWestHours(5);
        for (const PublishedConstituent& constituent : constants->constituents) {
            station.constituents[static_cast<std::size_t>(constituent.number)] = WrittenConstituent{
                constituent.amplitude,
                convertPhase(constituent.phaseDegrees, PhaseConvention::greenwich,
                             PhaseConvention::zone, constituent.number,
                             Longitude::fromWestDegrees(74.015), ZoneOffset::fromWestHours(5))};
        }
        const auto bytes = writeStationFile(station);
        auto file = StationFileReader::fromBytes(*bytes);
        StationCheck check = checkStation(file);
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(importOneTable);

}  // namespace
