// SPDX-License-Identifier: MIT
#include "engine/CBackgroundFileSink.h"

#include "engine/StartThread.h"
#include "support/PosixIo.h"

#include <cerrno>
#include <string_view>

namespace bf {

// Hands filled blocks from the formatting pass to a writer thread through a queue, and emptied
// blocks back through a free list, both guarded by m_mutex. The pass takes its first block from
// First, trades each full one in Next, and ends with Last, which drains the queue, joins the
// thread and reports the first write error. The writer drops the lock while it writes, so the pass
// can go on queuing. Block 0 stays off the free list because First gives it out.
CBackgroundFileSink::CBackgroundFileSink(int fd) : CResultSink(kBackgroundBlockBytes), m_fd(fd)
{
    static_assert(kBackgroundBlockBytes + kSlackBytes <= CPassBuffer::kBytes, "a block fits in a pass buffer");
    m_queue.reserve(kBlocks);
    for (CPassBuffer& block : m_blocks)
        block = CPassBuffer(kBackgroundBlockBytes + kSlackBytes);
    for (std::size_t i = 1; i < kBlocks; ++i)
        m_free.push_back(m_blocks[i].Chars());
}

std::unique_ptr<CBackgroundFileSink> CBackgroundFileSink::Start(int fd)
{
    return StartThread(std::unique_ptr<CBackgroundFileSink>(new CBackgroundFileSink(fd)),
                       &CBackgroundFileSink::m_thread, &CBackgroundFileSink::Run);
}

CBackgroundFileSink::~CBackgroundFileSink()
{
    if (m_thread.joinable())
        Stop(true);
}

char* CBackgroundFileSink::First()
{
    return m_blocks.front().Chars();
}

char* CBackgroundFileSink::Next(char* block, std::size_t size)
{
    Queue(block, size);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits only while all four blocks are queued or being written. Run gives a block back even
    // after a failed write, so an error cannot leave the pass stuck here.
    m_freed.wait(lock, [this] { return !m_free.empty(); });
    char* next = m_free.back();
    m_free.pop_back();
    return next;
}

bool CBackgroundFileSink::Last(char* block, std::size_t size)
{
    Queue(block, size);
    Stop(false);
    const int error = Error();
    // errno belongs to one thread, so the writer's value is set again on the caller's.
    if (error != 0)
        errno = error;
    return error == 0;
}

int CBackgroundFileSink::Error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void CBackgroundFileSink::Queue(char* block, std::size_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({block, size});
    }
    m_queued.notify_one();
}

void CBackgroundFileSink::Stop(bool drop)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_dropping = drop;
    }
    m_queued.notify_one();
    m_thread.join();
}

void CBackgroundFileSink::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        // The queue is tested rather than the stop flag, so blocks queued before a stop are still
        // taken.
        if (m_queue.empty())
            return;
        const Job job = m_queue.front();
        m_queue.erase(m_queue.begin());
        // After an error nothing more is written: the result is lost anyway.
        const bool write = m_error == 0 && !m_dropping;
        lock.unlock();
        const int error = write && !WriteAll(m_fd, std::string_view(job.block, job.size)) ? errno : 0;
        lock.lock();
        if (error != 0 && m_error == 0) {
            m_error = error;
            m_failed.store(true, std::memory_order_relaxed);
        }
        m_free.push_back(job.block);
        m_freed.notify_one();
    }
}

} // namespace bf
