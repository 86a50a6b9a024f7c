// SPDX-License-Identifier: MIT
#include "engine/CBackgroundFileSource.h"

#include "engine/StartThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bf {

// Reads a page ahead of its use: Run fills free buffers and lists them as ready, while Refill
// takes the oldest piece and gives back the buffer the pass has finished with. The mutex guards
// the two lists and the stop flag; m_held and m_laterError belong to the pass's side alone. Bytes
// the pass could not use yet are copied into the headroom in front of the next piece, so that it
// sees them joined.
CBackgroundFileSource::CBackgroundFileSource(int fd, std::int64_t size) : m_fd(fd), m_size(size)
{
    static_assert(kHeadroom + kPieceBytes <= CPassBuffer::kBytes, "a piece and its headroom fit in a pass buffer");
    m_ready.reserve(kBuffers);
    for (CPassBuffer& buffer : m_buffers) {
        buffer = CPassBuffer(kHeadroom + kPieceBytes);
        m_free.push_back(buffer.Bytes() + kHeadroom);
    }
}

std::unique_ptr<CBackgroundFileSource> CBackgroundFileSource::Start(int fd, std::int64_t size)
{
    return StartThread(std::unique_ptr<CBackgroundFileSource>(new CBackgroundFileSource(fd, size)),
                       &CBackgroundFileSource::m_thread, &CBackgroundFileSource::Run);
}

CBackgroundFileSource::~CBackgroundFileSource()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_freed.notify_one();
    m_thread.join();
}

std::uint8_t* CBackgroundFileSource::Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled,
                                            std::int64_t& remaining, std::size_t /*upTo*/)
{
    // `keep` is an offset, not a count: with keep 98 and filled 100, two bytes are kept, the new
    // start lies two bytes before piece.data, and filled becomes piece.size + 2.
    const std::size_t kept = filled - keep;
    if (m_laterError != 0 || kept > kHeadroom) {
        // Only the first buffer is refilled with more than a character kept, and only while it
        // is empty: this is the read error that came after the bytes already handed out.
        errno = kept > kHeadroom ? EOVERFLOW : m_laterError;
        return nullptr;
    }
    Piece piece;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Must not be reached once `remaining` is zero: Run has returned by then, and no further
        // piece would come.
        m_filled.wait(lock, [this] { return !m_ready.empty(); });
        piece = m_ready.front();
        m_ready.erase(m_ready.begin());
    }
    std::uint8_t* const start = piece.data - kept;
    std::memcpy(start, buffer + keep, kept);
    // The copy above has to come first: once the old buffer is on the free list, Run may overwrite
    // the kept bytes.
    if (m_held) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_free.push_back(m_held);
        }
        m_freed.notify_one();
    }
    m_held = piece.data;
    filled = kept + piece.size;
    remaining -= static_cast<std::int64_t>(piece.size);
    if (piece.error != 0) {
        if (piece.size == 0) {
            errno = piece.error;
            return nullptr;
        }
        m_laterError = piece.error;
    }
    return start;
}

void CBackgroundFileSource::Run()
{
    std::int64_t left = m_size;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_freed.wait(lock, [this] { return !m_free.empty() || m_stopping; });
        if (m_stopping)
            return;
        std::uint8_t* const data = m_free.back();
        m_free.pop_back();
        lock.unlock();
        std::size_t got = 0;
        int error = 0;
        // A short read does not end the piece; only a full buffer, the end of the page or an error
        // does.
        while (got < kPieceBytes && left > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(kPieceBytes - got)));
            const long n = CFileSource::ReadFile(m_fd, data + got, want);
            if (n <= 0) {
                error = n == 0 ? ENODATA : errno; // ENODATA: the page is shorter than its size said
                break;
            }
            got += static_cast<std::size_t>(n);
            left -= n;
        }
        lock.lock();
        m_ready.push_back({data, got, error});
        m_filled.notify_one();
        if (error != 0 || left == 0)
            return; // the pass asks for no more than the page's size
    }
}

} // namespace bf
