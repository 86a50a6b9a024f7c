// SPDX-License-Identifier: MIT
#include "engine/CHtmlFormatter.h"

#include "engine/CBackgroundFileSink.h"
#include "engine/CBackgroundFileSource.h"
#include "engine/CFormatPass.h"
#include "engine/CPageSource.h"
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

static_assert(CPageSource::kBufferBytes > kSniffPrefixBytes + 1,
              "the examined start of a page fits in one buffer, with room to spare");
// From this size of page up it is read and its result written on threads of their own: below
// it, starting them costs more than the overlap gains.
constexpr std::int64_t kBackgroundBytes = 2 * 1024 * 1024;

/// Sniffs and reformats a page of `size` bytes from `source` into `sink`. `chunk` (0: no limit)
/// caps the bytes handed to the rules at once.
bool RunPass(const CTagIndex& index, CPageSource& source, std::int64_t size, const CleanOptions& options,
             CResultSink& sink, std::size_t chunk, ScanLanes lanes = ScanLanes::Best)
{
    std::uint8_t* buffer = source.First();
    std::int64_t remaining = size;
    std::size_t filled = 0;
    // The examined start of the page must be in the buffer in one piece: one byte more than
    // can be examined tells whether the page goes on after it.
    const std::size_t prefixWanted = static_cast<std::size_t>(std::min<std::int64_t>(size, kSniffPrefixBytes + 1));
    while (filled < prefixWanted) {
        buffer = source.Refill(buffer, 0, filled, remaining, prefixWanted);
        if (!buffer)
            return false;
    }
    // A source may have read past the examined start: the page goes on then.
    const SniffResult sniff =
        SniffPrefix(std::string_view(reinterpret_cast<const char*>(buffer), std::min(filled, prefixWanted)),
                    remaining == 0 && filled <= prefixWanted);

    CFormatPass pass(index, {options, sniff.crlf, sniff.encoding, lanes}, sink);
    std::size_t pos = 0;
    if (sniff.bom) {
        pass.WriteVerbatim(reinterpret_cast<const char*>(buffer), 3);
        pos = 3;
    }
    const std::size_t window = chunk ? chunk : CPageSource::kBufferBytes;
    for (;;) {
        while (pos < filled) {
            std::size_t end = std::min(filled, pos + window);
            const std::uint8_t* q;
            // A window shorter than a character grows until the character fits.
            while ((q = pass.Process(buffer + pos, buffer + end, end == filled && remaining == 0)) == buffer + pos &&
                   end < filled)
                ++end;
            if (!q) {
                // The sink's error, or a page that ends inside a two-byte character.
                errno = pass.SinkFailed() ? sink.Error() : EILSEQ;
                return false;
            }
            const std::size_t next = static_cast<std::size_t>(q - buffer);
            if (next == pos)
                break; // a character cut off by the end of the buffer: read on
            pos = next;
        }
        if (remaining == 0)
            break;
        // Keep the few bytes of a cut-off character in front of what comes next.
        buffer = source.Refill(buffer, pos, filled, remaining, CPageSource::kBufferBytes);
        if (!buffer)
            return false;
        pos = 0;
    }
    return pass.Finish();
}

/// Opens the result for writing; `heldBytes` gets what it holds already.
bool OpenResult(const char* resultPath, const struct stat& sourceStatus, int& fd, std::int64_t& heldBytes)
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
    if (error == 0) {
        heldBytes = st.st_size;
        return true;
    }
    ::close(fd);
    fd = -1;
    errno = error;
    return false;
}

} // namespace

CHtmlFormatter::CHtmlFormatter() : CHtmlFormatter(TagListTexts{}) {}

CHtmlFormatter::CHtmlFormatter(const TagListTexts& texts)
{
    SetTagLists(texts);
}

