#include "predict/list_room.h"

#include <memory>

namespace estuvane {

std::span<std::byte> listRoom(std::size_t extremes) {
    thread_local std::unique_ptr<std::byte[]> room;
    thread_local std::size_t roomBytes = 0;
    const std::size_t bytes = extremes * listRoomBytesPerExtreme;
    if (roomBytes < bytes) {
        // Not set: a fresh page costs a fault, and only the pages a pass writes are mapped.
        room = std::make_unique_for_overwrite<std::byte[]>(bytes);
        roomBytes = bytes;
    }
    return {room.get(), roomBytes};
}

}  // namespace estuvane
