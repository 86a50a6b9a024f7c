// SPDX-License-Identifier: MIT
#pragma once

#include "job/CommandLineRun.h"
#include "job/PageOutcome.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bf {

/// When a run on a terminal shows its progress: once it has lasted `after`, at most once each
/// `every`.
struct ProgressTiming
{
    std::chrono::milliseconds after{1000};
    std::chrono::milliseconds every{100};
};

/// What a command-line run says on its message stream: a line for each page that fails (and,
/// verbose, for every page), progress on a terminal, and the summary; and the exit status that
/// follows from the outcomes.
class CRunReport
{
public:
    CRunReport(std::FILE* err, std::FILE* out, PageAction action, Verbosity verbosity, std::size_t pages,
               const ProgressTiming& progress);

    void Refused(const RefusedArgument& refused);
    /// The outcome of `path`, in the pages' order.
    void Page(const std::string& path, const PageOutcome& outcome);
    /// The output could not be written: said once, and the run fails.
    void OutputFailed(int error);
    /// Shows how many pages are done, on a terminal once the run has lasted long enough.
    void Progress(std::size_t done);
    /// Takes the progress line away before output is written to the terminal it shows on.
    void BeforeOutput();
    /// Takes the progress line away, before anything else is written where it shows.
    void ClearProgress();
    /// Clears the progress line and writes the summary.
    void Finish();

    int ExitStatus() const;

private:
    void Line(const std::string& text);

    std::FILE* m_err;
    PageAction m_action;
    Verbosity m_verbosity;
    std::size_t m_nPages;
    bool m_bTerminal;
    bool m_bOutputOnTerminal;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDrawn{};
    ProgressTiming m_progress;
    std::size_t m_nProgressWidth = 0; ///< of the progress line on show; 0 for none
    std::size_t m_nChanged = 0;
    std::size_t m_nUnchanged = 0;
    std::size_t m_nRefused = 0;
    std::size_t m_nFailed = 0;
    std::int64_t m_nBytesBefore = 0;
    std::int64_t m_nBytesAfter = 0;
    bool m_bOutputFailed = false;
};

} // namespace bf
