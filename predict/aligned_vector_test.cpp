#include "predict/aligned_vector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace estuvane {
namespace {

// Every size a station's tables take, and the storage a vector grows into, begins on a
// cache line; the values are kept through the growth.
TEST(LineAlignedVectorTest, StorageBeginsOnACacheLine) {
    for (const std::size_t size : {1U, 3U, 37U * 64U, 40U * 61U, 100000U}) {
        SCOPED_TRACE(size);
        LineAlignedVector<double> doubles(size, 2.5);
        LineAlignedVector<float> floats(size, 1.5F);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(doubles.data()) % cacheLineBytes, 0U);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(floats.data()) % cacheLineBytes, 0U);
        doubles.resize(2 * size + 5, 0.0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(doubles.data()) % cacheLineBytes, 0U);
        EXPECT_EQ(doubles[size - 1], 2.5);
    }
}

}  // namespace
}  // namespace estuvane
