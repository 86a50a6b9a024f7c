// SPDX-License-Identifier: MIT
#include "job/PagePass.h"

#include "engine/CBackgroundFileSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

namespace {

/// From this size of page up it is read on a thread of its own, as the engine does for a file.
constexpr std::int64_t kBackgroundBytes = 2 * 1024 * 1024;

/// pread(2) of up to `size` bytes at `offset`, again after a signal: the count, -1 on an error.
long ReadAt(int fd, char* to, std::size_t size, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // The end of the file: callers learn of it from a count below `size`.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

} // namespace

detail::UniqueFd OpenPage(const std::string& path, std::int64_t& size)
{
    if (!detail::IsSystemPath(path)) {
        errno = ENOENT;
        return detail::UniqueFd();
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and the S_ISREG test
    // below then turns it away. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    struct stat st;
    int error = fd < 0 ? errno : 0;
    if (error == 0 && ::fstat(fd, &st) != 0)
        error = errno;
    else if (error == 0 && !S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        if (fd >= 0)
            ::close(fd);
        // close may have changed errno, so the first cause is put back for the caller.
        errno = error;
        return detail::UniqueFd();
    }
    size = st.st_size;
    return detail::UniqueFd(fd);
}

bool ReadPage(int fd, std::int64_t size, std::string& bytes)
{
    bytes.resize(static_cast<std::size_t>(size));
    const long n = ReadAt(fd, bytes.data(), bytes.size(), 0);
    if (n < 0)
        return false;
    // The page shrank after its size was taken; the tail of `bytes` holds nothing that was read
    // from it.
    if (static_cast<std::size_t>(n) < bytes.size()) {
        errno = ENODATA;
        return false;
    }
    return true;
}

bool ForEachBlock(int fd, const std::function<bool(std::string_view)>& take)
{
    const CPassBuffer block(CResultSink::kBlockBytes);
    for (std::int64_t at = 0;;) {
        const long n = ReadAt(fd, block.Chars(), CResultSink::kBlockBytes, at);
        if (n < 0)
            return false;
        if (n > 0 && !take(std::string_view(block.Chars(), static_cast<std::size_t>(n))))
            return false;
        // ReadAt comes up short only at the end, so a partial block is the last one. A file that
        // is an exact multiple of the block size takes one more read, which gives 0 and hands
        // nothing over.
        if (static_cast<std::size_t>(n) < CResultSink::kBlockBytes)
            return true;
        at += n;
    }
}

bool CleanPageInto(const CHtmlFormatter& formatter, const CleanOptions& options, int fd, std::int64_t size,
                   CResultSink& sink)
{
    std::unique_ptr<CPageSource> source;
    if (size >= kBackgroundBytes)
        source = CBackgroundFileSource::Start(fd, size);
    // Reached with no source when the page is small or Start gave none; the pass then reads on
    // this thread.
    if (!source)
        source = std::make_unique<CFileSource>(fd);
    return formatter.ReformatStream(*source, size, sink, options);
}

CPageComparison::CPageComparison(int fd, std::int64_t pageSize)
    : m_fd(fd), m_nPageSize(pageSize), m_scratch(CPassBuffer::kBytes)
{}

// A difference still returns true, so the pass goes on and the count ends up as the full size of
// the result. A result that is only the beginning of the page sets no flag here; Differs finds it
// by the count.
bool CPageComparison::Take(std::string_view block)
{
    const std::int64_t at = m_nTaken;
    m_nTaken += static_cast<std::int64_t>(block.size());
    // Once a byte differs, or the result outgrows the page, only the count goes on.
    if (m_bDiffers || block.empty())
        return true;
    if (m_nTaken > m_nPageSize) {
        m_bDiffers = true;
        return true;
    }
    for (std::size_t done = 0; done < block.size() && !m_bDiffers;) {
        const std::size_t piece = std::min(block.size() - done, CPassBuffer::kBytes);
        const long n = ReadAt(m_fd, m_scratch.Chars(), piece, at + static_cast<std::int64_t>(done));
        if (n < 0)
            return false;
        // A short read means the page was cut since its size was taken. That counts as a
        // difference, and memcmp is then not reached, so it never looks at stale scratch bytes.
        m_bDiffers =
            static_cast<std::size_t>(n) != piece || std::memcmp(m_scratch.Chars(), block.data() + done, piece) != 0;
        done += piece;
    }
    return true;
}

bool SameFileBytes(int a, int b, bool& same)
{
    // One pass buffer holds a block of each.
    constexpr std::size_t kBlock = 64 * 1024;
    static_assert(2 * kBlock <= CPassBuffer::kBytes);
    const CPassBuffer buffer(2 * kBlock);
    char* const blockA = buffer.Chars();
    char* const blockB = blockA + kBlock;
    for (std::int64_t at = 0;; at += static_cast<std::int64_t>(kBlock)) {
        const long na = ReadAt(a, blockA, kBlock, at);
        // `b` is not read once `a` has failed, so errno stays that of the first failure.
        const long nb = na < 0 ? -1 : ReadAt(b, blockB, kBlock, at);
        if (na < 0 || nb < 0)
            return false;
        // Both reads start at the same offset, so unequal counts mean unequal lengths.
        if (na != nb || std::memcmp(blockA, blockB, static_cast<std::size_t>(na)) != 0) {
            same = false;
            return true;
        }
        // Equal and short counts mean both files ended here. Where the length is an exact multiple
        // of kBlock, the next round reads 0 from each and ends here too.
        if (static_cast<std::size_t>(na) < kBlock) {
            same = true;
            return true;
        }
    }
}

bool CStreamSource::ReadAhead(std::size_t want)
{
    want = std::min(want, kBufferBytes);
    // Asks only for what is still lacking, never for less than zero: with 4096 wanted and 1000
    // waiting it reads 3096, with 5000 waiting it reads none.
    const long n = ReadFully(m_buffer.Bytes() + m_nAhead, want - std::min(want, m_nAhead));
    if (n < 0)
        return false;
    m_nAhead += static_cast<std::size_t>(n);
    m_bEnded = m_nAhead < want;
    return true;
}

std::string_view CStreamSource::ReadSoFar() const
{
    return {m_buffer.Chars(), m_nAhead};
}

std::uint8_t* CStreamSource::Refill(std::uint8_t* buffer, std::size_t keep, std::size_t& filled,
                                    std::int64_t& remaining, std::size_t upTo)
{
    if (!m_bHanded) {
        // The first call: what ReadAhead read is in place at the buffer's start.
        m_bHanded = true;
        filled = m_nAhead;
        remaining -= static_cast<std::int64_t>(m_nAhead);
        // The thread reads the same descriptor as ReadFully, so it starts only after the bytes
        // read ahead are handed over. The length is unknown, hence the largest size there is; the
        // real end shows as ENODATA in RefillAhead.
        m_ahead = CBackgroundFileSource::Start(m_fd, std::numeric_limits<std::int64_t>::max());
        return buffer;
    }
    // Without a thread, or once the stream has ended, the code below does the work on this thread.
    if (m_ahead && !m_bEnded)
        return RefillAhead(buffer, keep, filled, remaining, upTo);
    // The unused bytes move to the front and new ones go behind them. With `filled` 100, `keep` 90
    // and `upTo` 64, 10 bytes move and up to 54 are read.
    const std::size_t kept = filled - keep;
    std::memmove(buffer, buffer + keep, kept);
    filled = kept;
    if (!m_bEnded) {
        const std::size_t want = upTo - kept;
        const long n = ReadFully(buffer + kept, want);
        if (n < 0)
            return nullptr;
        filled += static_cast<std::size_t>(n);
        remaining -= n;
        m_bEnded = static_cast<std::size_t>(n) < want;
    }
    // Whatever count the caller began with, nothing remains once the stream has ended.
    if (m_bEnded)
        remaining = 0;
    return buffer;
}

std::uint8_t* CStreamSource::RefillAhead(std::uint8_t* buffer, std::size_t keep, std::size_t& filled,
                                         std::int64_t& remaining, std::size_t upTo)
{
    // Both values are taken before the call, which may change `filled` and `remaining`.
    const std::size_t kept = filled - keep;
    const std::int64_t before = remaining;
    std::uint8_t* const next = m_ahead->Refill(buffer, keep, filled, remaining, upTo);
    // The thread's reads do not go through ReadFully, so they are counted by how far `remaining`
    // fell.
    m_nRead += before - remaining;
    // ENODATA is the expected end of the stream; any other null result is a real error, passed on
    // with its errno.
    if (next || errno != ENODATA)
        return next;
    m_bEnded = true;
    if (kept > 0) {
        errno = EILSEQ; // all that is left is the start of a character
        return nullptr;
    }
    // Nothing more: `buffer` stays whole until the source goes, and no byte of it is read.
    filled = 0;
    remaining = 0;
    return buffer;
}

long CStreamSource::ReadFully(std::uint8_t* to, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const long n = CFileSource::ReadFile(m_fd, to + done, size - done);
        if (n < 0)
            return -1;
        // A pipe may give fewer bytes than asked for while more are still to come, so only a count
        // of 0 is taken as the end.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        m_nRead += n;
    }
    return static_cast<long>(done);
}

} // namespace bf
