// SPDX-License-Identifier: MIT
#include "job/CommandLineRun.h"

#include "engine/CBackgroundFileSink.h"
#include "job/BatchReasons.h"
#include "job/CMainApp.h"
#include "job/CommandLineRunDetail.h"
#include "job/OrderedWorkers.h"
#include "job/PagePass.h"
#include "job/PageWork.h"
#include "job/RunReport.h"
#include "support/DeferredClose.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace bf {

namespace {

constexpr char kStandardInput[] = "standard input";

/// Replaced pages are let go by two threads a worker, at least a few and at most this many: on a
/// disk that discards a file's blocks as it is freed, each close waits for the device, and the
/// device does more of them at once.
constexpr unsigned kLeastClosers = 4;
constexpr unsigned kMostClosers = 32;
/// Each page waiting to be let go is an open file: at most this many, and at most a quarter of the
/// open files the process may have; where that is fewer than the least, each is let go at once.
constexpr std::size_t kMostHeldPages = 256;
constexpr std::size_t kLeastHeldPages = 32;

/// How many replaced pages may wait to be let go.
std::size_t PagesToHold()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return kMostHeldPages;
    return std::min<std::size_t>(kMostHeldPages, static_cast<std::size_t>(files.rlim_cur / 4));
}

unsigned MachineProcessors()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

/// From this size of page up its result is written on a thread of its own, as the engine does.
constexpr std::int64_t kBackgroundBytes = 2 * 1024 * 1024;

/// A sink that writes to `fd`: on a thread of its own when `large`.
std::unique_ptr<CResultSink> OutputSink(int fd, bool large)
{
    std::unique_ptr<CResultSink> sink;
    if (large)
        sink = CBackgroundFileSink::Start(fd);
    if (!sink)
        sink = std::make_unique<CFileSink>(fd);
    return sink;
}

/// Cleans the page on `in` into `out`: a regular file as a page of known size, anything else
/// (a pipe, a terminal) as a stream read to its end.
int RunFilter(const CommandLineRequest& request, int in, std::FILE* out, CRunReport& report)
{
    const CHtmlFormatter formatter(request.m_lists);
    PageOutcome outcome;
    const int outFd = std::fflush(out) == 0 ? fileno(out) : -1;
    if (outFd < 0) {
        report.OutputFailed(errno ? errno : EBADF);
        return report.ExitStatus();
    }
    struct stat st;
    const off_t offset = ::lseek(in, 0, SEEK_CUR);
    std::unique_ptr<CResultSink> sink;
    std::unique_ptr<CCountingSink> counted;
    const auto makeSink = [&](bool large) {
        sink = OutputSink(outFd, large);
        counted = std::make_unique<CCountingSink>(*sink);
        return counted.get();
    };
    bool ok;
    if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && offset >= 0) {
        outcome.m_nBefore = st.st_size - offset;
        ok = CleanPageInto(formatter, request.m_options, in, outcome.m_nBefore,
                           *makeSink(outcome.m_nBefore >= kBackgroundBytes));
    } else {
        // A larger pipe lets the writer run further ahead: fewer switches between the two.
        ::fcntl(in, F_SETPIPE_SZ, 1 << 20);
        CStreamSource source(in);
        ok = source.ReadAhead(kSniffPrefixBytes + 2);
        if (ok && source.Ended()) {
            // The whole page is in: cleaned in memory, as a file of its size would be.
            std::string result;
            ok = formatter.FormatBytes(source.ReadSoFar(), result, request.m_options);
            if (!ok)
                errno = EILSEQ;
            else
                ok = WriteOut(out, result) && std::fflush(out) == 0;
            if (!ok && errno != EILSEQ) {
                report.OutputFailed(errno);
                return report.ExitStatus();
            }
            outcome.m_nAfter = static_cast<std::int64_t>(result.size());
        } else if (ok) {
            CResultSink* const stream = makeSink(true);
            ok = formatter.ReformatStream(source, std::numeric_limits<std::int64_t>::max(), *stream, request.m_options);
        }
        outcome.m_nBefore = source.BytesRead();
    }
    const int error = errno;
    if (counted) {
        outcome.m_nAfter = counted->Bytes();
        const bool outputFailed = sink->Failed();
        const int outputError = sink->Error();
        counted.reset();
        sink.reset(); // every block written: the writing thread, if any, has ended
        if (outputFailed) {
            report.OutputFailed(outputError);
            return report.ExitStatus();
        }
    }
    if (ok) {
        outcome.m_fate = PageFate::Changed;
    } else {
        outcome.m_strReason = ReasonOfError(error);
    }
    report.Page(kStandardInput, outcome);
    return report.ExitStatus();
}

/// Prints the outcome of page `index`; false when the output failed (said already).
bool Hand(const CommandLineRequest& request, std::size_t index, const CPageWork& work, PageOutcome& outcome,
          std::FILE* out, CRunReport& report)
{
    const std::string& path = request.m_pages[index];
    if (!outcome.m_strOutput.empty() || outcome.m_bOutputLater)
        report.BeforeOutput();
    const bool printed = work.Print(path, outcome, out);
    const int error = errno;
    report.Page(path, outcome);
    if (!printed)
        report.OutputFailed(error);
    report.Progress(index + 1);
    return printed;
}

