// SPDX-License-Identifier: MIT
#include "job/RunReport.h"

#include "job/CMainApp.h"

#include <cstring>
#include <unistd.h>

namespace bf {

namespace {

constexpr char kProgram[] = "brackenfold: ";

// The words bring their own trailing space when more text follows, as in Finish.
std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// What the summary and a verbose line call a page that changed.
const char* ChangedWord(PageAction action)
{
    switch (action) {
    case PageAction::Check:
    case PageAction::Diff:
        return "would change";
    case PageAction::Stdout:
    case PageAction::Filter:
        return "written";
    case PageAction::Replace:
        break;
    }
    return "cleaned";
}

// ExitStatus gives these actions a different meaning of its codes, since for them a changed page
// is a finding and not work done.
bool LooksOnly(PageAction action)
{
    return action == PageAction::Check || action == PageAction::Diff;
}

} // namespace

namespace {

bool IsTerminal(std::FILE* file)
{
    // A stream without a descriptor gives a negative fileno and counts as no terminal.
    return fileno(file) >= 0 && ::isatty(fileno(file));
}

} // namespace

// The run's clock starts here, so the delay before the first progress line counts from
// construction.
CRunReport::CRunReport(std::FILE* err, std::FILE* out, PageAction action, Verbosity verbosity, std::size_t pages,
                       const ProgressTiming& progress)
    : m_err(err), m_action(action), m_verbosity(verbosity), m_nPages(pages), m_bTerminal(IsTerminal(err)),
      m_bOutputOnTerminal(IsTerminal(out)), m_start(std::chrono::steady_clock::now()), m_progress(progress)
{}

void CRunReport::Line(const std::string& text)
{
    ClearProgress();
    // One write for the whole line: lines of a page never mix.
    const std::string line = kProgram + text + "\n";
    std::fwrite(line.data(), 1, line.size(), m_err);
    std::fflush(m_err);
}

void CRunReport::Refused(const RefusedArgument& refused)
{
    // Refused arguments are counted apart from failed pages, but both make the run count as
    // troubled in ExitStatus.
    ++m_nRefused;
    Line(refused.m_strArgument + ": " + refused.m_strReason + ", skipped");
}

void CRunReport::Page(const std::string& path, const PageOutcome& outcome)
{
    // A failed page returns before the byte totals, which therefore cover only changed and
    // unchanged pages. Its line is written at every verbosity, Quiet included.
    switch (outcome.m_fate) {
    case PageFate::Failed:
        ++m_nFailed;
        Line(path + ": " + outcome.m_strReason);
        return;
    case PageFate::Changed:
        ++m_nChanged;
        break;
    case PageFate::Unchanged:
        ++m_nUnchanged;
        break;
    }
    m_nBytesBefore += outcome.m_nBefore;
    m_nBytesAfter += outcome.m_nAfter;
    if (m_verbosity != Verbosity::Verbose)
        return;
    if (outcome.m_fate == PageFate::Unchanged)
        Line(path + ": unchanged, " + std::to_string(outcome.m_nBefore) + " bytes");
    else
        Line(path + ": " + ChangedWord(m_action) + ", " + std::to_string(outcome.m_nBefore) + " -> " +
             std::to_string(outcome.m_nAfter) + " bytes");
}

void CRunReport::OutputFailed(int error)
{
    if (m_bOutputFailed)
        return;
    m_bOutputFailed = true;
    Line(std::string("write error: ") + std::strerror(error));
}

void CRunReport::Progress(std::size_t done)
{
    if (!m_bTerminal || m_verbosity == Verbosity::Quiet)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Both limits must have passed. With the defaults, a call 1050 ms into the run draws, one at
    // 1100 ms is dropped, and one at 1150 ms draws again.
    if (now - m_start < m_progress.after || now - m_lastDrawn < m_progress.every)
        return;
    m_lastDrawn = now;
    // The leading carriage return and the missing newline let each drawing overwrite the one
    // before.
    const std::string text =
        std::string("\r") + kProgram + std::to_string(done) + " of " + std::to_string(m_nPages) + " pages";
    std::fwrite(text.data(), 1, text.size(), m_err);
    std::fflush(m_err);
    // The carriage return takes up no column. "brackenfold: 5 of 20 pages" is 26 wide, from a text
    // of 27.
    m_nProgressWidth = text.size() - 1;
}

void CRunReport::BeforeOutput()
{
    // Output that goes to a file or pipe does not disturb the progress line, so it may stay.
    if (m_bOutputOnTerminal)
        ClearProgress();
}

void CRunReport::ClearProgress()
{
    if (m_nProgressWidth == 0)
        return;
    // Spaces overwrite the old text, and the second carriage return puts the cursor back at the
    // start for whatever is written next.
    const std::string blank = "\r" + std::string(m_nProgressWidth, ' ') + "\r";
    std::fwrite(blank.data(), 1, blank.size(), m_err);
    m_nProgressWidth = 0;
    // Drawn again at the next chance: only a line written where it was takes it away.
    m_lastDrawn = {};
}

void CRunReport::Finish()
{
    ClearProgress();
    if (m_verbosity == Verbosity::Quiet) {
        std::fflush(m_err);
        return;
    }
    // With 3 changed, 2 unchanged, 1 refused and 1 failed under Replace, this reads "3 pages
    // cleaned, 2 unchanged, 2 left alone (1 refused, 1 failed)", followed by the byte totals.
    std::string text = Count(m_nChanged, "page ", "pages ") + ChangedWord(m_action) + ", " +
                       std::to_string(m_nUnchanged) + " unchanged, " + std::to_string(m_nRefused + m_nFailed) +
                       " left alone";
    if (m_nRefused + m_nFailed > 0)
        text += " (" + std::to_string(m_nRefused) + " refused, " + std::to_string(m_nFailed) + " failed)";
    text += "; " + std::to_string(m_nBytesBefore) + " bytes before, " + std::to_string(m_nBytesAfter) + " after";
    Line(text);
}

int CRunReport::ExitStatus() const
{
    // A failed output appears in none of the summary's counts, yet it alone is enough to fail the
    // run.
    const bool trouble = m_nRefused + m_nFailed > 0 || m_bOutputFailed;
    // Trouble outranks changes found: a Check with 2 changed pages and 1 failed gives kExitUsage,
    // and without the failure kExitSomeFailed. For the other actions changed pages do not affect
    // the status.
    if (LooksOnly(m_action))
        return trouble ? kExitUsage : m_nChanged > 0 ? kExitSomeFailed : kExitCleaned;
    return trouble ? kExitSomeFailed : kExitCleaned;
}

} // namespace bf
