// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"
#include "engine/CPageSource.h"
#include "engine/CPassBuffer.h"
#include "engine/CResultSink.h"
#include "engine/CleanOptions.h"
#include "support/PosixIo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bf {

// The pieces the command line cleans pages with when it does not replace them: a page opened
// for reading, a pass from it into a sink of the caller's, a sink that hands each block to a
// function, and a source for a stream of unknown length.

/// The page at `path` opened for reading, proven a regular file, with its size; not open on
/// failure (errno set: EINVAL for anything but a regular file).
detail::UniqueFd OpenPage(const std::string& path, std::int64_t& size);

/// Reads the `size` bytes of the page open on `fd` from its start. False with errno on an error,
/// ENODATA when the page ends before `size` does.
bool ReadPage(int fd, std::int64_t size, std::string& bytes);

/// Hands the bytes of the file open on `fd`, from its start, to `take` in blocks (read with
/// pread); false with errno when the file cannot be read or `take` says false.
bool ForEachBlock(int fd, const std::function<bool(std::string_view)>& take);

/// Cleans the `size` bytes of the page open on `fd` into `sink`: a large page is read on a thread
/// of its own while the pass goes on, a small one on this thread. errno as for Reformat.
bool CleanPageInto(const CHtmlFormatter& formatter, const CleanOptions& options, int fd, std::int64_t size,
                   CResultSink& sink);

/// Compares the result, block by block as it comes, with the bytes of the page open on `fd`
/// (read with pread, so a pass may read the same descriptor meanwhile), through one pass buffer.
/// Counts the result's bytes.
class CPageComparison
{
public:
    CPageComparison(int fd, std::int64_t pageSize);

    /// Takes the next block of the result; false (errno set) when the page cannot be read.
    bool Take(std::string_view block);
    /// After the whole result: does it differ from the page?
    bool Differs() const { return m_bDiffers || m_nTaken != m_nPageSize; }
    std::int64_t ResultSize() const { return m_nTaken; }

private:
    int m_fd;
    std::int64_t m_nPageSize;
    std::int64_t m_nTaken = 0;
    bool m_bDiffers = false;
    CPassBuffer m_scratch;
};

/// True when the files open on `a` and `b` hold the same bytes (read with pread); false with
/// errno set when one cannot be read.
bool SameFileBytes(int a, int b, bool& same);

/// A stream whose length is not known (a pipe, a terminal): read until it ends. Its first bytes,
/// the examined start of the page, are read ahead by ReadAhead before the pass begins; the rest
/// is read on a thread of its own, a few buffers ahead of the pass, where one can be started.
class CStreamSource final : public CPageSource
{
public:
    explicit CStreamSource(int fd) : m_fd(fd) {}

    /// Reads until `want` bytes wait in the first buffer or the stream ends; false with errno on
    /// an error.
    bool ReadAhead(std::size_t want);
    /// What ReadAhead has read.
    std::string_view ReadSoFar() const;
    /// The stream ended during ReadAhead.
    bool Ended() const { return m_bEnded; }
    /// How many bytes were read from the stream so far.
    std::int64_t BytesRead() const { return m_nRead; }

    std::uint8_t* First() override { return m_buffer.Bytes(); }
    std::uint8_t* Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                         std::size_t upTo) override;

private:
    /// Reads into `to` until `size` bytes are there or the stream ends: the count, -1 on an error.
    long ReadFully(std::uint8_t* to, std::size_t size);
    /// Refill from the reading thread. Its reads end where the stream does, which it reports as
    /// a page shorter than its size: that is the end here.
    std::uint8_t* RefillAhead(std::uint8_t* buffer, std::size_t keep, std::size_t& filled, std::int64_t& remaining,
                              std::size_t upTo);

    int m_fd;
    CPassBuffer m_buffer{kBufferBytes};
    std::unique_ptr<CPageSource> m_ahead; ///< the reading thread, once the pass is past the first buffer
    std::size_t m_nAhead = 0;
    bool m_bHanded = false;
    bool m_bEnded = false;
    std::int64_t m_nRead = 0;
};

} // namespace bf
