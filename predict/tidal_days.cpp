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
#include "predict/list_room.h"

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

// An extreme of one kind seen from the tidal days: it lies x hours after the start of a
// day of phase zero, x as a fraction of the day in the top 22 bits of the event (steps of
// 0.02 second), the key it is sorted by. Below the key: its day's place among the counted
// days (two before the first up to two after the last, the ones out of the count standing
// for every day beyond them), and lowest its place in the list, from which x itself is
// found again where the sweep needs it. Eight bytes, so that the sort moves half of what
// x beside the key would take, and the events and the sort's spare room fit in the room
// the tide rule's links took before them.
using PhaseEvent = std::uint64_t;
// The events and the sort's spare room, each up to one an extreme.
static_assert(2 * sizeof(PhaseEvent) <= listRoomBytesPerExtreme);
constexpr int keyShift = 42;  // the places below the key share 42 bits

std::uint64_t phaseKey(double x) {
    constexpr double steps = 4194303.0;  // 2^22 - 1: x = P maps to the largest key
    return static_cast<std::uint64_t>(std::clamp(x / tidalDayHours, 0.0, 1.0) * steps);
}

// Where an extreme lies among the tidal days of phase zero: the day holding it and the
// hours since that day began, clamped to [0, P].
struct DayPlace {
    long day = 0;
    double x = 0.0;
};
DayPlace dayPlaceOf(UtcHours time, UtcHours anchor) {
    const double u = time - anchor;
    // The floor by truncation, which the library's floor costs several times over here.
    const double dayCount = u / tidalDayHours;
    auto day = static_cast<long>(dayCount);
    day -= static_cast<double>(day) > dayCount ? 1 : 0;
    return {day, std::clamp(u - static_cast<double>(day) * tidalDayHours, 0.0, tidalDayHours)};
}

// Sorts the n events by key, stably, 11 bits of it at a time from the lowest (two passes,
// through `spare`, room for n apart from them, back into `events`): a comparison sort branches on
// unpredictable x and costs ten times as much here. Equal keys keep the order of the
// list (time order), so the sweep below is the same for the same extremes.
void sortByPhase(PhaseEvent* events, PhaseEvent* spare, std::size_t n) {
    constexpr int digitBits = 11;
    constexpr std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
    std::array<std::size_t, digitMask + 1> place{};
    for (int shift = keyShift; shift < keyShift + 2 * digitBits; shift += digitBits) {
        auto digit = [shift](PhaseEvent event) {
            return static_cast<std::size_t>((event >> shift) & digitMask);
        };
        place.fill(0);
        const std::span<const PhaseEvent> first(events, n);
        for (const PhaseEvent event : first) ++place[digit(event)];
        std::size_t start = 0;
        for (std::size_t& p : place) start += std::exchange(p, start);
        for (const PhaseEvent event : first) spare[place[digit(event)]++] = event;
        std::swap(events, spare);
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

    // The events in the list room, whose pages are mapped once in a process (room for
    // every extreme, so that no event tests the room; none of it set beforehand); the
    // days' counts kept from call to call on each thread. A place in the list takes the
    // bits below the days' places: no list of a span inside 1900..2100 comes near them.
    const auto placeBits = static_cast<int>(
        std::bit_width(static_cast<std::uint64_t>(std::max(lastDay - firstDay, 0L) + 4)));
    const int indexBits = keyShift - placeBits;
    if (indexBits < 1 || static_cast<int>(std::bit_width(extremes.size())) > indexBits) {
        return TidalDayPhase{tidalDayHours / 2.0};
    }
    const std::uint64_t indexMask = (std::uint64_t{1} << indexBits) - 1;
    const std::uint64_t placeMask = (std::uint64_t{1} << placeBits) - 1;
    const std::span<PhaseEvent> room = listRoomOf<PhaseEvent>(extremes.size());
    PhaseEvent* const events = room.data();
    thread_local std::vector<int> count;
    count.assign(static_cast<std::size_t>(lastDay - firstDay + 1), 0);
    const auto days = static_cast<long>(count.size());
    std::size_t ofKind = 0;
    for (std::size_t i = 0; i < extremes.size(); ++i) {
        if (extremes[i].kind != kind) continue;
        const DayPlace at = dayPlaceOf(extremes[i].time, anchor);
        const long slot = at.day - firstDay;
        const auto place = static_cast<std::uint64_t>(std::clamp(slot, -2L, days + 1) + 2);
        events[ofKind] = (phaseKey(at.x) << keyShift) | (place << indexBits) | i;
        ++ofKind;
        const auto counted = static_cast<std::size_t>(slot);  // wraps below firstDay
        if (counted < count.size()) ++count[counted];
    }
    sortByPhase(events, events + ofKind, ofKind);  // the spare room right after them
    // No day's count is negative: 0 and 3 or more are the unsigned n - 1 from 2 up.
    auto isBad = [](int n) { return static_cast<unsigned>(n - 1) >= 2U ? 1L : 0L; };
    long bad = 0;
    for (const int n : count) bad += isBad(n);

    auto move = [&](long slot, int by) {
        const auto counted = static_cast<std::size_t>(slot);  // wraps below the first day
        if (counted >= count.size()) return;
        int& n = count[counted];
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
    for (const PhaseEvent event : std::span(events, ofKind)) {
        const long slot = static_cast<long>((event >> indexBits) & placeMask) - 2;
        move(slot, -1);
        move(slot - 1, +1);
        if (bad != runBad) {
            const double x = dayPlaceOf(extremes[event & indexMask].time, anchor).x;
            closeRun(x);
            runStart = x;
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