void RunOneByOne(const CommandLineRequest& request, CDeferredCloser* closer, std::FILE* out, CRunReport& report)
{
    const CPageWork work(request.m_lists, request.m_options, request.m_action, closer);
    for (std::size_t i = 0; i < request.m_pages.size(); ++i) {
        PageOutcome outcome = work.Clean(request.m_pages[i], false);
        if (!Hand(request, i, work, outcome, out, report))
            return;
    }
}

/// False when no thread could be started: nothing was done then.
bool RunTogether(const CommandLineRequest& request, unsigned jobs, CDeferredCloser* closer, std::FILE* out,
                 CRunReport& report)
{
    const std::vector<std::string>& pages = request.m_pages;
    // Replacing and checking hold no output (a checked page holds its name): their outcomes are
    // small, and the workers may run far ahead of a page that waits for its folder or its disk.
    const bool smallOutcomes = request.m_action == PageAction::Replace || request.m_action == PageAction::Check;
    COrderedWorkers workers(
        pages.size(), jobs,
        [&request, closer] {
            auto work = std::make_shared<const CPageWork>(request.m_lists, request.m_options, request.m_action, closer);
            return [work, &request](std::size_t i) { return work->Clean(request.m_pages[i], true); };
        },
        smallOutcomes ? 64 : 4);
    if (workers.Threads() == 0)
        return false;
    // Output made as it is printed (a large result or diff) needs an engine on this thread.
    const CPageWork printer(request.m_lists, request.m_options, request.m_action);
    for (std::size_t i = 0; i < pages.size();) {
        std::optional<PageOutcome> outcome = workers.Next(std::chrono::milliseconds(100));
        if (!outcome) {
            report.Progress(i);
            continue;
        }
        if (!Hand(request, i, printer, *outcome, out, report)) {
            workers.Stop();
            break;
        }
        ++i;
    }
    return true;
}

/// Whether two of `pages` are one file (the same name twice, two links to it, two hard links):
/// cleaned in place at once, they would race for its one result.
bool NamesAFileTwice(const std::vector<std::string>& pages)
{
    std::set<std::pair<dev_t, ino_t>> files;
    struct stat st;
    for (const std::string& page : pages)
        if (::stat(page.c_str(), &st) == 0 && !files.emplace(st.st_dev, st.st_ino).second)
            return true;
    return false;
}

} // namespace

unsigned JobsFor(const CommandLineRequest& request)
{
    const unsigned jobs = request.m_nJobs != 0 ? request.m_nJobs : MachineProcessors();
    return static_cast<unsigned>(std::min<std::size_t>(jobs, request.m_pages.size()));
}

int RunCommandLineOn(const CommandLineRequest& request, int in, std::FILE* out, std::FILE* err,
                     const ProgressTiming& progress)
{
    const bool filter = request.m_action == PageAction::Filter;
    // A filter says nothing but its failures, even with a summary due: an editor may take what it
    // writes to standard error into the text. Verbose, it says what it did.
    const Verbosity verbosity =
        filter && request.m_verbosity == Verbosity::Normal ? Verbosity::Quiet : request.m_verbosity;
    CRunReport report(err, out, request.m_action, verbosity, request.m_pages.size(), progress);
    for (const RefusedArgument& refused : request.m_refused)
        report.Refused(refused);
    if (filter) {
        const int status = RunFilter(request, in, out, report);
        report.Finish();
        return status;
    }
    const unsigned jobs = JobsFor(request);
    const bool together = jobs > 1 && (request.m_action != PageAction::Replace || !NamesAFileTwice(request.m_pages));
    {
        // Replaced pages are let go on threads of their own (freeing a page's blocks may wait for
        // the disk); the closer is gone, and every page with it, before the summary is printed.
        std::optional<CDeferredCloser> closer;
        const std::size_t held = PagesToHold();
        if (request.m_action == PageAction::Replace && request.m_pages.size() > 1 && held >= kLeastHeldPages) {
            // A closing thread holds a page too.
            const unsigned threads =
                std::min(std::clamp(2 * jobs, kLeastClosers, kMostClosers), static_cast<unsigned>(held / 2));
            closer.emplace(threads, held - threads);
        }
        CDeferredCloser* const closing = closer ? &*closer : nullptr;
        if (!together || !RunTogether(request, jobs, closing, out, report))
            RunOneByOne(request, closing, out, report);
    }
    if (std::fflush(out) != 0)
        report.OutputFailed(errno ? errno : EIO);
    report.Finish();
    return report.ExitStatus();
}

int RunCommandLine(const CommandLineRequest& request, std::FILE* out, std::FILE* err)
{
    return RunCommandLineOn(request, STDIN_FILENO, out, err);
}

} // namespace bf
