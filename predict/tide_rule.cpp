#include "predict/tide_rule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <vector>

#include "predict/list_room.h"

namespace estuvane {

/*
 * A high and the low next to it less than 2 hours or 0.1 foot apart are a wiggle of the
 * tide, not a tide of their own: two neighbouring extrema go, and the others still
 * alternate. Which two: the pair (a, b) too close, unless the extremum of b's kind before
 * a is less extreme than b (then it goes with a, and b stands in its place), or the one
 * of a's kind after b is less extreme than a (it goes with b). So the higher high and the
 * lower low of a cluster stay.
 *
 * Pairs are taken smallest range first, over the whole list, not from left to right: the
 * outcome is then that of the tide itself, the same in any span that holds the cluster
 * with a tide on either side of it.
 */

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// A pair waiting in the queue: its range, the earlier one's time, and both places.
struct Candidate {
    double range = 0.0;
    UtcHours time;
    std::size_t left = none, right = none;
};
struct SmallerFirst {
    bool operator()(const Candidate& a, const Candidate& b) const {
        return std::tie(a.range, a.time) > std::tie(b.range, b.time);
    }
};

}  // namespace

double smallestTideRange(HeightUnit unit) {
    return unit == HeightUnit::feet ? 0.1 : 0.03;
}

bool tooCloseForATide(const TideExtreme& a, const TideExtreme& b, double smallestRange) {
    return std::fabs(b.time - a.time) < shortestTideHours ||
           std::fabs(b.height - a.height) < smallestRange;
}

std::vector<TideExtreme> withoutSmallPairs(std::vector<TideExtreme> list, double smallestRange) {
    removeSmallPairs(list, smallestRange);
    return list;
}

void removeSmallPairs(std::vector<TideExtreme>& list, double smallestRange) {
    // Neighbours of one kind merged in place.
    std::size_t kept = 0;
    bool anyTooClose = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TideExtreme e = list[i];
        if (kept > 0 && list[kept - 1].kind == e.kind) {
            if (moreExtreme(e, list[kept - 1])) list[kept - 1] = e;
            anyTooClose = true;  // the pair before may have changed
            continue;
        }
        anyTooClose =
            anyTooClose || (kept > 0 && tooCloseForATide(list[kept - 1], e, smallestRange));
        if (kept != i) list[kept] = e;  // none moves before the first merge
        ++kept;
    }
    list.resize(kept);
    if (!anyTooClose) return;

    // The list linked both ways (in the list room, in 32 bits: a span of 1900..2100 holds
    // 150,000 extrema), and the removed ones marked; the lists are kept for the next
    // station, so that a 19-year list's pages are mapped once, not afresh each time.
    const std::size_t n = list.size();
    struct Links {  // no initialisers: the room is not written before the loop sets it
        std::uint32_t previous, next;
    };
    static_assert(sizeof(Links) <= listRoomBytesPerExtreme);
    constexpr std::uint32_t end = std::numeric_limits<std::uint32_t>::max();
    const std::span<Links> links = listRoomOf<Links>(n);
    thread_local std::vector<bool> removed;
    thread_local std::vector<Candidate> queue;  // a heap, smallest range on top
    for (std::size_t i = 0; i < n; ++i) {
        links[i] = {i == 0 ? end : static_cast<std::uint32_t>(i - 1),
                    i + 1 == n ? end : static_cast<std::uint32_t>(i + 1)};
    }
    removed.assign(n, false);
    queue.clear();
    auto after = [&](std::size_t i) {
        return links[i].next == end ? none : std::size_t{links[i].next};
    };
    auto before = [&](std::size_t i) {
        return links[i].previous == end ? none : std::size_t{links[i].previous};
    };
    auto offer = [&](std::size_t left) {
        if (left == none || after(left) == none) return;
        const TideExtreme& a = list[left];
        const TideExtreme& b = list[after(left)];
        if (tooCloseForATide(a, b, smallestRange)) {
            queue.push_back(Candidate{std::fabs(b.height - a.height), a.time, left, after(left)});
            std::push_heap(queue.begin(), queue.end(), SmallerFirst{});
        }
    };
    auto remove = [&](std::size_t i) {
        removed[i] = true;
        if (links[i].previous != end) links[links[i].previous].next = links[i].next;
        if (links[i].next != end) links[links[i].next].previous = links[i].previous;
    };
    // The first offers, of neighbours in the list as it stands (no link followed).
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TideExtreme& a = list[i];
        const TideExtreme& b = list[i + 1];
        if (tooCloseForATide(a, b, smallestRange)) {
            queue.push_back(Candidate{std::fabs(b.height - a.height), a.time, i, i + 1});
            std::push_heap(queue.begin(), queue.end(), SmallerFirst{});
        }
    }
    while (!queue.empty()) {  // each pass removes two extrema or drops a stale pair
        std::pop_heap(queue.begin(), queue.end(), SmallerFirst{});
        const Candidate c = queue.back();
        queue.pop_back();
        if (removed[c.left] || removed[c.right] || after(c.left) != c.right) continue;
        const std::size_t previous = before(c.left);
        const std::size_t next = after(c.right);
        const bool keepRight = previous != none && moreExtreme(list[c.right], list[previous]);
        const bool keepLeft = next != none && moreExtreme(list[c.left], list[next]);
        std::size_t first = c.left, second = c.right;
        if (keepRight && !keepLeft) {
            first = previous;
            second = c.left;
        } else if (keepLeft && !keepRight) {
            first = c.right;
            second = next;
        }
        const std::size_t outside = before(first);
        remove(first);
        remove(second);
        offer(outside);  // the one new neighbourhood
    }
    kept = 0;
    while (kept < n && !removed[kept]) ++kept;  // the ones before the first removed stay put
    for (std::size_t i = kept; i < n; ++i) {
        if (!removed[i]) list[kept++] = list[i];
    }
    list.resize(kept);
}

}  // namespace estuvane
