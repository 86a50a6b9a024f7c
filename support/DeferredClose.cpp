// SPDX-License-Identifier: MIT
#include "support/DeferredClose.h"

#include <system_error>
#include <utility>

namespace bf {

namespace {

/// A sleeping thread is woken once this many descriptors wait: where closing is quick one thread
/// takes them all, for one wake-up, and where it is slow the queue stays long and every thread
/// is kept at work. Waking a thread for each descriptor would cost more than most closes.
constexpr std::size_t kWakeAt = 8;

} // namespace

CDeferredCloser::CDeferredCloser(unsigned threads, std::size_t maxHeld)
    : m_nMaxHeld(maxHeld < kWakeAt ? kWakeAt : maxHeld)
{
    try {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: what cannot be handed over is closed at once.
    }
}

CDeferredCloser::~CDeferredCloser()
{
    std::ptrdiff_t wake = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        wake = static_cast<std::ptrdiff_t>(m_nIdle - m_nWakes);
        m_nWakes = m_nIdle;
    }
    m_wake.release(wake);
    for (std::thread& thread : m_threads)
        thread.join();
}

void CDeferredCloser::Close(detail::UniqueFd fd)
{
    if (!fd.IsOpen() || m_threads.empty())
        return; // closed here, as `fd` goes
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_held.size() >= m_nMaxHeld) {
        ++m_nWaitingForRoom;
        m_room.wait(lock, [this] { return m_held.size() < m_nMaxHeld; });
        --m_nWaitingForRoom;
    }
    m_held.push_back(std::move(fd));
    // Only a sleeping thread that no one has woken yet is woken.
    const bool wake = m_held.size() >= kWakeAt && m_nIdle > m_nWakes;
    if (wake)
        ++m_nWakes;
    lock.unlock();
    if (wake)
        m_wake.release();
}

void CDeferredCloser::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_held.empty() && m_bStopping)
            return; // every descriptor closed
        if (m_held.empty() || (m_held.size() < kWakeAt && !m_bStopping)) {
            ++m_nIdle;
            lock.unlock();
            m_wake.acquire();
            lock.lock();
            --m_nIdle;
            --m_nWakes;
            continue;
        }
        detail::UniqueFd fd = std::move(m_held.front());
        m_held.pop_front();
        const bool room = m_nWaitingForRoom > 0;
        lock.unlock();
        if (room)
            m_room.notify_one();
        fd.Close();
        lock.lock();
    }
}

} // namespace bf
