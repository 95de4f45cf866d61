#include "predict/tidal_days.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "predict/astronomy.h"

namespace estuvane {

namespace {

// An upper transit of the mean moon at Greenwich shortly before 1900-01-01 00:00 UTC,
// where T + h - s is zero; the hour angle then grows at 360 degrees per tidal day (its
// rate changes by a few parts in ten million over two centuries: seconds, not minutes).
UtcHours meanMoonTransitAnchor() {
    static const UtcHours anchor = [] {
        const FundamentalAngles angles = fundamentalAnglesAt(UtcHours{});
        const double hourAngle =
            reducedDegrees(angles.sunHourAngle + angles.sunLongitude - angles.moonLongitude);
        return UtcHours::fromHoursSince1900(-hourAngle / 360.0 * tidalDayHours);
    }();
    return anchor;
}

// An extreme seen from the tidal days: x hours after the start of day `day` of phase
// zero, and x as a fraction of the day in 22 bits (steps of 0.02 second), its key.
struct PhaseEvent {
    double x;
    long day;
    std::uint32_t key;
};

std::uint32_t phaseKey(double x) {
    constexpr double steps = 4194303.0;  // 2^22 - 1: x = P maps to the largest key
    return static_cast<std::uint32_t>(std::clamp(x / tidalDayHours, 0.0, 1.0) * steps);
}

// Sorts the events by key, stably, 11 bits of it at a time from the lowest (two passes). A
// comparison sort branches on unpredictable x and costs ten times as much here. Equal keys keep the
// order of the list (time order), so the sweep below is the same for the same extremes.
void sortByPhase(std::vector<PhaseEvent>& events) {
    constexpr int digitBits = 11;
    constexpr std::uint32_t digitMask = (std::uint32_t{1} << digitBits) - 1;
    thread_local std::vector<PhaseEvent> sorted;  // kept, as the events are
    sorted.resize(events.size());
    std::array<std::size_t, digitMask + 1> place{};
    for (int shift = 0; shift < 2 * digitBits; shift += digitBits) {
        auto digit = [shift](const PhaseEvent& e) {
            return static_cast<std::size_t>((e.key >> shift) & digitMask);
        };
        place.fill(0);
        for (const PhaseEvent& e : events) ++place[digit(e)];
        std::size_t start = 0;
        for (std::size_t& p : place) start += std::exchange(p, start);
        for (const PhaseEvent& e : events) sorted[place[digit(e)]++] = e;
        events.swap(sorted);
    }
}

// Ranks the extremes of one kind within the days of one phase.
void rankKind(std::span<TideExtreme> extremes, TideKind kind, TidalDayPhase phase) {
    static constexpr std::array<TideRank, 2> outer{TideRank::higher, TideRank::lower};
    static constexpr std::array<TideRank, 2> inner{TideRank::lower, TideRank::higher};
    const auto k = static_cast<std::size_t>(kind == TideKind::low);
    std::size_t first = 0;
    while (first < extremes.size()) {  // a tidal day each pass
        if (extremes[first].kind != kind) {
            ++first;
            continue;
        }
        const UtcHours dayEnd =
            tidalDayStart(tidalDayIndex(extremes[first].time, phase) + 1, phase);
        std::size_t last = first + 1;
        while (last < extremes.size() && extremes[last].time < dayEnd) ++last;
        int found = 0;
        std::size_t chosen = last;
        for (std::size_t i = first; i < last; ++i) {
            if (extremes[i].kind != kind) continue;
            ++found;
            if (chosen == last || moreExtreme(extremes[i], extremes[chosen])) chosen = i;
        }
        for (std::size_t i = first; i < last; ++i) {
            if (extremes[i].kind != kind) continue;
            extremes[i].rank = found == 1 ? TideRank::single : (i == chosen ? outer[k] : inner[k]);
        }
        first = last;
    }
}

}  // namespace

long tidalDayIndex(UtcHours instant, TidalDayPhase phase) {
    auto day = static_cast<long>(
        std::floor((instant - meanMoonTransitAnchor() - phase.hoursAfterTransit) / tidalDayHours));
    // The quotient may round across a day's start: the starts decide, so that an index
    // and the comparisons with tidalDayStart never disagree.
    if (instant < tidalDayStart(day, phase)) {
        --day;
    } else if (instant >= tidalDayStart(day + 1, phase)) {
        ++day;
    }
    return day;
}

UtcHours tidalDayStart(long dayIndex, TidalDayPhase phase) {
    return meanMoonTransitAnchor() + phase.hoursAfterTransit +
           static_cast<double>(dayIndex) * tidalDayHours;
}

TidalDayPhase chooseTidalDayPhase(std::span<const TideExtreme> extremes, TideKind kind,
                                  UtcHours from, UtcHours to) {
    // For a phase phi in [0, P) an extreme at u = t - anchor lies in day
    // floor((u - phi) / P): day q = floor(u / P) while phi <= x = u - qP, day q - 1 once
    // phi passes x. Sweeping phi over the extremes sorted by x moves one at a time to the
    // day before, so the count of bad days (none, or three or more) is kept up to date in
    // one pass.
    const UtcHours anchor = meanMoonTransitAnchor();
    const long firstDay = static_cast<long>(std::ceil((from - anchor) / tidalDayHours));
    const long lastDay = static_cast<long>(std::floor((to - anchor) / tidalDayHours)) - 2;
    if (lastDay < firstDay) return TidalDayPhase{tidalDayHours / 2.0};

    // Kept from call to call on each thread: a 19-year epoch's pages are not mapped
    // afresh for each station.
    thread_local std::vector<PhaseEvent> events;
    thread_local std::vector<int> count;
    events.clear();
    events.reserve(extremes.size() / 2 + 1);  // about half are of the kind
    count.assign(static_cast<std::size_t>(lastDay - firstDay + 1), 0);
    for (const TideExtreme& e : extremes) {
        if (e.kind != kind) continue;
        const double u = e.time - anchor;
        const auto day = static_cast<long>(std::floor(u / tidalDayHours));
        const double x =
            std::clamp(u - static_cast<double>(day) * tidalDayHours, 0.0, tidalDayHours);
        events.push_back(PhaseEvent{x, day, phaseKey(x)});
        if (day >= firstDay && day <= lastDay) ++count[static_cast<std::size_t>(day - firstDay)];
    }
    sortByPhase(events);
    auto isBad = [](int n) { return n == 0 || n >= 3; };
    long bad = std::ranges::count_if(count, isBad);

    auto move = [&](long day, int by) {
        if (day < firstDay || day > lastDay) return;
        int& n = count[static_cast<std::size_t>(day - firstDay)];
        bad -= isBad(n) ? 1 : 0;
        n += by;
        bad += isBad(n) ? 1 : 0;
    };

    long bestBad = -1;
    double bestWidth = -1.0, bestPhase = tidalDayHours / 2.0;
    double runStart = 0.0;
    long runBad = bad;
    auto closeRun = [&](double runEnd) {
        const double width = runEnd - runStart;
        if (bestBad < 0 || runBad < bestBad || (runBad == bestBad && width > bestWidth)) {
            bestBad = runBad;
            bestWidth = width;
            bestPhase = 0.5 * (runStart + runEnd);
        }
    };
    for (const PhaseEvent& e : events) {
        move(e.day, -1);
        move(e.day - 1, +1);
        if (bad != runBad) {
            closeRun(e.x);
            runStart = e.x;
            runBad = bad;
        }
    }
    closeRun(tidalDayHours);
    return TidalDayPhase{bestPhase};
}

void rankWithinTidalDays(std::span<TideExtreme> extremes, const TidalDays& days) {
    rankKind(extremes, TideKind::high, days.highs);
    rankKind(extremes, TideKind::low, days.lows);
}

}  // namespace estuvane
