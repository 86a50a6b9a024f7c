// SPDX-License-Identifier: MIT
#pragma once

#include "job/CBatchRun.h"
#include "job/CommandLineRun.h"
#include "job/PageOutcome.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace bf {

/// What one worker of a command-line run does to a page, with an engine of its own: replaces it,
/// compares it with its result, diffs it, or writes its result out.
class CPageWork
{
public:
    /// With `closer`, replaced pages are let go there (see CBatchRun::CleanInPlace).
    CPageWork(const TagListTexts& lists, const CleanOptions& options, PageAction action,
              CDeferredCloser* closer = nullptr);

    /// Cleans `path` as the action asks. With `holdOutput` the output of a page of moderate size
    /// is made now, into the outcome, for printing later in order; else (and for a large page) it
    /// is left to Print.
    PageOutcome Clean(const std::string& path, bool holdOutput) const;

    /// Writes the output of `outcome` to `out`, making it now where Clean left it for later (the
    /// outcome then fails when the page can no longer be read). False when `out` cannot be
    /// written (errno set).
    bool Print(const std::string& path, PageOutcome& outcome, std::FILE* out) const;

private:
    PageOutcome Replace(const std::string& path) const;
    PageOutcome Compare(const std::string& path) const;
    PageOutcome Diff(const std::string& path, bool holdOutput) const;
    PageOutcome DiffInMemory(const std::string& path, int fd, std::int64_t size) const;
    PageOutcome Result(const std::string& path, bool holdOutput) const;
    bool StreamResult(const std::string& path, PageOutcome& outcome, std::FILE* out) const;
    bool StreamDiff(const std::string& path, PageOutcome& outcome, std::FILE* out) const;

    CBatchRun m_batch;
    PageAction m_action;
    CDeferredCloser* m_pCloser;
};

/// Writes all of `bytes` to `out`; false with errno when it cannot.
bool WriteOut(std::FILE* out, std::string_view bytes);

} // namespace bf
