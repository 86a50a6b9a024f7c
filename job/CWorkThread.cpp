// SPDX-License-Identifier: MIT
#include "job/CWorkThread.h"

#include "job/ResultWrite.h"

#include <chrono>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace bf {

namespace {

std::atomic<bool> g_bStartFails{false};

} // namespace

void CWorkThread::SetStartFailsForTesting(bool fails)
{
    g_bStartFails = fails;
}

CWorkThread::CWorkThread(std::vector<WorkItem> items, const TagListTexts& texts, const CleanOptions& options,
                         RowDone rowDone, JobDone jobDone)
    : m_options(options), m_items(std::move(items)), m_rowDone(std::move(rowDone)), m_jobDone(std::move(jobDone))
{
    m_formatter.SetTagLists(texts);
}

CWorkThread::~CWorkThread()
{
    Stop();
}

bool CWorkThread::Start()
{
    m_bDone = false;
    m_bStop = false;
    try {
        if (g_bStartFails)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        m_thread = std::thread(&CWorkThread::InitInstance, this);
    } catch (const std::system_error&) {
        m_bDone = true;
        return false;
    }
    return true;
}

bool CWorkThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_stopRequested.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void CWorkThread::InitInstance()
{
    // The stop flag is looked at between files only: a file whose cleaning has begun is finished.
    for (const WorkItem& item : m_items) {
        if (m_bStop)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!item.m_bChecked)
            continue;
        // Taken before the page is read, so that a save made while it is cleaned tells.
        const std::optional<PageState> readState = PageStateOf(item.m_strSource);
        std::int64_t sourceSize = 0, resultSize = 0;
        bool cleaned =
            WriteResultFile(m_formatter, item.m_strSource, item.m_strResult, m_options, &sourceSize, &resultSize);
        if (cleaned && !readState) {
            // The page appeared only after its state was looked for: nothing to judge a later
            // save by, so no result either, as for a page that cannot be read.
            ::unlink(item.m_strResult.c_str());
            cleaned = false;
        }
        if (m_rowDone)
            m_rowDone(item.m_nRow, cleaned, resultSize, readState.value_or(PageState{}));
    }
    if (m_jobDone)
        m_jobDone();
    std::unique_lock lock(m_mutex);
    m_stopRequested.wait(lock, [this] { return m_bStop.load(); });
    m_bDone = true;
}

} // namespace bf
