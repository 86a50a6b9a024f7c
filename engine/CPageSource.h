// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CPassBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bf {

/// Where a pass reads its page from: piece by piece into a buffer that the source hands out.
class CPageSource
{
public:
    /// What one buffer holds; the examined start of a page fits in one with room to spare.
    static constexpr std::size_t kBufferBytes = 256 * 1024;

    virtual ~CPageSource() = default;

    /// The buffer to fill first, empty.
    virtual std::uint8_t* First() = 0;
    /// Keeps the bytes of `buffer` from `keep` to `filled` (the start of the page being examined,
    /// or a character that the buffer's end cut off) at the start of a buffer and reads after them,
    /// up to `upTo` bytes in all and no more than `remaining`. Returns that buffer, perhaps another
    /// one, with `filled` and `remaining` brought up to date; null on an error, with errno
    /// (ENODATA when the page ends before `remaining` does: it became shorter while it was read).
    virtual std::uint8_t* Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                                 std::size_t upTo) = 0;
};

/// A source read with calls like read(2), each into one buffer of its own.
class CReadSource : public CPageSource
{
public:
    std::uint8_t* First() override { return m_buffer.Bytes(); }
    std::uint8_t* Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                         std::size_t upTo) override;

protected:
    /// Reads up to `size` bytes into `to`: the number read, 0 at the end, -1 on an error.
    virtual long Read(std::uint8_t* to, std::size_t size) = 0;

private:
    // Not cleared: clearing it per page would cost more than a small page does.
    CPassBuffer m_buffer{kBufferBytes};
};

class CFileSource final : public CReadSource
{
public:
    explicit CFileSource(int fd) : m_fd(fd) {}

    /// read(2), again as long as a signal breaks it off.
    static long ReadFile(int fd, std::uint8_t* to, std::size_t size);

private:
    long Read(std::uint8_t* to, std::size_t size) override { return ReadFile(m_fd, to, size); }

    int m_fd;
};

/// A page already in memory: its buffers are windows on the bytes themselves, so nothing is copied.
class CMemorySource final : public CPageSource
{
public:
    explicit CMemorySource(std::string_view bytes) : m_bytes(bytes) {}

    std::uint8_t* First() override;
    std::uint8_t* Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                         std::size_t upTo) override;

private:
    std::string_view m_bytes;
};

} // namespace bf
