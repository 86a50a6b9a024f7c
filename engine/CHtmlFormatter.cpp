// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"

#include "engine/CBackgroundFileSink.h"
#include "engine/CFormatPass.h"
#include "engine/CResultSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {

namespace {

// Holds the examined start of a page in one piece, with room to spare for the rest.
constexpr std::size_t kInBufferBytes = 256 * 1024;
static_assert(kInBufferBytes > kSniffPrefixBytes + 1);
// From this size of page up the result is written on a thread of its own: below it, starting
// the thread costs more than the overlap gains.
constexpr std::int64_t kBackgroundWriteBytes = 2 * 1024 * 1024;

/// Where a pass reads its page from. Read returns the number of bytes read, 0 at the end,
/// -1 on an error.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
};

class FileSource final : public ByteSource
{
public:
    explicit FileSource(int fd) : m_fd(fd) {}
    long Read(std::uint8_t* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size);
            if (n >= 0 || errno != EINTR)
                return static_cast<long>(n);
        }
    }

private:
    int m_fd;
};

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    long Read(std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), n);
        m_bytes.remove_prefix(n);
        return static_cast<long>(n);
    }

private:
    std::string_view m_bytes;
};

/// Reads the next bytes of a page of `remaining` more bytes into `buffer`. False on an error or
/// when the page ends early (it became shorter after its size was taken).
bool ReadMore(ByteSource& source, std::uint8_t* buffer, std::size_t room, std::int64_t& remaining, std::size_t& got)
{
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(room)));
    const long n = source.Read(buffer, want);
    if (n == 0)
        errno = ENODATA; // the page is shorter than its size said
    if (n <= 0)
        return false;
    got = static_cast<std::size_t>(n);
    remaining -= n;
    return true;
}

/// Sniffs and reformats a page of `size` bytes from `source` into `sink`. `chunk` (0: no limit)
/// caps the bytes handed to the rules at once.
bool RunPass(const CTagIndex& index, ByteSource& source, std::int64_t size, bool upperCaseTags, bool indent,
             CResultSink& sink, std::size_t chunk)
{
    // Not value-initialised: clearing 256 KiB per page would cost more than a small page does.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kInBufferBytes]);
    std::int64_t remaining = size;
    std::size_t filled = 0;
    // The examined start of the page must be in the buffer in one piece: one byte more than
    // can be examined tells whether the page goes on after it.
    const std::size_t prefixWanted = static_cast<std::size_t>(std::min<std::int64_t>(size, kSniffPrefixBytes + 1));
    while (filled < prefixWanted) {
        std::size_t got = 0;
        if (!ReadMore(source, buffer.get() + filled, prefixWanted - filled, remaining, got))
            return false;
        filled += got;
    }
    const SniffResult sniff =
        SniffPrefix(std::string_view(reinterpret_cast<const char*>(buffer.get()), filled), remaining == 0);

    CFormatPass pass(index, {upperCaseTags, indent, sniff.crlf, sniff.encoding}, sink);
    std::size_t pos = 0;
    if (sniff.bom) {
        pass.WriteVerbatim(reinterpret_cast<const char*>(buffer.get()), 3);
        pos = 3;
    }
    const std::size_t window = chunk ? chunk : kInBufferBytes;
    for (;;) {
        while (pos < filled) {
            std::size_t end = std::min(filled, pos + window);
            const std::uint8_t* q;
            // A window shorter than a character grows until the character fits.
            while ((q = pass.Process(buffer.get() + pos, buffer.get() + end, end == filled && remaining == 0)) ==
                       buffer.get() + pos &&
                   end < filled)
                ++end;
            if (!q) {
                // The sink's error, or a page that ends inside a two-byte character.
                errno = pass.SinkFailed() ? sink.Error() : EILSEQ;
                return false;
            }
            const std::size_t next = static_cast<std::size_t>(q - buffer.get());
            if (next == pos)
                break; // a character cut off by the end of the buffer: read on
            pos = next;
        }
        if (remaining == 0)
            break;
        // Keep the few bytes of a cut-off character in front of what comes next.
        const std::size_t carry = filled - pos;
        std::memmove(buffer.get(), buffer.get() + pos, carry);
        pos = 0;
        filled = carry;
        std::size_t got = 0;
        if (!ReadMore(source, buffer.get() + filled, kInBufferBytes - filled, remaining, got))
            return false;
        filled += got;
    }
    return pass.Finish();
}

bool OpenResult(const char* resultPath, const struct stat& sourceStatus, int& fd)
{
    // The result must prove to be a regular file other than the source itself. O_NONBLOCK keeps
    // a FIFO in its place from blocking the open. Not emptied here: the new result is written
    // over the old one and cut to its own size at the end, which is far cheaper for a large
    // result file than giving up all of its cached pages first and taking new ones.
    fd = ::open(resultPath, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode) || (st.st_dev == sourceStatus.st_dev && st.st_ino == sourceStatus.st_ino))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error == 0)
        return true;
    ::close(fd);
    fd = -1;
    errno = error;
    return false;
}

} // namespace

