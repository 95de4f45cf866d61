#include "test_support/prediction_stations.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "predict/astronomy.h"
#include "report/prediction_station.h"
#include "station/station_file.h"

namespace estuvane {

namespace {

constexpr double degree = std::numbers::pi / 180.0;

std::filesystem::path examplesDirectory() {
    return std::filesystem::path(ESTUVANE_SOURCE_DIR) / "examples";
}

// h and its first two derivatives by every constituent's cosine.
struct Direct {
    double h0 = 0.0, h1 = 0.0, h2 = 0.0;
};
Direct direct(const PredictionStation& station, const YearArguments& year, UtcHours t) {
    Direct d;
    for (std::size_t j = 0; j < tideConstituentCount; ++j) {
        const double a = constituentTable[j].speedDegreesPerHour;
        const double g = station.zoneEpochDegrees[j] + a * station.timeZoneHours;
        const double argument =
            (a * (t - year.startUtcHours) + year.equilibriumPlusNodeDegrees[j] - g) * degree;
        const double amplitude = year.nodeFactor[j] * station.amplitude[j];
        const double rate = a * degree;
        d.h0 += amplitude * std::cos(argument);
        d.h1 -= amplitude * rate * std::sin(argument);
        d.h2 -= amplitude * rate * rate * std::cos(argument);
    }
    return d;
}

}  // namespace

std::vector<std::string> exampleStationNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(examplesDirectory())) {
        if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

PredictionStation exampleStation(const std::string& fileName) {
    const auto read = readStationFileAt((examplesDirectory() / fileName).string(), systemFiles());
    if (!read || !read->failures.empty()) throw std::runtime_error("cannot read " + fileName);
    return predictionStationOf(read->station);
}

PredictionStation stationOf(std::initializer_list<std::pair<const char*, double>> amplitudes,
                            HeightUnit unit) {
    PredictionStation station;
    station.unit = unit;
    for (const auto& [name, amplitude] : amplitudes) {
        bool found = false;
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            if (constituentTable[j].name == name) {
                station.amplitude[j] = amplitude;
                found = true;
            }
        }
        if (!found) throw std::runtime_error(std::string("no constituent ") + name);
    }
    return station;
}

std::vector<TideExtreme> referenceExtremes(const PredictionStation& station, UtcHours from,
                                           UtcHours to) {
    constexpr double step = 0.1;
    std::vector<TideExtreme> raw;
    const UtcHours start = std::floor(from) - 30.0;
    const UtcHours end = std::ceil(to) + 30.0;
    YearArguments year = yearArgumentsOf(utcYearOf(start));
    double previousSlope = direct(station, year, start).h1;
    const auto samples = static_cast<long>((end - start) / step);
    for (long n = 1; n <= samples; ++n) {
        const UtcHours t = start + static_cast<double>(n) * step;
        if (utcYearOf(t) != year.year) year = yearArgumentsOf(utcYearOf(t));
        const double slope = direct(station, year, t).h1;
        if ((previousSlope > 0.0) != (slope > 0.0)) {
            const TideKind kind = previousSlope > 0.0 ? TideKind::high : TideKind::low;
            const UtcHours before = t - step;
            // Each extremum with the arguments of the year it falls in; at 1 January, when
            // the old year's tide does not turn before midnight, at midnight itself.
            YearArguments used = year;
            if (utcYearOf(before) != year.year) {
                const YearArguments old = yearArgumentsOf(utcYearOf(before));
                if ((direct(station, old, t).h1 > 0.0) != (previousSlope > 0.0)) {
                    used = old;
                } else {
                    raw.push_back(
                        TideExtreme{t, direct(station, year, t).h0, kind, TideRank::single});
                    previousSlope = slope;
                    continue;
                }
            }
            UtcHours x = t - step * slope / (slope - previousSlope);
            for (int iteration = 0; iteration < 50; ++iteration) {
                const Direct d = direct(station, used, x);
                const double move = -d.h1 / d.h2;
                x += move;
                if (std::fabs(move) < 1e-9) break;
            }
            raw.push_back(TideExtreme{x, direct(station, used, x).h0, kind, TideRank::single});
        }
        previousSlope = slope;
    }
    const double range = smallestTideRange(station.unit);
    auto more = [](const TideExtreme& a, const TideExtreme& b) {
        return a.kind == TideKind::high ? a.height > b.height : a.height < b.height;
    };
    for (std::size_t i = 0; i + 1 < raw.size();) {
        const TideExtreme& a = raw[i];
        const TideExtreme& b = raw[i + 1];
        if (b.time - a.time >= shortestTideHours && std::fabs(b.height - a.height) >= range) {
            ++i;
            continue;
        }
        // a and b are no tide: both go, and b takes the place of the extremum of its kind
        // before a when it is the more extreme of the two.
        if (i > 0 && more(b, raw[i - 1])) raw[i - 1] = b;
        raw.erase(raw.begin() + static_cast<long>(i), raw.begin() + static_cast<long>(i) + 2);
        if (i > 0) --i;
    }
    std::erase_if(raw, [from, to](const TideExtreme& e) { return e.time < from || e.time >= to; });
    return raw;
}

}  // namespace estuvane