void CHtmlFormatter::SetTagLists(const TagListTexts& texts)
{
    // The user's last line and the first verbatim tag stay two entries whatever the text ends with.
    std::string block(texts.m_strBlockTags);
    block += "\n";
    block += kVerbatimTagText;
    ParseTagList(m_blockTags, block);
    ParseTagList(m_fcrTags, texts.m_strFCrTags);
    ParseTagList(m_bcrTags, texts.m_strBCrTags);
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
    for (long n; filled < prefix.size() &&
                 (n = CFileSource::ReadFile(fd, reinterpret_cast<std::uint8_t*>(prefix.data()) + filled,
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
    return Reformat(sourcePath, resultPath, sourceSize, resultSize, CleanOptions::FromFlags(upperCaseTags, indent));
}

bool CHtmlFormatter::Reformat(const char* sourcePath, const char* resultPath, std::int64_t* sourceSize,
                              std::int64_t* resultSize, const CleanOptions& options) const
{
    struct stat sourceStatus;
    const int src = OpenSource(sourcePath, sourceSize, &sourceStatus);
    if (src < 0)
        return false;
    int dst = -1;
    std::int64_t heldBytes = -1;
    if (!OpenResult(resultPath, sourceStatus, dst, heldBytes)) {
        const int error = errno;
        ::close(src);
        errno = error;
        return false;
    }
    bool ok = Clean(src, sourceStatus.st_size, dst, resultSize, options, heldBytes);
    int error = errno;
    ::close(src);
    // A result that did not reach the disk whole (a failed close included) must not look complete.
    if (::close(dst) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(resultPath);
        errno = error;
    }
    return ok;
}

bool CHtmlFormatter::ReformatInto(const char* sourcePath, int resultFd, std::int64_t* sourceSize,
                                  std::int64_t* resultSize, const CleanOptions& options) const
{
    const int src = OpenSource(sourcePath, sourceSize);
    if (src < 0)
        return false;
    const bool ok = Clean(src, *sourceSize, resultFd, resultSize, options);
    const int error = errno;
    ::close(src);
    errno = error;
    return ok;
}

int CHtmlFormatter::OpenSource(const char* sourcePath, std::int64_t* sourceSize, struct stat* status)
{
    const int src = ::open(sourcePath, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (src < 0)
        return -1;
    struct stat sourceStatus;
    int error = 0;
    if (::fstat(src, &sourceStatus) != 0)
        error = errno;
    else if (!S_ISREG(sourceStatus.st_mode))
        error = S_ISDIR(sourceStatus.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ::close(src);
        errno = error;
        return -1;
    }
    *sourceSize = sourceStatus.st_size;
    if (status)
        *status = sourceStatus;
    return src;
}

bool CHtmlFormatter::Clean(int src, std::int64_t sourceSize, int dst, std::int64_t* resultSize,
                           const CleanOptions& options, std::int64_t heldBytes) const
{
    // A large page is read, and its result written, on threads of their own while the pass goes on.
    std::unique_ptr<CPageSource> source;
    std::unique_ptr<CResultSink> sink;
    if (sourceSize >= kBackgroundBytes) {
        source = CBackgroundFileSource::Start(src, sourceSize);
        sink = CBackgroundFileSink::Start(dst);
    }
    if (!source)
        source = std::make_unique<CFileSource>(src);
    if (!sink)
        sink = std::make_unique<CFileSink>(dst);
    CCountingSink counted(*sink);
    bool ok = RunPass(m_index, *source, sourceSize, options, counted, 0);
    int error = errno; // what went wrong first, for the caller's message
    // No more reads or writes: the threads, if any, have ended.
    source.reset();
    sink.reset();
    // A file written from its start ends where the count does; a caller's, where its offset is now.
    // Whatever it held past the new result goes now; a file that held no more has nothing past it
    // (a new result file, or one as long as the result: a page cleaned again).
    const off_t written = !ok ? -1 : heldBytes >= 0 ? counted.Bytes() : ::lseek(dst, 0, SEEK_CUR);
    if (ok && (written < 0 || ((heldBytes < 0 || heldBytes > written) && ::ftruncate(dst, written) != 0))) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        errno = error;
        return false;
    }
    *resultSize = written;
    return true;
}

bool CHtmlFormatter::ReformatStream(CPageSource& source, std::int64_t size, CResultSink& sink,
                                    const CleanOptions& options) const
{
    return RunPass(m_index, source, size, options, sink, 0);
}

bool CHtmlFormatter::FormatBytes(std::string_view source, std::string& result, const CleanOptions& options,
                                 std::size_t chunk, ScanLanes lanes, std::size_t blockBytes) const
{
    result.clear();
    CMemorySource bytes(source);
    // A small page's result needs no large block.
    CStringSink sink(result, blockBytes != 0 ? blockBytes
                                             : std::clamp<std::size_t>(source.size(), 4096, CResultSink::kBlockBytes));
    return RunPass(m_index, bytes, static_cast<std::int64_t>(source.size()), options, sink, chunk, lanes);
}

} // namespace bf
