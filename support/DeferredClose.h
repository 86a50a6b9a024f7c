// SPDX-License-Identifier: MIT
#pragma once

#include "support/PosixIo.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <vector>

namespace bf {

/// Closes descriptors on threads of its own, for a caller that should not wait for the close.
/// The last close of a file that has lost its last name frees its blocks, and some disks make
/// that wait for the device (ext4 without a journal, mounted with `discard`, discards them on the
/// spot): a thread that hands the close over goes on with its work meanwhile, and several closes
/// are under way at once. Only for descriptors whose close says nothing that matters (opened for
/// reading): a failed close is not reported.
class CDeferredCloser
{
public:
    /// Up to `threads` threads close, and up to `maxHeld` descriptors wait for them (a caller that
    /// would hold more waits for room: descriptors are a bounded resource). With no thread, or
    /// none that could be started, each descriptor is closed where it is handed over.
    CDeferredCloser(unsigned threads, std::size_t maxHeld);
    /// Closes every descriptor handed over and waits for the threads.
    ~CDeferredCloser();
    CDeferredCloser(const CDeferredCloser&) = delete;
    CDeferredCloser& operator=(const CDeferredCloser&) = delete;

    /// Takes `fd` to be closed soon; a descriptor that is not open is ignored.
    void Close(detail::UniqueFd fd);

private:
    void Run();

    const std::size_t m_nMaxHeld;
    std::mutex m_mutex;
    /// Wakes sleeping threads: a semaphore, whose post never waits, unlike a condition
    /// variable's signal, which may wait for the threads it woke before to run. The C library's,
    /// which sleeps at once, where the standard library's spins and yields first.
    sem_t m_wake;
    std::condition_variable m_room; ///< a descriptor was taken
    std::deque<detail::UniqueFd> m_held;
    std::size_t m_nIdle = 0;           ///< threads asleep
    std::size_t m_nWakes = 0;          ///< of them, those woken who have not yet woken up
    std::size_t m_nWaitingForRoom = 0; ///< callers waiting for room
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace bf
