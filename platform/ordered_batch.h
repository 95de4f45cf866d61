// Independent jobs on the cores the process may use, their results handed on in the
// order of the jobs, with a bounded number of results held at any time.
#pragma once

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace estuvane {

// Threads for a batch of jobs: the cores this process may run on (taskset, a container's
// cpuset), else the machine's cores; at least one.
inline unsigned batchWorkerCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1U, static_cast<unsigned>(CPU_COUNT(&allowed)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

/*
 * Runs produce(0), ..., produce(count - 1) on up to `workers` threads and calls
 * consume with each result on the calling thread, in the order of the indices. A job
 * is started only while fewer than `window` results are waiting or being computed, and
 * the consumer takes at most `window` ready results at a time, so at most 2 x window
 * results are held whatever the count; a slow consumer holds the workers back instead
 * of letting results pile up. produce must be safe to call from several threads at
 * once; consume is called from the calling thread only. With one worker, or when no
 * thread can be started, the jobs run on the calling thread, one after the other.
 *
 * Every way out ends the workers before it returns: when consume throws, no new job is
 * started, the jobs running finish and the exception goes on to the caller; when produce
 * throws, the first such exception is thrown on the calling thread in the same way.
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
    bool stopping = false;               // no job is to be started any more
    std::exception_ptr producerFailure;  // the first exception of produce

    // Each worker takes one index per pass and ends when none is left: at most count
    // passes in all. Only the worker whose result the consumer waits for wakes it, and
    // the consumer wakes the workers once per batch it takes, not once per result.
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                ++waitingWorkers;
                slotFree.wait(lock, [&] {
                    return stopping || nextJob >= count || nextJob < handedOn + window;
                });
                --waitingWorkers;
                if (stopping || nextJob >= count) return;
                index = nextJob++;
            }
            std::optional<Result> result;
            try {
                result.emplace(produce(index));
            } catch (...) {
                {
                    const std::lock_guard lock(mutex);
                    if (!producerFailure) producerFailure = std::current_exception();
                    stopping = true;
                }
                resultReady.notify_one();
                slotFree.notify_all();
                return;
            }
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
        // One worker would only wait on the caller: the jobs run on the calling thread
        // (a thread of its own would also take a malloc arena of its own, which a limit on
        // the address space refuses at every allocation).
        for (unsigned n = 0; n < workers && workers > 1; ++n) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started do the work.
        workers = static_cast<unsigned>(threads.size());
    }
    if (threads.empty()) {
        for (std::size_t index = 0; index < count; ++index) consume(produce(index));
        return;
    }
    // Declared after the threads, so that it runs before their destructors join them:
    // however this function is left, the workers waiting for room are let go.
    struct StopWorkers {
        std::mutex& mutex;
        bool& stopping;
        std::condition_variable& slotFree;
        StopWorkers(std::mutex& m, bool& s, std::condition_variable& c)
            : mutex(m), stopping(s), slotFree(c) {}
        StopWorkers(const StopWorkers&) = delete;
        StopWorkers& operator=(const StopWorkers&) = delete;
        ~StopWorkers() {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            slotFree.notify_all();
        }
    } stopWorkers{mutex, stopping, slotFree};

    // Each pass takes at least one result, so at most count passes.
    std::vector<Result> batch;
    batch.reserve(window);
    while (handedOn < count) {
        bool wakeWorkers = false;
        {
            std::unique_lock lock(mutex);
            resultReady.wait(lock, [&] {
                return producerFailure != nullptr || slots[handedOn % window].has_value();
            });
            if (producerFailure) break;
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
    std::exception_ptr failure;
    {
        const std::lock_guard lock(mutex);
        failure = producerFailure;
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace estuvane
