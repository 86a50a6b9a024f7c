// SPDX-License-Identifier: MIT
#include "support/DeferredClose.h"

#include <cerrno>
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
    ::sem_init(&m_wake, 0, 0); // cannot fail: shared by no other process, and starting at 0
    try {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: what cannot be handed over is closed at once.
    }
}

CDeferredCloser::~CDeferredCloser()
{
    std::size_t wake = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        wake = m_nIdle - m_nWakes;
        m_nWakes = m_nIdle;
    }
    for (; wake > 0; --wake)
        ::sem_post(&m_wake);
    for (std::thread& thread : m_threads)
        thread.join();
    ::sem_destroy(&m_wake);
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
        ::sem_post(&m_wake);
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
            while (::sem_wait(&m_wake) != 0 && errno == EINTR) {
            }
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
