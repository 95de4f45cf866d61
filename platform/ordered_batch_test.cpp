#include "platform/ordered_batch.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

namespace estuvane {
namespace {

TEST(OrderedBatch, ResultsInJobOrderWithABoundedWindow) {
    const struct {
        std::size_t count;
        unsigned workers;
        std::size_t window;
    } rows[] = {{0, 4, 8}, {1, 4, 8}, {3, 16, 2}, {500, 8, 16}, {200, 1, 1}, {300, 4, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        std::atomic<long> held{0};  // results produced and not yet consumed
        std::atomic<long> mostHeld{0};
        const std::function<std::size_t(std::size_t)> produce = [&](std::size_t index) {
            // Uneven job times, so that later jobs often finish before earlier ones.
            if (index % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            const long now = ++held;
            long seen = mostHeld.load();
            while (now > seen && !mostHeld.compare_exchange_weak(seen, now)) {
            }
            return index;
        };
        std::vector<std::size_t> consumed;
        const std::function<void(std::size_t &&)> consume = [&](std::size_t&& index) {
            --held;
            consumed.push_back(index);
        };
        runInOrder<std::size_t>(row.count, row.workers, row.window, produce, consume);

        ASSERT_EQ(consumed.size(), row.count);
        for (std::size_t index = 0; index < row.count; ++index) EXPECT_EQ(consumed[index], index);
        const std::size_t window =
            std::max<std::size_t>(row.window, std::min<std::size_t>(row.workers, row.count));
        // The window being computed and the window the consumer took.
        EXPECT_LE(static_cast<std::size_t>(mostHeld.load()), 2 * window);
    }
}

TEST(OrderedBatch, ASlowConsumerHoldsTheWorkersBack) {
    std::atomic<std::size_t> started{0};
    std::vector<std::size_t> startedWhenConsumed;
    const std::function<int(std::size_t)> produce = [&](std::size_t) {
        ++started;
        return 0;
    };
    const std::function<void(int&&)> consume = [&](int&&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        startedWhenConsumed.push_back(started.load());
    };
    runInOrder<int>(100, 4, 8, produce, consume);
    for (std::size_t n = 0; n < startedWhenConsumed.size(); ++n) {
        // When result n is consumed the consumer has taken at most n + 8 of them, and
        // 8 more may have begun behind those.
        EXPECT_LE(startedWhenConsumed[n], n + 16);
    }
}

// A consumer or producer that throws ends the run: the workers waiting for room in the
// window are let go (else the destructors that join them wait forever) and the exception
// reaches the caller. Each row throws at a different point of the run.
TEST(OrderedBatch, AThrowEndsTheWorkersAndReachesTheCaller) {
    const struct {
        bool consumerThrows;
        std::size_t throwAt;
        unsigned workers;
        std::size_t window;
    } rows[] = {{true, 0, 4, 4},  {true, 3, 8, 8},   {true, 199, 2, 2},
                {false, 0, 4, 4}, {false, 17, 8, 8}, {false, 199, 3, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.throwAt);
        SCOPED_TRACE(row.consumerThrows ? "consumer" : "producer");
        std::atomic<std::size_t> produced{0};
        const std::function<std::size_t(std::size_t)> produce = [&](std::size_t index) {
            if (!row.consumerThrows && index == row.throwAt) throw std::runtime_error("produce");
            ++produced;
            return index;
        };
        std::size_t consumed = 0;
        const std::function<void(std::size_t &&)> consume = [&](std::size_t&& index) {
            if (row.consumerThrows && index == row.throwAt) throw std::runtime_error("consume");
            ++consumed;
        };
        EXPECT_THROW(runInOrder<std::size_t>(200, row.workers, row.window, produce, consume),
                     std::runtime_error);
        EXPECT_LE(consumed, row.throwAt);
        // No job was started past the window once the throw stopped the run.
        EXPECT_LE(produced.load(), row.throwAt + 2 * row.window + row.workers);
    }
}

TEST(OrderedBatch, WorkersAreTheCoresTheProcessMayUse) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(batchWorkerCount(), static_cast<unsigned>(CPU_COUNT(&allowed)));
}

}  // namespace
}  // namespace estuvane
