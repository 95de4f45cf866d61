// What one station costs, piece by piece: the reductions alone, the reductions with both
// report pages rendered into the screen model and a discarding printer, the station file
// reader on a sample file, and the whole dialogue of one station through the driver.
//
// The station is The Battery, New York (examples/thebattery.txt): all 37 constituents,
// a semidiurnal tide with noticeable overtides, so the overtide solver and both Newton
// refinements of high water do their usual amount of work.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/error_trap.h"
#include "commands/reduce_command.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/ordered_batch.h"
#include "reduce/stages.h"
#include "reduce/station.h"
#include "reduce/step.h"
#include "report/pages.h"
#include "report/printer_channel.h"
#include "report/screen.h"
#include "report/station_csv.h"
#include "report/station_json.h"
#include "station/station_file.h"
#include "test_support/capturing_devices.h"
#include "test_support/harbour_station.h"
#include "test_support/recording_trap.h"
#include "test_support/scripted_console.h"
#include "test_support/temporary_directory.h"

namespace {

using namespace estuvane;

const std::string sampleStationPath = ESTUVANE_SOURCE_DIR "/examples/thebattery.txt";

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every benchmark checks that its station failed no step: one that did would measure
// the wrong thing. The printer accepts every byte and keeps none of it.
CapturingDevices discardingDevices() {
    CapturingDevices devices;
    devices.log.keepsJobs = false;
    return devices;
}

// The sample station as the reader leaves it: header and harmonic constants.
Station loadSampleStation(benchmark::State& state) {
    Station station;
    const std::string bytes = readWholeFile(sampleStationPath);
    if (bytes.empty()) {
        state.SkipWithError("cannot read examples/thebattery.txt");
        return station;
    }
    RecordingErrorTrap trap;
    auto file = StationFileReader::fromBytes(bytes);
    readStationContents(file, station, trap);
    if (!trap.errors.empty()) state.SkipWithError("the sample station file reads with errors");
    return station;
}

void reductions(benchmark::State& state) {
    Station station = loadSampleStation(state);
    RecordingErrorTrap trap;
    for ([[maybe_unused]] auto _ : state) {
        runReductionStages(station, trap);  // every stage, in the order of the pages
        benchmark::DoNotOptimize(station.results);
        benchmark::ClobberMemory();
    }
    if (!trap.errors.empty()) state.SkipWithError("a reduction of the sample station failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(reductions);

// The unit the target is set on: both pages of one station, which run every reduction
// on the way, onto the screen model and a printer channel opened and closed as the
// driver does for one station.
void reductionsAndBothPages(benchmark::State& state) {
    Station station = loadSampleStation(state);
    const PageHeading heading = makePageHeading("2026/12/30");
    ScreenModel screen;
    RecordingErrorTrap trap;
    CapturingDevices devices = discardingDevices();
    PrinterChannel printer;
    ReportOutput output{screen, printer, trap};
    for ([[maybe_unused]] auto _ : state) {
        if (!printer.open(devices, "LPT1")) state.SkipWithError("the printer did not open");
        writeReportPageOne(output, heading, station);
        writeReportPageTwo(output, heading, station);
        ejectPrinterPage(output);
        benchmark::DoNotOptimize(screen.row(17).data());
        benchmark::ClobberMemory();
    }
    if (!trap.errors.empty()) state.SkipWithError("a step of the pages failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(reductionsAndBothPages);

// The same, with the pages' screen output going through the error-showing trap of the
// program rather than a counter, as in a real run.
void bothPagesWithScreenTrap(benchmark::State& state) {
    Station station = loadSampleStation(state);
    const PageHeading heading = makePageHeading("2026/12/30");
    ScreenModel screen;
    ScreenErrorTrap trap(screen);
    CapturingDevices devices = discardingDevices();
    PrinterChannel printer;
    ReportOutput output{screen, printer, trap};
    for ([[maybe_unused]] auto _ : state) {
        if (!printer.open(devices, "LPT1")) state.SkipWithError("the printer did not open");
        writeReportPageOne(output, heading, station);
        writeReportPageTwo(output, heading, station);
        ejectPrinterPage(output);
        benchmark::DoNotOptimize(screen.row(17).data());
    }
    if (trap.lastErrorCode()) state.SkipWithError("a step of the pages failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bothPagesWithScreenTrap);

// The station file reader on the bytes of the sample file: header items, units line,
// skipped line and 37 constituent lines, into a freshly reset station.
void stationFileReader(benchmark::State& state) {
    const std::string bytes = readWholeFile(sampleStationPath);
    if (bytes.empty()) state.SkipWithError("cannot read examples/thebattery.txt");
    Station station;
    RecordingErrorTrap trap;
    for ([[maybe_unused]] auto _ : state) {
        resetStation(station);
        auto file = StationFileReader::fromBytes(bytes);
        readStationContents(file, station, trap);
        benchmark::DoNotOptimize(station.constants);
        benchmark::ClobberMemory();
    }
    if (!trap.errors.empty()) state.SkipWithError("the sample station file reads with errors");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(stationFileReader);

// One whole station as a user runs it: start-up, the file-name dialogue (opening and
// reading the real file), the print question answered Y, both pages onto the screen
// model and a discarding printer, both pauses, and the empty name that ends the run.
void wholeStationThroughDriver(benchmark::State& state) {
    CapturingDevices devices = discardingDevices();
    int lastStatus = 0;
    for ([[maybe_unused]] auto _ : state) {
        ScriptedConsole console({sampleStationPath, "Y", "", ""});
        lastStatus = runProgram(console, devices, "2026/12/30");
        benchmark::DoNotOptimize(console.shownScreens().size());
    }
    if (lastStatus != 0) state.SkipWithError("the program did not end with status 0");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(wholeStationThroughDriver);

// Many stations in one run of the driver, as bench/processes.sh does with a process:
// the cost per station once start-up is shared.
void stationsInOneRun(benchmark::State& state) {
    const auto stations = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> script;
    script.reserve(stations * 4);
    for (std::size_t i = 0; i < stations; ++i) {
        script.insert(script.end(), {sampleStationPath, "Y", "", ""});
    }
    CapturingDevices devices = discardingDevices();
    int lastStatus = 0;
    for ([[maybe_unused]] auto _ : state) {
        ScriptedConsole console(script);
        lastStatus = runProgram(console, devices, "2026/12/30");
        benchmark::DoNotOptimize(console.shownScreens().size());
    }
    if (lastStatus != 0) state.SkipWithError("the program did not end with status 0");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(stationsInOneRun)->Arg(100)->Unit(benchmark::kMillisecond);

// One station of `estuvane reduce`: the file opened and read from disk, the reductions
// with the search for the values that a failed step reaches (none here), and its CSV row
// (range 0) or JSON line (range 1).
void reduceOneStationFile(benchmark::State& state) {
    const bool json = state.range(0) == 1;
    std::string out;
    for ([[maybe_unused]] auto _ : state) {
        const StationReduction reduction = reduceStationFile(sampleStationPath, "");
        out.clear();
        if (json) {
            appendJsonLine(out, reduction, stationColumns());
        } else {
            appendCsvRow(out, reduction, stationColumns());
        }
        if (reduction.failed()) state.SkipWithError("the sample station failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(reduceOneStationFile)->Arg(0)->Arg(1);

// A station without M2 (five divisions by H(M2) and both high water refinements fail)
// reduced for the batch output: the failed steps and the values each leaves unknown.
void reduceStationWithFailures(benchmark::State& state) {
    Station station = harbourStation();
    setConstituent(station.constants, Constituent::M2, 0.0, 100.0);
    for ([[maybe_unused]] auto _ : state) {
        StationReduction reduction;
        reduction.station = station;
        reduceStation(reduction);
        if (!reduction.failed()) state.SkipWithError("the station did not fail");
        benchmark::DoNotOptimize(reduction.resultErrors.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(reduceStationWithFailures);

// The batch of `estuvane reduce` inside one process: range(0) station files (copies of
// the sample, each its own file, as a real batch has them) on `workers` threads, their
// CSV rows handed on in order and discarded.
void reduceBatch(benchmark::State& state, unsigned workers) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const TemporaryDirectory directory;
    const std::string bytes = readWholeFile(sampleStationPath);
    std::vector<std::string> files(count);
    for (std::size_t index = 0; index < count; ++index) {
        std::string name = std::to_string(index);
        name += ".txt";
        files[index] = directory.write(name, bytes);
    }
    for ([[maybe_unused]] auto _ : state) {
        std::size_t rowBytes = 0;
        runInOrder<std::string>(
            count, workers, std::size_t{8} * workers,
            [&](std::size_t index) {
                std::string row;
                appendCsvRow(row, reduceStationFile(files[index], systemFiles()), stationColumns());
                return row;
            },
            [&](std::string&& row) { rowBytes += row.size(); });
        benchmark::DoNotOptimize(rowBytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["workers"] = workers;
}

// On every core the process may use.
void reduceBatchOnEveryCore(benchmark::State& state) {
    reduceBatch(state, batchWorkerCount());
}
BENCHMARK(reduceBatchOnEveryCore)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// On the calling thread alone, as `reduce --jobs 1` or a process on one core
// (`taskset -c N build-bench/bench/estuvane_bench --benchmark_filter=OneCore`): each
// file opened, read once for the reductions and the warnings, reduced, its row written.
void reduceBatchOnOneCore(benchmark::State& state) {
    reduceBatch(state, 1);
}
BENCHMARK(reduceBatchOnOneCore)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
