#include "predict/tidal_days.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "predict/astronomy.h"
#include "predict/list_room.h"
#include "predict/vector_clones.h"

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

#pragma GCC diagnostic ignored "-Wpsabi"  // see predict/vector_clones.h

using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
using Whole = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
constexpr std::size_t lanes = 4;
constexpr std::size_t placesAtOnce = 256;

/*
 * dayPlaceOf of u hours after the anchor, four at a time, and x / P in steps of
 * 1 / (2^22 - 1) (x = P the largest), the key: each division and product one IEEE
 * operation, as in dayPlaceOf, so the days, x and keys are those of one instant at a time.
 * The floor by truncation to 32 bits (days beyond 2^30 taken as 2^30: no instant of
 * 1900..2100 comes near).
 */
ESTUVANE_VECTOR_CLONES
void dayPlacesOf(const double* u, std::size_t count, std::int32_t* day, std::uint32_t* key) {
    constexpr double farthestDay = 1073741824.0;  // 2^30
    constexpr double steps = 4194303.0;           // 2^22 - 1
    const Lanes zero{}, one = zero + 1.0, period = zero + tidalDayHours;
    auto places = [&](const double* in, std::int32_t* dayOut, std::uint32_t* keyOut)
        __attribute__((always_inline)) {
        Lanes ul;
        std::memcpy(&ul, in, sizeof ul);
        Lanes dayCount = ul / period;
        dayCount = dayCount > -farthestDay ? dayCount : zero - farthestDay;  // NaN too
        dayCount = dayCount < farthestDay ? dayCount : zero + farthestDay;
        Lanes whole = __builtin_convertvector(__builtin_convertvector(dayCount, Whole), Lanes);
        whole = whole > dayCount ? whole - one : whole;
        Lanes xl = ul - whole * period;
        xl = xl < zero ? zero : (period < xl ? period : xl);  // as std::clamp
        Lanes fraction = xl / period;
        fraction = fraction < zero ? zero : (one < fraction ? one : fraction);
        const Whole days = __builtin_convertvector(whole, Whole);
        const Whole keys = __builtin_convertvector(fraction * steps, Whole);
        std::memcpy(dayOut, &days, sizeof days);
        std::memcpy(keyOut, &keys, sizeof keys);
    };
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) places(u + k, day + k, key + k);
    if (k < count) {  // the last few through padded copies
        std::array<double, lanes> in{};
        std::array<std::int32_t, lanes> dayOut{};
        std::array<std::uint32_t, lanes> keyOut{};
        const std::size_t rest = count - k;
        std::copy_n(u + k, rest, in.begin());
        places(in.data(), dayOut.data(), keyOut.data());
        std::copy_n(dayOut.begin(), rest, day + k);
        std::copy_n(keyOut.begin(), rest, key + k);
    }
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

