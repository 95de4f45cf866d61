// Arbitrary bytes as a station file through `estuvane datums`: the reader, the
// reductions, the prediction of the epoch and of one month, the CSV row and JSON line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/reduce_command.h"
#include "fuzz/fuzz_support.h"
#include "predict/extremes.h"
#include "report/prediction_station.h"
#include "report/station_csv.h"
#include "report/station_datums.h"
#include "report/station_json.h"
#include "test_support/prediction_stations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    StationReduction reduction = reduceStationFile("-", bytes);
    predictStationDatums(reduction, defaultEpochFirstYear);
    // A file that did not open (a CSV table or CO-OPS JSON given for a station) has
    // neither; every other has a prediction or its error, never both.
    fuzz::require(reduction.openError
                      ? !reduction.prediction && !reduction.predictionError
                      : reduction.prediction.has_value() != reduction.predictionError.has_value(),
                  "a prediction or its error, never both or neither");

    // A month of tides: in time order, alternating, listed inside the span, finite, each
    // where the slope is zero (relative to the tide's size and curvature there); at 1
    // January midnight, where the year's node factors and arguments change and the tide
    // may turn in the step between them, where the old year's slope and the new year's
    // have the kind's signs, or where one year's slope is zero (a tide turning at midnight).
    const PredictionStation station = predictionStationOf(reduction.station);
    const UtcHours from = utcHoursOf(2026, 1, 1);
    const UtcHours to = from + 31 * 24.0;
    const TidalDays days{{3.0}, {15.0}};
    const auto tides = predictTides(station, from, to, days);
    fuzz::require(tides.has_value() == (checkPredictionStation(station).has_value()),
                  "the month fails exactly when the station cannot be predicted");
    if (tides) {
        double slopeSize = 0.0;  // the largest slope the tide could have, f at most 2
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            slopeSize += 2.0 * std::fabs(station.amplitude[j]) *
                         constituentTable[j].speedDegreesPerHour * 3.14159265358979 / 180.0;
        }
        for (std::size_t i = 0; i < tides->size(); ++i) {
            const TideExtreme& e = (*tides)[i];
            fuzz::require(std::isfinite(e.time.hoursSince1900()) && std::isfinite(e.height),
                          "a finite tide");
            fuzz::require(listedWithin(e.time, from, to), "a tide listed inside the span");
            if (i > 0) {
                fuzz::require((*tides)[i - 1].kind != e.kind, "highs and lows alternate");
                fuzz::require((*tides)[i - 1].time < e.time, "tides in time order");
            }
            const DirectTide at = directTide(station, e.time);
            auto slopeIsZero = [&](const DirectTide& tide) {
                return std::fabs(tide.slope) <= 1e-3 * std::fabs(tide.curvature) + 1e-9 * slopeSize;
            };
            const int year = utcYearOf(e.time);
            if (e.time == yearStartUtcHours(year)) {
                const DirectTide old = directTideOfYear(station, year - 1, e.time);
                const bool high = e.kind == TideKind::high;
                const bool turnsInTheStep = (old.slope > 0.0) == high && (at.slope > 0.0) != high;
                fuzz::require(turnsInTheStep || slopeIsZero(at) || slopeIsZero(old),
                              "the tide turns at a new year's midnight where it is listed");
                continue;
            }
            fuzz::require(slopeIsZero(at), "the slope is zero at every listed high and low");
        }
        // The same days from another span: the same tides, where the days' wiggles are
        // clusters with a tide on either side inside the shorter span (a tide of M8 alone
        // is one endless cluster of pairs under 2 hours, all of one range, and which of
        // them go depends on where the span begins).
        const UtcHours dayFrom = from + 10 * 24.0, dayTo = from + 13 * 24.0;
        const UtcHours otherFrom = dayFrom - 2 * 24.0, otherTo = dayTo + 5 * 24.0;
        const auto other = predictTides(station, otherFrom, otherTo, days);
        fuzz::require(other.has_value(), "a shorter span of a month that can be predicted");
        const auto raw = findEveryExtremum(station, otherFrom, otherTo);
        fuzz::require(raw.has_value(), "every extremum of a span that can be predicted");
        const double smallest = smallestTideRange(station.unit);
        auto aTideWithin = [&](UtcHours first, UtcHours last) {
            for (std::size_t i = 1; i < raw->size(); ++i) {
                const TideExtreme& a = (*raw)[i - 1];
                const TideExtreme& b = (*raw)[i];
                if (a.time >= first && b.time < last && !tooCloseForATide(a, b, smallest)) {
                    return true;
                }
            }
            return false;
        };
        if (aTideWithin(otherFrom, dayFrom) && aTideWithin(dayTo, otherTo)) {
            std::vector<const TideExtreme*> inMonth, inOther;
            for (const TideExtreme& e : *tides) {
                if (listedWithin(e.time, dayFrom, dayTo)) inMonth.push_back(&e);
            }
            for (const TideExtreme& e : *other) {
                if (listedWithin(e.time, dayFrom, dayTo)) inOther.push_back(&e);
            }
            fuzz::require(inMonth.size() == inOther.size(),
                          "as many tides of the days from two spans");
            for (std::size_t i = 0; i < inMonth.size() && i < inOther.size(); ++i) {
                fuzz::require(inMonth[i]->kind == inOther[i]->kind &&
                                  std::fabs(inMonth[i]->time - inOther[i]->time) < 1e-6,
                              "the same tides of the days from two spans");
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
    if (!reduction.openError) {  // the report of a file that opened
        for (const std::string& text : datumReportLines(reduction)) {
            fuzz::require(text.size() <= 80, "a report line fits the screen");
        }
    }
    return 0;
}
