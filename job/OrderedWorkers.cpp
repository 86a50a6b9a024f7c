// SPDX-License-Identifier: MIT
#include "job/OrderedWorkers.h"

#include <exception>
#include <system_error>

namespace bf {

// Runs page work on several threads and hands the outcomes back in page order. One mutex guards
// both counters, the ring and the stop flag: a thread claims the next index under it, works
// without it, then stores the outcome in the ring, where Next takes it.
COrderedWorkers::COrderedWorkers(std::size_t pages, unsigned threads, MakeWork makeWork, std::size_t ahead)
    : m_nPages(pages), m_ring(ahead * static_cast<std::size_t>(threads) + 8)
{
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this, makeWork] { Run(makeWork); });
        } catch (const std::system_error&) {
            break; // fewer threads do the work
        }
    }
}

COrderedWorkers::~COrderedWorkers()
{
    // A thread may be waiting for room that nobody will make any more, so it must be woken before
    // the join.
    Stop();
    for (std::thread& thread : m_threads)
        thread.join();
}

void COrderedWorkers::Stop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
    m_room.notify_all();
}

std::optional<PageOutcome> COrderedWorkers::Next(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<PageOutcome>& slot = m_ring[m_nNextToHand % m_ring.size()];
    if (!m_done.wait_for(lock, wait, [&] { return slot.has_value(); }))
        return std::nullopt;
    std::optional<PageOutcome> outcome = std::move(slot);
    slot.reset();
    ++m_nNextToHand;
    m_room.notify_one(); // room for one more page

    return outcome;
}

void COrderedWorkers::Run(const MakeWork& makeWork)
{
    const Work work = makeWork();
    for (;;) {
        std::size_t index;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock, [&] {
                // Pages i and i + size share a slot, so a page starts only once the earlier
                // outcome was taken. With 2 threads and `ahead` 4 the ring has 16 slots, and page
                // 16 waits until page 0 is handed over.
                return m_bStopping || m_nNextToStart >= m_nPages || m_nNextToStart < m_nNextToHand + m_ring.size();
            });
            if (m_bStopping || m_nNextToStart >= m_nPages)
                return;
            index = m_nNextToStart++;
        }
        PageOutcome outcome;
        try {
            outcome = work(index);
        } catch (const std::exception& e) {
            outcome = PageOutcome{};
            outcome.m_strReason = e.what();
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ring[index % m_ring.size()] = std::move(outcome);
        m_done.notify_all();
    }
}

} // namespace bf