namespace {

// What every kind's phase is chosen over: the counted days, and the bits of an event.
struct CountedDays {
    UtcHours anchor;
    long firstDay = 0, days = 0;
    int indexBits = 0;
    std::uint64_t placeMask = 0;
};

TidalDayPhase phaseOfKind(std::span<const TideExtreme> extremes, TideKind kind,
                          const CountedDays& counted) {
    const std::uint64_t indexMask = (std::uint64_t{1} << counted.indexBits) - 1;
    // The events in the list room, whose pages are mapped once in a process (room for
    // every extreme, so that no event tests the room; none of it set beforehand); the
    // days' counts kept from call to call on each thread.
    const std::span<PhaseEvent> room = listRoomOf<PhaseEvent>(extremes.size());
    PhaseEvent* const events = room.data();
    thread_local std::vector<int> count;
    count.assign(static_cast<std::size_t>(counted.days), 0);
    std::size_t ofKind = 0;
    // The extremes of the kind a chunk at a time (their places in the list gathered
    // without a branch), placed in the days four at a time.
    std::array<double, placesAtOnce> u{};
    std::array<std::size_t, placesAtOnce> place{};
    std::array<std::int32_t, placesAtOnce> day{};
    std::array<std::uint32_t, placesAtOnce> key{};
    for (std::size_t first = 0; first < extremes.size(); first += placesAtOnce) {
        const std::size_t chunk = std::min(placesAtOnce, extremes.size() - first);
        std::size_t found = 0;
        for (std::size_t k = 0; k < chunk; ++k) {
            u[found] = extremes[first + k].time - counted.anchor;
            place[found] = first + k;
            found += extremes[first + k].kind == kind ? 1U : 0U;
        }
        dayPlacesOf(u.data(), found, day.data(), key.data());
        for (std::size_t k = 0; k < found; ++k) {
            const long slot = day[k] - counted.firstDay;
            const auto daysPlace =
                static_cast<std::uint64_t>(std::clamp(slot, -2L, counted.days + 1) + 2);
            events[ofKind++] =
                (std::uint64_t{key[k]} << keyShift) | (daysPlace << counted.indexBits) | place[k];
            const auto inCount = static_cast<std::size_t>(slot);  // wraps below firstDay
            if (inCount < count.size()) ++count[inCount];
        }
    }
    sortByPhase(events, events + ofKind, ofKind);  // the spare room right after them
    // No day's count is negative: 0 and 3 or more are the unsigned n - 1 from 2 up.
    auto isBad = [](int n) { return static_cast<unsigned>(n - 1) >= 2U ? 1L : 0L; };
    long bad = 0;
    for (const int n : count) bad += isBad(n);

    auto move = [&](long slot, int by) {
        const auto inCount = static_cast<std::size_t>(slot);  // wraps below the first day
        if (inCount >= count.size()) return;
        int& n = count[inCount];
        bad -= isBad(n);
        n += by;
        bad += isBad(n);
    };

    // The sweep keeps where each run of phases with one count of bad days begins (its
    // first event's place in the sorted list, in the sort's spare room) and that count;
    // x, which takes a read of the extreme at a random place in the list, is found only
    // for the runs that may be chosen, those of the fewest bad days.
    PhaseEvent* const runs = events + ofKind;
    std::size_t runCount = 0;
    const long firstRunBad = bad;
    long runBad = bad, fewestBad = bad;
    for (std::size_t e = 0; e < ofKind; ++e) {
        const long slot =
            static_cast<long>((events[e] >> counted.indexBits) & counted.placeMask) - 2;
        move(slot, -1);
        move(slot - 1, +1);
        if (bad != runBad) {
            runs[runCount++] = (static_cast<std::uint64_t>(bad) << counted.indexBits) | e;
            runBad = bad;
            fewestBad = std::min(fewestBad, bad);
        }
    }
    // Of the runs of the fewest bad days the widest, the first of equal widths.
    auto xWhereBegins = [&](std::size_t k) {  // run k + 1; the last run ends at P
        if (k == runCount) return tidalDayHours;
        return dayPlaceOf(extremes[events[runs[k] & indexMask] & indexMask].time, counted.anchor).x;
    };
    double bestWidth = -1.0, bestPhase = tidalDayHours / 2.0;
    for (std::size_t r = 0; r <= runCount; ++r) {  // run r ends where run r + 1 begins
        const long badOfRun =
            r == 0 ? firstRunBad : static_cast<long>(runs[r - 1] >> counted.indexBits);
        if (badOfRun != fewestBad) continue;
        const double runStart = r == 0 ? 0.0 : xWhereBegins(r - 1);
        const double runEnd = xWhereBegins(r);
        if (runEnd - runStart > bestWidth) {
            bestWidth = runEnd - runStart;
            bestPhase = 0.5 * (runStart + runEnd);
        }
    }
    return TidalDayPhase{bestPhase};
}

}  // namespace

TidalDays chooseTidalDays(std::span<const TideExtreme> extremes, UtcHours from, UtcHours to) {
    // For a phase phi in [0, P) an extreme at u = t - anchor lies in day
    // floor((u - phi) / P): day q = floor(u / P) while phi <= x = u - qP, day q - 1 once
    // phi passes x. Sweeping phi over the extremes sorted by x moves one at a time to the
    // day before, so the count of bad days (none, or three or more) is kept up to date in
    // one pass.
    constexpr TidalDayPhase middle{tidalDayHours / 2.0};
    const UtcHours anchor = meanMoonTransitAnchor();
    const long firstDay = static_cast<long>(std::ceil((from - anchor) / tidalDayHours));
    const long lastDay = static_cast<long>(std::floor((to - anchor) / tidalDayHours)) - 2;
    if (lastDay < firstDay) return TidalDays{middle, middle};

    // A place in the list takes the bits below the days' places: no list of a span inside
    // 1900..2100 comes near them.
    const auto placeBits = static_cast<int>(
        std::bit_width(static_cast<std::uint64_t>(std::max(lastDay - firstDay, 0L) + 4)));
    const int indexBits = keyShift - placeBits;
    if (indexBits < 1 || static_cast<int>(std::bit_width(extremes.size())) > indexBits) {
        return TidalDays{middle, middle};
    }
    const CountedDays counted{anchor, firstDay, lastDay - firstDay + 1, indexBits,
                              (std::uint64_t{1} << placeBits) - 1};
    return TidalDays{phaseOfKind(extremes, TideKind::high, counted),
                     phaseOfKind(extremes, TideKind::low, counted)};
}

void rankWithinTidalDays(std::span<TideExtreme> extremes, const TidalDays& days) {
    rankKind(extremes, TideKind::high, days.highs);
    rankKind(extremes, TideKind::low, days.lows);
}

}  // namespace estuvane
