#include "predict/list_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace estuvane {
namespace {

// Each ask in turn on one thread: the room holds the list, and an ask for no more than
// the room holds is the same room (the same pages, mapped once).
TEST(ListRoomTest, HoldsTheListAndIsKeptForNoLargerAList) {
    const struct {
        std::size_t first, then;
        bool sameRoom;
    } cases[] = {
        {1000, 1000, true}, {30000, 27000, true}, {10, 0, true}, {0, 0, true}, {1000, 2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.then));
        std::thread([&c] {  // a thread of its own: a fresh room each case
            const std::span<std::byte> first = listRoom(c.first);
            EXPECT_GE(first.size(), c.first * listRoomBytesPerExtreme);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data()) % 16, 0U);
            const std::span<std::uint64_t> then = listRoomOf<std::uint64_t>(c.then);
            EXPECT_GE(then.size() * sizeof(std::uint64_t), c.then * listRoomBytesPerExtreme);
            EXPECT_EQ(static_cast<void*>(then.data()) == static_cast<void*>(first.data()),
                      c.sameRoom);
        })
            .join();
    }
}

// What a pass writes stays for the next pass on the thread to overwrite, whatever type it
// takes the room as (the room is never cleared).
TEST(ListRoomTest, ARoomTakenAsAnotherTypeIsTheSameBytes) {
    std::thread([] {
        const std::span<std::uint32_t> words = listRoomOf<std::uint32_t>(4);
        for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint32_t>(i);
        const std::span<std::uint64_t> wide = listRoomOf<std::uint64_t>(4);
        ASSERT_EQ(wide.size() * 2, words.size());
        EXPECT_EQ(static_cast<void*>(wide.data()), static_cast<void*>(words.data()));
    }).join();
}

}  // namespace
}  // namespace estuvane
