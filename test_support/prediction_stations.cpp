/*
 * Builds prediction stations from sample files, short lists or a seed, and computes their tide by
 * summing every constituent directly. The same sum gives height, slope and curvature, which the
 * search for extremes uses in turn: it samples the slope, refines each change of sign to an
 * instant, then removes pairs too small or too quick to be tides. Year arguments hold for one UTC
 * year only, so each evaluation must be given the year it belongs to.
 */
#include "test_support/prediction_stations.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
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
        // Moves the epoch from zone time to UTC: at 30 degrees per hour and five hours west, 130
        // becomes 130 + 150 = 280.
        const double g = reducedDegrees(station.zoneEpochDegrees[j] + a * station.zone.westHours());
        const double argument =
            (a * (t - year.startUtcHours) + year.equilibriumPlusNodeDegrees[j] - g) * degree;
        const double amplitude = year.nodeFactor[j] * station.amplitude[j];
        // Radians per hour, so that each derivative of the cosine brings down one factor of it and
        // slopes come out per hour.
        const double rate = a * degree;
        d.h0 += amplitude * std::cos(argument);
        d.h1 -= amplitude * rate * std::sin(argument);
        d.h2 -= amplitude * rate * rate * std::cos(argument);
    }
    return d;
}

}  // namespace

PredictionStation generatedStation(unsigned seed) {
    // The 1 added keeps seed 0 from starting at state zero. Every draw advances this one state, so
    // adding or reordering draws changes the station that a seed gives.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL * (seed + 1);
    auto uniform = [&state] {  // in [0, 1)
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits over 2^53: each value is exact in a double and 1 is never reached.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    // Even on a logarithmic scale: a draw of 0.5 gives about 0.32 feet, so small tides come up as
    // often as large ones.
    const double m2 = 0.02 * std::pow(250.0, uniform());  // 0.02 to 5 feet
    const double diurnal = m2 * 2.0 * uniform() * uniform() * 3.0;
    const double overtide = m2 * 0.35 * uniform() * uniform();
    // The braces evaluate their draws from top to bottom, which keeps the sequence fixed.
    const std::pair<const char*, double> amplitudes[] = {
        {"M2", m2},
        {"S2", m2 * 0.4 * uniform()},
        {"N2", m2 * 0.25 * uniform()},
        {"K2", m2 * 0.1 * uniform()},
        {"K1", diurnal * (0.4 + 0.6 * uniform())},
        {"O1", diurnal * (0.3 + 0.5 * uniform())},
        {"P1", diurnal * 0.3 * uniform()},
        {"Q1", diurnal * 0.15 * uniform()},
        {"M4", overtide},
        {"MS4", overtide * 0.6 * uniform()},
        {"MN4", overtide * 0.4 * uniform()},
        {"M6", overtide * 0.5 * uniform()},
        {"MK3", overtide * 0.4 * uniform()},
        {"M8", overtide * 0.2 * uniform()},
        {"SA", m2 * 0.3 * uniform()},
        {"SSA", m2 * 0.1 * uniform()},
    };
    PredictionStation station;
    for (const auto& [name, amplitude] : amplitudes) {
        for (std::size_t j = 0; j < tideConstituentCount; ++j) {
            if (constituentTable[j].name != name) continue;
            station.amplitude[j] = amplitude;
            station.zoneEpochDegrees[j] = 360.0 * uniform();
        }
    }
    // Whole hours from -12 to 11: a draw of 0.5 gives 12 - 12 = 0.
    station.zone = ZoneOffset::fromWestHours(std::floor(24.0 * uniform()) - 12.0);
    return station;
}

DirectTide directTide(const PredictionStation& station, UtcHours instant) {
    return directTideOfYear(station, utcYearOf(instant), instant);
}

DirectTide directTideOfYear(const PredictionStation& station, int year, UtcHours instant) {
    // One year is kept per thread, so calls that stay in a year are cheap and calls that alternate
    // between years compute the arguments each time.
    thread_local YearArguments arguments = yearArgumentsOf(2000);  // the last one asked for
    if (year != arguments.year) arguments = yearArgumentsOf(year);
    const Direct d = direct(station, arguments, instant);
    return DirectTide{d.h0, d.h1, d.h2};
}

std::vector<std::string> exampleStationNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(examplesDirectory())) {
        if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting gives the same list on every run.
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
        // A misspelt name throws instead of quietly leaving a flat tide.
        if (!found) throw std::runtime_error(std::string("no constituent ") + name);
    }
    return station;
}

