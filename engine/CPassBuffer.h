// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CacheLine.h"

#include <cstddef>
#include <cstdint>

namespace bf {

/// One of the large buffers of a pass: a source's buffer for the page, a sink's block for the
/// result. It starts on a cache line, and once let go it is kept by the thread that let it go,
/// for the next pass on that thread: a page no longer pays the C library to map a fresh buffer,
/// fault its memory in and unmap it again, nor to grow its heap and give the top back. A thread
/// keeps at most as many as one pass holds at once, and frees them when it ends.
class CPassBuffer
{
public:
    /// What a kept buffer holds: the larger of a background source's piece with the headroom
    /// in front of it and a background sink's block with the slack after it.
    static constexpr std::size_t kBytes = 512 * 1024 + kCacheLineBytes;
    /// The most buffers one pass holds at once (a background source's and a background sink's),
    /// and so the most a thread keeps.
    static constexpr std::size_t kMostKept = 7;

    /// No buffer.
    CPassBuffer() = default;
    /// A buffer of at least `bytes`: one this thread kept when it is no larger than kBytes, else
    /// one of its own size, freed when let go.
    explicit CPassBuffer(std::size_t bytes);
    CPassBuffer(CPassBuffer&& other) noexcept;
    CPassBuffer& operator=(CPassBuffer&& other) noexcept;
    CPassBuffer(const CPassBuffer&) = delete;
    CPassBuffer& operator=(const CPassBuffer&) = delete;
    /// Kept by this thread when it keeps fewer than kMostKept, else freed.
    ~CPassBuffer();

    std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(m_data); }
    char* Chars() const { return static_cast<char*>(m_data); }

    /// How many buffers of kBytes exist in the process, in use or kept.
    static std::size_t Live();
    /// How many buffers of kBytes were ever made: a pass that finds them kept makes none.
    static std::size_t Made();
    /// How many this thread keeps now.
    static std::size_t KeptByThisThread();

private:
    void Release() noexcept;

    void* m_data = nullptr;
    std::size_t m_nBytes = 0; ///< kBytes for a buffer that may be kept
};

} // namespace bf
