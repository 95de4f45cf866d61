// Arbitrary bytes as a station file through `estuvane datums`: the reader, the
// reductions, the prediction of the epoch and of one month, the CSV row and JSON line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/reduce_command.h"
#include "fuzz/fuzz_support.h"
#include "predict/extremes.h"
#include "report/prediction_station.h"
#include "report/station_csv.h"
#include "report/station_datums.h"
#include "report/station_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    StationReduction reduction = reduceStationFile("-", bytes);
    predictStationDatums(reduction, defaultEpochFirstYear);
    fuzz::require(reduction.prediction.has_value() != reduction.predictionError.has_value(),
                  "a prediction or its error, never both or neither");

    // A month of tides: in time order, alternating, inside the span, finite.
    const PredictionStation station = predictionStationOf(reduction.station);
    const UtcHours from = utcHoursOf(2026, 1, 1);
    const auto tides = predictTides(station, from, from + 31 * 24.0, TidalDays{{3.0}, {3.0}});
    fuzz::require(tides.has_value() == (checkPredictionStation(station).has_value()),
                  "the month fails exactly when the station cannot be predicted");
    if (tides) {
        for (std::size_t i = 0; i < tides->size(); ++i) {
            const TideExtreme& e = (*tides)[i];
            fuzz::require(std::isfinite(e.time) && std::isfinite(e.height), "a finite tide");
            fuzz::require(e.time >= from && e.time < from + 31 * 24.0, "a tide inside the span");
            if (i > 0) {
                fuzz::require((*tides)[i - 1].kind != e.kind, "highs and lows alternate");
                fuzz::require((*tides)[i - 1].time < e.time, "tides in time order");
            }
        }
    }

    std::string row;
    appendCsvRow(row, reduction, datumColumns());
    fuzz::require(row.ends_with("\r\n"), "a CSV row ends with CR LF");
    std::string line;
    appendJsonLine(line, reduction, datumColumns());
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    fuzz::require(!parsed.is_discarded() && parsed.is_object(), "the JSON line parses");
    for (const StationColumn& column : datumColumns()) {
        fuzz::require(parsed.contains(column.name), "every column is a key of the JSON line");
        const nlohmann::json& value = parsed[std::string(column.name)];
        if (value.is_number()) {
            fuzz::require(std::isfinite(value.get<double>()), "a JSON number is finite");
        }
    }
    for (const std::string& text : datumReportLines(reduction)) {
        fuzz::require(text.size() <= 80, "a report line fits the screen");
    }
    return 0;
}
