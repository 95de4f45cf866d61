// One thread's working room for the passes over a list of extremes (the tide rule's
// links, the tidal days' sort), kept from call to call and shared by the passes.
#pragma once

#include <cstddef>
#include <new>
#include <span>
#include <type_traits>

namespace estuvane {

// The bytes of room for each extreme of the list: the most that any pass asks (the tidal
// days' sort, two 16-byte events an extreme).
inline constexpr std::size_t listRoomBytesPerExtreme = 32;

// Room for a pass over a list of `extremes` extremes, listRoomBytesPerExtreme bytes each,
// aligned for any scalar; its contents are whatever the last pass left. Valid until the
// next call on this thread: the passes never run at once, so one room serves them all,
// and a 19-year list's pages are mapped once in a process, not once a pass or station.
std::span<std::byte> listRoom(std::size_t extremes);

// The same room as objects of a trivial type T, as many as it holds; their values are
// whatever the last pass left there (none is set, so only the pages written are mapped).
template <class T>
std::span<T> listRoomOf(std::size_t extremes) {
    static_assert(std::is_trivially_default_constructible_v<T> &&
                  std::is_trivially_destructible_v<T> &&
                  alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const std::span<std::byte> room = listRoom(extremes);
    if (room.empty()) return {};  // no storage yet to place objects in
    const std::size_t count = room.size() / sizeof(T);
    // An array of default-initialised trivial objects placed there: their lifetimes
    // begin, and no byte is written (nor any array cookie: the placement form has none).
    T* const first = ::new (static_cast<void*>(room.data())) T[count];
    return {first, count};
}

}  // namespace estuvane
