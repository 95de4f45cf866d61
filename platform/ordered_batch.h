// Independent jobs on every core, their results handed on in the order of the jobs,
// with a bounded number of results held at any time.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace estuvane {

// Threads for a batch of jobs: the machine's cores, at least one.
inline unsigned batchWorkerCount() {
    return std::max(1U, std::thread::hardware_concurrency());
}

/*
 * Runs produce(0), ..., produce(count - 1) on up to `workers` threads and calls
 * consume with each result on the calling thread, in the order of the indices. A job
 * is started only while fewer than `window` results are waiting or being computed, and
 * the consumer takes at most `window` ready results at a time, so at most 2 x window
 * results are held whatever the count; a slow consumer holds the workers back instead
 * of letting results pile up. produce must be safe to call from several threads at
 * once; consume is called from the calling thread only. When no thread can be started
 * the jobs run on the calling thread, one after the other.
 */
template <class Result>
void runInOrder(std::size_t count, unsigned workers, std::size_t window,
                const std::function<Result(std::size_t)>& produce,
                const std::function<void(Result&&)>& consume) {
    if (count == 0) return;
    workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, count));
    window = std::max<std::size_t>(window, workers);

    std::vector<std::optional<Result>> slots(window);
    std::mutex mutex;
    std::condition_variable resultReady;  // the consumer waits for the next result
    std::condition_variable slotFree;     // workers wait for room in the window
    std::size_t nextJob = 0;              // the next index to start
    std::size_t handedOn = 0;             // results taken by the consumer so far
    unsigned waitingWorkers = 0;

    // Each worker takes one index per pass and ends when none is left: at most count
    // passes in all. Only the worker whose result the consumer waits for wakes it, and
    // the consumer wakes the workers once per batch it takes, not once per result.
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                ++waitingWorkers;
                slotFree.wait(lock,
                              [&] { return nextJob >= count || nextJob < handedOn + window; });
                --waitingWorkers;
                if (nextJob >= count) return;
                index = nextJob++;
            }
            Result result = produce(index);
            bool awaited = false;
            {
                const std::lock_guard lock(mutex);
                slots[index % window] = std::move(result);
                awaited = index == handedOn;
            }
            if (awaited) resultReady.notify_one();
        }
    };

    std::vector<std::jthread> threads;
    threads.reserve(workers);
    try {
        for (unsigned n = 0; n < workers; ++n) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started do the work.
        workers = static_cast<unsigned>(threads.size());
    }
    if (threads.empty()) {
        for (std::size_t index = 0; index < count; ++index) consume(produce(index));
        return;
    }

    // Each pass takes at least one result, so at most count passes.
    std::vector<Result> batch;
    batch.reserve(window);
    while (handedOn < count) {
        bool wakeWorkers = false;
        {
            std::unique_lock lock(mutex);
            resultReady.wait(lock, [&] { return slots[handedOn % window].has_value(); });
            // Every result ready in order, at once.
            while (handedOn < count) {
                std::optional<Result>& slot = slots[handedOn % window];
                if (!slot.has_value()) break;
                batch.push_back(std::move(*slot));
                slot.reset();
                ++handedOn;
            }
            wakeWorkers = waitingWorkers > 0;
        }
        if (wakeWorkers) slotFree.notify_all();
        for (Result& result : batch) consume(std::move(result));
        batch.clear();
    }
}

}  // namespace estuvane
