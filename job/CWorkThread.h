// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CHtmlFormatter.h"
#include "engine/CleanOptions.h"
#include "engine/TagListTexts.h"
#include "job/PageState.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bf {

/// One row of the file list as a run sees it, taken when the run starts.
struct WorkItem
{
    int m_nRow = 0;
    bool m_bChecked = false;
    std::string m_strSource;
    std::string m_strResult;
};

/// A run: cleans the checked items into their result files on a thread of its own, one after
/// another with a pause of 1 ms before each item, and reports each file and the end through
/// callbacks that run on the worker thread (the window forwards them to its own thread). It
/// touches nothing of the window: the rows come as a snapshot, the results go out as reports.
class CWorkThread
{
public:
    /// A file is done: `cleaned` with the result's size and the state the page was in when it was
    /// read (which applying the result compares), or not cleaned.
    using RowDone = std::function<void(int row, bool cleaned, std::int64_t resultSize, const PageState& readState)>;
    /// The pass has ended, through the whole list or at a stop; the job now waits to be stopped.
    using JobDone = std::function<void()>;

    /// The engine is set up from `texts` here, so that later edits of them do not reach the run.
    CWorkThread(std::vector<WorkItem> items, const TagListTexts& texts, const CleanOptions& options, RowDone rowDone,
                JobDone jobDone);
    /// Stops the worker and waits for its thread to end.
    ~CWorkThread();
    CWorkThread(const CWorkThread&) = delete;
    CWorkThread& operator=(const CWorkThread&) = delete;

    /// Starts the worker; false when its thread cannot be created (nothing runs then).
    bool Start();

    /// Asks the worker to stop after the file it is cleaning and waits until its thread has
    /// ended. True once it has; also when it never started or has ended before.
    bool Stop();

    /// What the run cleans with, fixed when it was made.
    const CleanOptions& Options() const { return m_options; }

    /// The worker has finished and will touch the job no more.
    bool IsDone() const { return m_bDone.load(); }

    /// While set, Start fails as it does when the system has no thread to give, so that tests
    /// can reach what the window does then.
    static void SetStartFailsForTesting(bool fails);

private:
    void InitInstance();

    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bStop{false};
    const CleanOptions m_options;
    std::vector<WorkItem> m_items;
    CHtmlFormatter m_formatter;
    RowDone m_rowDone;
    JobDone m_jobDone;
    std::mutex m_mutex;
    std::condition_variable m_stopRequested;
    std::thread m_thread;
};

} // namespace bf
