// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CPageSource.h"
#include "engine/CPassBuffer.h"
#include "engine/CacheLine.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bf {

/// Reads a page on a thread of its own, a few buffers ahead of the pass: the pass works on one
/// buffer while the next ones fill, and no byte is copied on the way but the few of a character
/// that a buffer's end cuts off. Worth its thread for large pages only.
class CBackgroundFileSource final : public CPageSource
{
public:
    /// What the thread reads into one buffer: twice what a plain source reads, so that the pass
    /// and the thread hand a buffer over, and wake each other, half as often.
    static constexpr std::size_t kPieceBytes = 2 * kBufferBytes;

    /// Reads `size` bytes from `fd`. Null when no thread can be started.
    static std::unique_ptr<CBackgroundFileSource> Start(int fd, std::int64_t size);

    ~CBackgroundFileSource() override;

    std::uint8_t* First() override { return m_buffers.front().Bytes() + kHeadroom; }
    /// Every buffer but the first comes full, or with the rest of the page: `upTo` is not needed.
    std::uint8_t* Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                         std::size_t upTo) override;

private:
    static constexpr std::size_t kBuffers = 3;
    /// Room in front of each buffer for the bytes kept from the one before: a cut-off character.
    /// A cache line's worth, so that every buffer starts on a line.
    static constexpr std::size_t kHeadroom = kCacheLineBytes;

    /// A buffer as the thread filled it, and what ended the reading there (an errno value, or 0).
    struct Piece
    {
        std::uint8_t* data;
        std::size_t size;
        int error;
    };

    CBackgroundFileSource(int fd, std::int64_t size);
    void Run();

    const int m_fd;
    const std::int64_t m_size;
    /// Each with its headroom in front; kept by the pass's thread for its next page.
    std::array<CPassBuffer, kBuffers> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_filled; ///< a piece is ready
    std::condition_variable m_freed;  ///< a buffer may be filled again, or the end
    std::vector<Piece> m_ready;       ///< oldest first
    std::vector<std::uint8_t*> m_free;
    bool m_stopping = false;
    std::uint8_t* m_held = nullptr; ///< the buffer the pass works on
    int m_laterError = 0;           ///< to report once the bytes read before it are done
    std::thread m_thread;
};

} // namespace bf
