#include "predict/tidal_days.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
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

// The events of one kind seen from the tidal days: event i lies x[i] hours after the start
// of day day[i] of phase zero. Its sort item holds x as a fraction of the day in 22 bits
// (steps of 0.02 second), the key, above i.
struct PhaseEvents {
    std::vector<double> x;
    std::vector<long> day;
    std::vector<std::uint64_t> items;
};
constexpr int keyShift = 32;  // i below, at most 2^32 events (a span of 1900..2100 holds 150,000)

std::uint32_t phaseKey(double x) {
    constexpr double steps = 4194303.0;  // 2^22 - 1: x = P maps to the largest key
    return static_cast<std::uint32_t>(std::clamp(x / tidalDayHours, 0.0, 1.0) * steps);
}

// Sorts the first n items by key, stably, 11 bits of it at a time from the lowest (two
// passes): a comparison sort branches on unpredictable x and costs ten times as much here,
// and the items are a quarter the size of the events. Equal keys keep the order of the list
// (time order), so the sweep below is the same for the same extremes.
void sortByPhase(std::vector<std::uint64_t>& items, std::size_t n) {
    constexpr int digitBits = 11;
    constexpr std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
    thread_local std::vector<std::uint64_t> sorted;  // kept, as the events are
    sorted.resize(items.size());
    std::array<std::size_t, digitMask + 1> place{};
    for (int shift = keyShift; shift < keyShift + 2 * digitBits; shift += digitBits) {
        auto digit = [shift](std::uint64_t item) {
            return static_cast<std::size_t>((item >> shift) & digitMask);
        };
        place.fill(0);
        const std::span<const std::uint64_t> first(items.data(), n);
        for (const std::uint64_t item : first) ++place[digit(item)];
        std::size_t start = 0;
        for (std::size_t& p : place) start += std::exchange(p, start);
        for (const std::uint64_t item : first) sorted[place[digit(item)]++] = item;
        items.swap(sorted);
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
    thread_local PhaseEvents events;
    thread_local std::vector<int> count;
    // Room for every extreme, cut to those of the kind after: no test of the room each.
    events.x.resize(extremes.size());
    events.day.resize(extremes.size());
    events.items.resize(extremes.size());
    count.assign(static_cast<std::size_t>(lastDay - firstDay + 1), 0);
    std::size_t ofKind = 0;
    for (const TideExtreme& e : extremes) {
        if (e.kind != kind) continue;
        const double u = e.time - anchor;
        // The floor by truncation, which the library's floor costs several times over here.
        const double days = u / tidalDayHours;
        auto day = static_cast<long>(days);
        day -= static_cast<double>(day) > days ? 1 : 0;
        const double x =
            std::clamp(u - static_cast<double>(day) * tidalDayHours, 0.0, tidalDayHours);
        events.items[ofKind] = (std::uint64_t{phaseKey(x)} << keyShift) | ofKind;
        events.x[ofKind] = x;
        events.day[ofKind] = day;
        ++ofKind;
        const auto slot = static_cast<std::size_t>(day - firstDay);  // wraps below firstDay
        if (slot < count.size()) ++count[slot];
    }
    sortByPhase(events.items, ofKind);
    // No day's count is negative: 0 and 3 or more are the unsigned n - 1 from 2 up.
    auto isBad = [](int n) { return static_cast<unsigned>(n - 1) >= 2U ? 1L : 0L; };
    long bad = 0;
    for (const int n : count) bad += isBad(n);

    auto move = [&](long day, int by) {
        const auto slot = static_cast<std::size_t>(day - firstDay);
        if (slot >= count.size()) return;
        int& n = count[slot];
        bad -= isBad(n);
        n += by;
        bad += isBad(n);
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
    for (const std::uint64_t item : std::span(events.items.data(), ofKind)) {
        const auto i = static_cast<std::size_t>(item & ((std::uint64_t{1} << keyShift) - 1));
        move(events.day[i], -1);
        move(events.day[i] - 1, +1);
        if (bad != runBad) {
            closeRun(events.x[i]);
            runStart = events.x[i];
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