CHtmlFormatter::CHtmlFormatter()
{
    SetTagLists({}, {}, {});
}

void CHtmlFormatter::SetTagLists(std::string_view blockText, std::string_view fcrText, std::string_view bcrText)
{
    // The user's last line and the first verbatim tag stay two entries whatever the text ends with.
    std::string block(blockText);
    block += "\n";
    block += kVerbatimTagText;
    ParseTagList(m_blockTags, block);
    ParseTagList(m_fcrTags, fcrText);
    ParseTagList(m_bcrTags, bcrText);
    ParseTagList(m_verbatimTags, kVerbatimTagText);
    m_index.Build(m_blockTags, m_fcrTags, m_bcrTags, m_verbatimTags);
}

bool CHtmlFormatter::IsBlockTag(std::string_view name, PageEncoding enc) const
{
    if (name.starts_with('/'))
        name.remove_prefix(1);
    return m_blockTags.Contains(name, enc);
}

bool CHtmlFormatter::IsBlockOpenTag(std::string_view name, PageEncoding enc) const
{
    return !name.starts_with('/') && m_blockTags.Contains(name, enc);
}

bool CHtmlFormatter::IsBlockCloseTag(std::string_view name, PageEncoding enc) const
{
    return name.starts_with('/') && m_blockTags.Contains(name.substr(1), enc);
}

bool CHtmlFormatter::SniffEncoding(const char* path, std::int64_t* size, bool* crlf, bool* shiftJis,
                                   PageEncoding* encoding)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return false;
    *size = st.st_size;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    std::string prefix(kSniffPrefixBytes + 1, '\0');
    std::size_t filled = 0;
    FileSource source(fd);
    for (long n; filled < prefix.size() && (n = source.Read(reinterpret_cast<std::uint8_t*>(prefix.data()) + filled,
                                                            prefix.size() - filled)) > 0;)
        filled += static_cast<std::size_t>(n);
    ::close(fd);
    prefix.resize(filled);
    const SniffResult sniff = SniffPrefix(prefix, filled < kSniffPrefixBytes + 1);
    *crlf = sniff.crlf;
    *shiftJis = sniff.shiftJis;
    if (encoding)
        *encoding = sniff.encoding;
    return true;
}

bool CHtmlFormatter::Reformat(const char* sourcePath, const char* resultPath, std::int64_t* sourceSize,
                              std::int64_t* resultSize, bool upperCaseTags, bool indent) const
{
    const int src = ::open(sourcePath, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (src < 0)
        return false;
    struct stat sourceStatus;
    int error = 0;
    if (::fstat(src, &sourceStatus) != 0)
        error = errno;
    else if (!S_ISREG(sourceStatus.st_mode))
        error = S_ISDIR(sourceStatus.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ::close(src);
        errno = error;
        return false;
    }
    *sourceSize = sourceStatus.st_size;

    int dst = -1;
    if (!OpenResult(resultPath, sourceStatus, dst)) {
        error = errno;
        ::close(src);
        errno = error;
        return false;
    }

    FileSource source(src);
    // A large result is written on a thread of its own while the pass goes on.
    std::unique_ptr<CResultSink> sink;
    if (sourceStatus.st_size >= kBackgroundWriteBytes)
        sink = CBackgroundFileSink::Start(dst);
    if (!sink)
        sink = std::make_unique<CFileSink>(dst);
    bool ok = RunPass(m_index, source, sourceStatus.st_size, upperCaseTags, indent, *sink, 0);
    error = errno; // what went wrong first, for the caller's message
    sink.reset();  // no more writes: a thread of the sink's has ended
    // Whatever the file held past the new result goes now.
    const off_t written = ok ? ::lseek(dst, 0, SEEK_CUR) : -1;
    if (ok && (written < 0 || ::ftruncate(dst, written) != 0)) {
        ok = false;
        error = errno;
    }
    ::close(src);
    struct stat resultStatus;
    const bool sized = ok && ::fstat(dst, &resultStatus) == 0;
    // A result that did not reach the disk whole (a failed close included) must not look complete.
    if (::close(dst) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(resultPath);
        errno = error;
        return false;
    }
    if (!sized)
        return false;
    *resultSize = resultStatus.st_size;
    return true;
}

bool CHtmlFormatter::FormatBytes(std::string_view source, std::string& result, bool upperCaseTags, bool indent,
                                 std::size_t chunk) const
{
    result.clear();
    MemorySource bytes(source);
    CStringSink sink(result);
    return RunPass(m_index, bytes, static_cast<std::int64_t>(source.size()), upperCaseTags, indent, sink, chunk);
}

} // namespace bf
