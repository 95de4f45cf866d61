// Vectors whose storage begins on a cache line, for the tables the vector loops read.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace estuvane {

// The bytes of a cache line: a table that begins on one never has a 32-byte load of its
// own split across two lines (a split load costs the load unit twice).
inline constexpr std::size_t cacheLineBytes = 64;

// The standard allocator's contract, with storage aligned to cacheLineBytes.
template <class T>
struct LineAlignedAllocator {
    using value_type = T;  // NOLINT(readability-identifier-naming): the allocators' own name
    LineAlignedAllocator() = default;
    template <class U>
    explicit LineAlignedAllocator(const LineAlignedAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{cacheLineBytes}));
    }
    void deallocate(T* p, std::size_t /*n*/) noexcept {
        ::operator delete (p, std::align_val_t{cacheLineBytes});
    }
    template <class U>
    bool operator==(const LineAlignedAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

// A vector of T beginning on a cache line.
template <class T>
using LineAlignedVector = std::vector<T, LineAlignedAllocator<T>>;

}  // namespace estuvane
