// SPDX-License-Identifier: MIT
#include "job/PageWork.h"

#include "job/BatchReasons.h"
#include "job/PagePass.h"
#include "support/LineDiff.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace bf {

namespace {

/// Up to this size a page and its result are held whole for a diff by lines; a larger one gets
/// one hunk that replaces every line, made as it is printed.
constexpr std::int64_t kDiffInMemoryBytes = 4 * 1024 * 1024;
/// Up to this size a worker holds a page's result until it is its turn to be printed.
constexpr std::int64_t kHeldResultBytes = 1024 * 1024;

PageOutcome FailedFor(int error)
{
    // A new outcome's fate is already Failed, so only the reason is filled in.
    PageOutcome outcome;
    outcome.m_strReason = ReasonOfError(error);
    return outcome;
}

} // namespace

bool WriteOut(std::FILE* out, std::string_view bytes)
{
    // Not every short fwrite sets errno. Clearing it first keeps an old value from being reported,
    // and EIO stands in when no cause was given.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size())
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

CPageWork::CPageWork(const TagListTexts& lists, const CleanOptions& options, PageAction action, CDeferredCloser* closer)
    : m_batch(lists, options), m_action(action), m_pCloser(closer)
{}

// Does one page's work for the chosen action. With `holdOutput` the output may have to wait in
// memory for its turn, so a large one is put off: m_bOutputLater is set, and Print makes it then.
PageOutcome CPageWork::Clean(const std::string& path, bool holdOutput) const
{
    switch (m_action) {
    case PageAction::Replace:
        return Replace(path);
    case PageAction::Check:
        return Compare(path);
    case PageAction::Diff:
        return Diff(path, holdOutput);
    case PageAction::Stdout:
    case PageAction::Filter:
        break;
    }
    return Result(path, holdOutput);
}

// False means the output could not be written, with errno set. A page that fails while it is
// streamed gives true and turns `outcome` into Failed, so the fate has to be looked at after this
// call, not before.
bool CPageWork::Print(const std::string& path, PageOutcome& outcome, std::FILE* out) const
{
    if (outcome.m_fate == PageFate::Failed)
        return true;
    if (!outcome.m_bOutputLater)
        return WriteOut(out, outcome.m_strOutput);
    return m_action == PageAction::Diff ? StreamDiff(path, outcome, out) : StreamResult(path, outcome, out);
}

PageOutcome CPageWork::Replace(const std::string& path) const
{
    const BatchFileOutcome batch = m_batch.CleanInPlace(path, m_pCloser);
    PageOutcome outcome;
    // m_bCleaned is asked first: a page that was not cleaned is Failed whatever m_bUnchanged says.
    outcome.m_fate = !batch.m_bCleaned    ? PageFate::Failed
                     : batch.m_bUnchanged ? PageFate::Unchanged
                                          : PageFate::Changed;
    outcome.m_strReason = batch.m_strReason;
    outcome.m_nBefore = batch.m_nBefore;
    outcome.m_nAfter = batch.m_nAfter;
    return outcome;
}

PageOutcome CPageWork::Compare(const std::string& path) const
{
    std::int64_t size = 0;
    const detail::UniqueFd page = OpenPage(path, size);
    if (!page.IsOpen())
        return FailedFor(errno);
    CPageComparison comparison(page.Get(), size);
    CCallbackSink sink([&](std::string_view block) { return comparison.Take(block); });
    if (!CleanPageInto(m_batch.Formatter(), m_batch.Options(), page.Get(), size, sink))
        return FailedFor(errno);
    PageOutcome outcome;
    outcome.m_fate = comparison.Differs() ? PageFate::Changed : PageFate::Unchanged;
    outcome.m_nBefore = size;
    outcome.m_nAfter = comparison.ResultSize();
    // Diff comes through here too for large pages and makes its output later, so the path is
    // printed for Check alone.
    if (outcome.m_fate == PageFate::Changed && m_action == PageAction::Check)
        outcome.m_strOutput = path + "\n";
    return outcome;
}

PageOutcome CPageWork::Diff(const std::string& path, bool holdOutput) const
{
    std::int64_t size = 0;
    const detail::UniqueFd page = OpenPage(path, size);
    if (!page.IsOpen())
        return FailedFor(errno);
    // A worker holds only a moderate diff until its turn; a larger one is made as it is printed.
    if (size > (holdOutput ? kHeldResultBytes : kDiffInMemoryBytes)) {
        // Compare finds out whether the page changes without holding its result. A page of 2 MiB
        // goes this way when its output would be held, but is diffed in memory when it is printed
        // at once.
        PageOutcome outcome = Compare(path);
        // An unchanged or failed page has no diff to make later.
        outcome.m_bOutputLater = outcome.m_fate == PageFate::Changed;
        return outcome;
    }
    return DiffInMemory(path, page.Get(), size);
}

PageOutcome CPageWork::DiffInMemory(const std::string& path, int fd, std::int64_t size) const
{
    std::string source, result;
    if (!ReadPage(fd, size, source))
        return FailedFor(errno);
    if (!m_batch.Formatter().FormatBytes(source, result, m_batch.Options()))
        return FailedFor(EILSEQ);
    PageOutcome outcome;
    outcome.m_nBefore = size;
    outcome.m_nAfter = static_cast<std::int64_t>(result.size());
    outcome.m_fate = result == source ? PageFate::Unchanged : PageFate::Changed;
    if (outcome.m_fate == PageFate::Changed)
        outcome.m_strOutput = DiffHeader(path) + UnifiedDiffHunks(source, result);
    return outcome;
}

PageOutcome CPageWork::Result(const std::string& path, bool holdOutput) const
{
    PageOutcome outcome;
    // The result is printed whether or not it equals the page, so nothing is compared and the fate
    // is never Unchanged.
    outcome.m_fate = PageFate::Changed;
    std::int64_t size = 0;
    // Without `holdOutput` the page is not opened here at all; StreamResult opens it when it is
    // printed.
    const detail::UniqueFd page = holdOutput ? OpenPage(path, size) : detail::UniqueFd();
    if (!holdOutput || !page.IsOpen() || size > kHeldResultBytes) {
        // Printed as it is made, in its turn; a page that cannot be read says so then.
        outcome.m_bOutputLater = true;
        return outcome;
    }
    // The size passed along follows the page's within bounds: a page of 100 bytes gives 4096, a
    // large one no more than a block.
    CStringSink sink(outcome.m_strOutput,
                     std::clamp<std::size_t>(static_cast<std::size_t>(size), 4096, CResultSink::kBlockBytes));
    // A failure returns a fresh outcome, which drops the part of the result already in
    // m_strOutput.
    if (!CleanPageInto(m_batch.Formatter(), m_batch.Options(), page.Get(), size, sink))
        return FailedFor(errno);
    outcome.m_nBefore = size;
    outcome.m_nAfter = static_cast<std::int64_t>(outcome.m_strOutput.size());
    return outcome;
}

bool CPageWork::StreamResult(const std::string& path, PageOutcome& outcome, std::FILE* out) const
{
    std::int64_t size = 0;
    const detail::UniqueFd page = OpenPage(path, size);
    if (!page.IsOpen()) {
        outcome = FailedFor(errno);
        return true;
    }
    // CleanPageInto gives false both for a page it cannot clean and for a sink that refuses a
    // block. Only the sink sets this, so a nonzero value means the output failed, not the page.
    int writeError = 0;
    std::int64_t written = 0;
    CCallbackSink sink([&](std::string_view block) {
        written += static_cast<std::int64_t>(block.size());
        if (WriteOut(out, block))
            return true;
        // Kept at once, because the pass may change errno before it returns.
        writeError = errno;
        return false;
    });
    if (!CleanPageInto(m_batch.Formatter(), m_batch.Options(), page.Get(), size, sink)) {
        if (writeError != 0) {
            errno = writeError;
            return false;
        }
        // Blocks written before the failure stay in the output; only the outcome tells that the
        // page is incomplete.
        outcome = FailedFor(errno);
        return true;
    }
    outcome.m_nBefore = size;
    outcome.m_nAfter = written;
    return true;
}

bool CPageWork::StreamDiff(const std::string& path, PageOutcome& outcome, std::FILE* out) const
{
    std::int64_t size = 0;
    const detail::UniqueFd page = OpenPage(path, size);
    // A worker puts off a page above 1 MiB, but one of 2 MiB still gets its diff by lines here,
    // since that is written at once instead of waiting for its turn.
    if (page.IsOpen() && size <= kDiffInMemoryBytes) {
        outcome = DiffInMemory(path, page.Get(), size);
        // A failed outcome has no output, so this writes nothing and gives true, as for other page
        // failures.
        return WriteOut(out, outcome.m_strOutput);
    }
    // One hunk of every line: counted first, for its header, then written out piece by piece.
    CLineCounter before, after;
    CCallbackSink counter([&](std::string_view block) {
        after.Add(block);
        return true;
    });
    // Counts the lines of the page, then those of its result, which is not kept. Nothing is
    // printed until both passes succeed, so a page that fails here leaves no partial diff behind.
    if (!page.IsOpen() ||
        !ForEachBlock(page.Get(),
                      [&](std::string_view block) {
                          before.Add(block);
                          return true;
                      }) ||
        !CleanPageInto(m_batch.Formatter(), m_batch.Options(), page.Get(), size, counter)) {
        outcome = FailedFor(errno);
        return true;
    }
    if (!WriteOut(out, DiffHeader(path) + HunkHeader(0, before.Lines(), 0, after.Lines())))
        return false;
    int writeError = 0;
    // Makes the block handler for one writer. The writer is held by reference, since its state
    // must carry over from block to block and on to Finish; both handlers share `writeError`.
    const auto marked = [&](CDiffLineWriter& writer) {
        return [&writer, &writeError, out](std::string_view block) {
            std::string lines;
            writer.Write(block, lines);
            if (WriteOut(out, lines))
                return true;
            writeError = errno;
            return false;
        };
    };
    CDiffLineWriter deleted('-'), inserted('+');
    std::string ends;
    const bool deletedOk = ForEachBlock(page.Get(), marked(deleted));
    // What Finish adds belongs to the deleted lines, so it has to be written before the first
    // inserted block.
    deleted.Finish(ends);
    CCallbackSink sink(marked(inserted));
    // The count's pass read the page to its end.
    const bool insertedOk = deletedOk && WriteOut(out, ends) && ::lseek(page.Get(), 0, SEEK_SET) == 0 &&
                            CleanPageInto(m_batch.Formatter(), m_batch.Options(), page.Get(), size, sink);
    if (!insertedOk) {
        // The write of `ends` goes through neither handler and leaves `writeError` at 0; ferror
        // catches that case.
        if (writeError != 0 || std::ferror(out)) {
            errno = writeError ? writeError : EIO;
            return false;
        }
        outcome = FailedFor(errno);
        return true;
    }
    // Still holds the end of the deleted lines, which is already written. The outcome keeps the
    // fate and sizes Compare gave it.
    ends.clear();
    inserted.Finish(ends);
    return WriteOut(out, ends);
}

} // namespace bf