std::vector<TideExtreme> referenceExtremes(const PredictionStation& station, UtcHours from,
                                           UtcHours to, double stepHours) {
    // The instants where the slope is sampled, each with the year whose arguments hold
    // there; at each 1 January midnight twice, with the old year's and the new year's.
    struct Sample {
        UtcHours t;
        int year;
        double slope;
    };
    std::map<int, YearArguments> years;
    // Map entries do not move when others are added, so a reference returned here stays valid
    // through later calls.
    auto yearOf = [&years](int year) -> const YearArguments& {
        auto found = years.find(year);
        if (found == years.end()) found = years.emplace(year, yearArgumentsOf(year)).first;
        return found->second;
    };
    // The 30 extra hours at each end give the pair removal its neighbours outside the span; the
    // last step drops what lies outside.
    const UtcHours start = wholeHourAtOrBefore(from) - 30.0;
    const UtcHours end = wholeHourAtOrAfter(to) + 30.0;
    std::vector<Sample> samples;
    // stepHours must be positive, and short enough that two extremes do not fall within one step,
    // as their sign changes would cancel unseen. A day from midnight to midnight spans 84 hours
    // here, about 1680 steps of 0.05.
    const auto count = static_cast<long>((end - start) / stepHours);
    for (long n = 0; n <= count; ++n) {
        const UtcHours t = start + static_cast<double>(n) * stepHours;
        const int year = utcYearOf(t);
        // Splitting at midnight means no bracket with any width mixes two years' arguments. If t
        // is itself midnight, its own sample repeats the second one and adds no change of sign.
        if (!samples.empty() && samples.back().year != year) {
            const UtcHours midnight = yearStartUtcHours(year);
            const int old = samples.back().year;
            samples.push_back({midnight, old, direct(station, yearOf(old), midnight).h1});
            samples.push_back({midnight, year, direct(station, yearOf(year), midnight).h1});
        }
        samples.push_back({t, year, direct(station, yearOf(year), t).h1});
    }
    std::vector<TideExtreme> raw;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample& a = samples[i - 1];
        const Sample& b = samples[i];
        // A zero slope counts as not rising, so slopes +, 0, - give one high, between the first
        // two.
        if ((a.slope > 0.0) == (b.slope > 0.0)) continue;
        const TideKind kind = a.slope > 0.0 ? TideKind::high : TideKind::low;
        // Both samples are at the same instant, so there is no bracket to refine: the extreme is
        // midnight itself, with the new year's height.
        if (a.year != b.year) {  // the two years' slopes at midnight
            raw.push_back(
                TideExtreme{b.t, direct(station, yearOf(b.year), b.t).h0, kind, TideRank::single});
            continue;
        }
        // Newton's method on the exact slope, kept inside the bracket by halving it.
        const YearArguments& year = yearOf(a.year);
        UtcHours earlier = a.t, later = b.t;
        UtcHours x = midpointOf(earlier, later);
        for (int iteration = 0; iteration < 200; ++iteration) {
            const Direct d = direct(station, year, x);
            if (d.h1 == 0.0) break;
            // Before a high the slope is positive and before a low it is not; in both cases the
            // extreme lies after x, so the earlier end moves up.
            if ((d.h1 > 0.0) == (kind == TideKind::high)) {
                earlier = x;
            } else {
                later = x;
            }
            const double step = d.h1 / d.h2;
            // A zero curvature makes the step infinite or NaN; halving the bracket takes over, as
            // it does for a step that lands outside it.
            UtcHours next = std::isfinite(step) ? x - step : midpointOf(earlier, later);
            if (!(next > earlier && next < later)) next = midpointOf(earlier, later);
            // 1e-10 hours is under a microsecond; the better value is taken before leaving.
            const bool settled = std::fabs(next - x) < 1e-10 || later - earlier < 1e-10;
            x = next;
            if (settled) break;
        }
        raw.push_back(TideExtreme{x, direct(station, year, x).h0, kind, TideRank::single});
    }
    // The tide counting rule written plainly: while some neighbouring pair is no tide,
    // take the one of the smallest range (the earliest on a tie) and remove two
    // neighbours, keeping the higher high and the lower low of those around it.
    const double range = smallestTideRange(station.unit);
    auto more = [](const TideExtreme& a, const TideExtreme& b) {
        return a.kind == TideKind::high ? a.height > b.height : a.height < b.height;
    };
    for (;;) {
        std::size_t best = raw.size();
        for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
            const TideExtreme& a = raw[i];
            const TideExtreme& b = raw[i + 1];
            const double pairRange = std::fabs(b.height - a.height);
            // A tide must be both long enough and large enough; failing either makes the pair a
            // candidate.
            if (b.time - a.time >= shortestTideHours && pairRange >= range) continue;
            // The strict comparison keeps the earliest of equal ranges; best equal to raw.size()
            // means no candidate yet.
            if (best == raw.size() ||
                pairRange < std::fabs(raw[best + 1].height - raw[best].height)) {
                best = i;
            }
        }
        if (best == raw.size()) break;
        // Removing two neighbours keeps highs and lows alternating. By default the pair itself
        // goes: from 5.0, 4.9, 5.2, 1.0 the first two. If a high of 1.0, a low of 0.5 and a high
        // of 1.2 come with the last two too close in time, and the next low is 0.2, the first two
        // go and 1.2 stays.
        std::size_t first = best;
        const bool keepLater = best > 0 && more(raw[best + 1], raw[best - 1]);
        const bool keepEarlier = best + 2 < raw.size() && more(raw[best], raw[best + 2]);
        if (keepLater && !keepEarlier) first = best - 1;
        if (keepEarlier && !keepLater) first = best + 1;
        raw.erase(raw.begin() + static_cast<long>(first),
                  raw.begin() + static_cast<long>(first) + 2);
    }
    // Filtering comes last because the removal above needs the extremes beyond the ends.
    std::erase_if(raw,
                  [from, to](const TideExtreme& e) { return !listedWithin(e.time, from, to); });
    return raw;
}

}  // namespace estuvane
