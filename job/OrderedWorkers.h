// SPDX-License-Identifier: MIT
#pragma once

#include "job/PageOutcome.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bf {

/// Cleans pages on threads of their own and hands their outcomes over in the pages' order, on
/// the thread that asks: whatever the number of threads, the outcomes come as one thread would
/// have made them. Each thread makes its own worker (an engine serves one thread at a time).
/// Workers run at most `ahead` pages per thread (and a few) ahead of the one handed over next,
/// so held outcomes stay few: a small bound where outcomes may hold large outputs, a larger one
/// where they are small, so that one slow page holds the others up less.
class COrderedWorkers
{
public:
    /// Cleans page `index`.
    using Work = std::function<PageOutcome(std::size_t index)>;
    /// Makes the work of one thread, on that thread.
    using MakeWork = std::function<Work()>;

    COrderedWorkers(std::size_t pages, unsigned threads, MakeWork makeWork, std::size_t ahead = 4);
    /// Stops taking pages and waits for the threads.
    ~COrderedWorkers();
    COrderedWorkers(const COrderedWorkers&) = delete;
    COrderedWorkers& operator=(const COrderedWorkers&) = delete;

    /// How many threads run: 0 when none could be started.
    std::size_t Threads() const { return m_threads.size(); }

    /// The outcome of the next page in order, waiting up to `wait` for it; none yet after that.
    std::optional<PageOutcome> Next(std::chrono::milliseconds wait);

    /// No more pages are started; those under way finish.
    void Stop();

private:
    void Run(const MakeWork& makeWork);

    const std::size_t m_nPages;
    std::vector<std::optional<PageOutcome>> m_ring; ///< page i's outcome at i % size, until handed over
    std::mutex m_mutex;
    std::condition_variable m_done; ///< an outcome was stored
    std::condition_variable m_room; ///< an outcome was handed over, or the run stops
    std::size_t m_nNextToStart = 0;
    std::size_t m_nNextToHand = 0;
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace bf
