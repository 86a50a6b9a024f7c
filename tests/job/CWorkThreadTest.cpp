// SPDX-License-Identifier: MIT
#include "job/CWorkThread.h"

#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace bf::test {
namespace {

// Runs the cleaning worker over generated pages in a scratch folder and compares its result files
// and reports with what CleanedForm gives for the same lists. Each test builds items, starts a
// job, waits for its end report, stops it and only then reads the reports without the lock. These
// lists, in the order block, FCr, BCr, are the default for the jobs; they must keep giving another
// result than CompactTagLists(), because one test tells the two apart by their output.
const TagListTexts kLists{"HTML\r\nBODY\r\nDIV\r\n", "P\r\nLI\r\n", "/P\r\n/LI\r\n"};

/// What the worker reported, gathered under a lock: it reports from its own thread.
struct Reports
{
    std::mutex mutex;
    // By row: whether it was cleaned, and the size. Reading with operator[] adds {false, 0} for a
    // row that has no report, so count() is the way to ask whether a report came.
    std::map<int, std::pair<bool, std::int64_t>> rows;
    std::map<int, PageState> readStates;
    int jobDone = 0;
    // Rows as their reports arrived; the maps sort by row and would lose that order.
    std::vector<int> order;

    CWorkThread::RowDone RowDone()
    {
        // Captures `this`, so the Reports must outlive the job. The tests declare it before the
        // job, which is therefore destroyed first.
        return [this](int row, bool cleaned, std::int64_t size, const PageState& readState) {
            std::lock_guard lock(mutex);
            rows[row] = {cleaned, size};
            readStates[row] = readState;
            order.push_back(row);
        };
    }
    CWorkThread::JobDone JobDone()
    {
        return [this] {
            std::lock_guard lock(mutex);
            // Counted rather than flagged, so that a second end report would show as 2.
            ++jobDone;
        };
    }
    bool WaitForJobDone()
    {
        // At most 2000 rounds of 5 ms, about 10 seconds, before the wait gives up with false. The
        // lock's scope closes before each sleep, so that the worker can report meanwhile.
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(mutex);
                if (jobDone > 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

class CWorkThreadTest : public testing::Test
{
protected:
    /// Pages page0.html ... in the folder, every `checkEvery`-th item checked.
    std::vector<WorkItem> MakeItems(int count, int checkEvery, std::size_t pageBytes = 2000)
    {
        std::vector<WorkItem> items;
        for (int i = 0; i < count; ++i) {
            const std::string name = "page" + std::to_string(i) + ".html";
            // Appended, not reset: m_pages[row] belongs to the row only after a test's first call.
            // After MakeItems(2, 1) twice, the second call's row 0 is at index 2.
            m_pages.push_back(MakeTestPage(static_cast<std::uint32_t>(i), pageBytes));
            WriteBytes(m_dir / name, m_pages.back());
            // Row 0 is checked whatever the step: MakeItems(6, 2) checks 0, 2 and 4. A step of 0
            // would divide by zero.
            items.push_back({i, i % checkEvery == 0, m_dir / name, ResultPathOf(m_dir / name)});
        }
        return items;
    }

    // Takes the items by value, so a test can keep its own list for the checks after the run.
    std::unique_ptr<CWorkThread> MakeJob(std::vector<WorkItem> items, Reports& reports,
                                         const TagListTexts& texts = kLists, const CleanOptions& options = {})
    {
        return std::make_unique<CWorkThread>(std::move(items), texts, options, reports.RowDone(), reports.JobDone());
    }

    ScopedTempDir m_dir;
    std::vector<std::string> m_pages;
};

TEST_F(CWorkThreadTest, CleansTheCheckedRowsAndReportsTheirSizes)
{
    Reports reports;
    const std::vector<WorkItem> items = MakeItems(6, 2);
    auto job = MakeJob(items, reports);
    ASSERT_TRUE(job->Start());
    ASSERT_TRUE(reports.WaitForJobDone());
    EXPECT_FALSE(job->IsDone()) << "the worker waits to be stopped after its last row";
    EXPECT_TRUE(job->Stop());
    EXPECT_TRUE(job->IsDone());

    EXPECT_EQ(reports.jobDone, 1);
    EXPECT_EQ(reports.order, (std::vector<int>{0, 2, 4})) << "checked rows in list order";
    for (const WorkItem& item : items) {
        SCOPED_TRACE(item.m_strSource);
        EXPECT_EQ(ReadBytes(item.m_strSource), m_pages[static_cast<std::size_t>(item.m_nRow)]) << "sources stay";
        if (!item.m_bChecked) {
            EXPECT_FALSE(Exists(item.m_strResult));
            continue;
        }
        const std::string want = CleanedForm(kLists, m_pages[static_cast<std::size_t>(item.m_nRow)], CleanOptions{});
        EXPECT_EQ(ReadBytes(item.m_strResult), want);
        EXPECT_EQ(reports.rows[item.m_nRow], std::make_pair(true, static_cast<std::int64_t>(want.size())));
        EXPECT_TRUE(reports.readStates[item.m_nRow] == PageStateOf(item.m_strSource)) << "the page as it was read";
    }
}

TEST_F(CWorkThreadTest, NoCheckedRowWritesNothingAndStillEnds)
{
    Reports reports;
    std::vector<WorkItem> items = MakeItems(4, 1);
    // All four were made checked; clearing the marks leaves a list that has rows but no work.
    for (WorkItem& item : items)
        item.m_bChecked = false;
    auto job = MakeJob(items, reports);
    ASSERT_TRUE(job->Start());
    ASSERT_TRUE(reports.WaitForJobDone());
    job->Stop();
    EXPECT_TRUE(reports.rows.empty());
    EXPECT_TRUE(ResultFilesIn(m_dir.Path()).empty());
}

TEST_F(CWorkThreadTest, AVanishedOrBrokenSourceIsReportedAndTheRunGoesOn)
{
    Reports reports;
    std::vector<WorkItem> items = MakeItems(3, 1);
    ::unlink(items[0].m_strSource.c_str());
    // Row 0 has no file and row 1 has a broken one. The good page comes last, so its result shows
    // that neither failure ended the run.
    WriteBytes(items[1].m_strSource, kTruncatedPage);
    auto job = MakeJob(items, reports);
    ASSERT_TRUE(job->Start());
    ASSERT_TRUE(reports.WaitForJobDone());
    job->Stop();
    EXPECT_FALSE(reports.rows[0].first);
    EXPECT_FALSE(reports.rows[1].first);
    EXPECT_TRUE(reports.rows[2].first);
    EXPECT_FALSE(Exists(items[0].m_strResult));
    EXPECT_FALSE(Exists(items[1].m_strResult)) << "no partial result";
    EXPECT_TRUE(Exists(items[2].m_strResult));
}

TEST_F(CWorkThreadTest, StopInTheMiddleFinishesTheCurrentFileOnly)
{
    Reports reports;
    // Enough work that the stop below arrives long before the last page; if the run could finish
    // first, the check that it ended early would fail.
    const std::vector<WorkItem> items = MakeItems(400, 1, 30000);
    auto job = MakeJob(items, reports);
    ASSERT_TRUE(job->Start());
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(reports.mutex);
            // Three reports prove that the run is under way. The loop gives up after about two
            // seconds and leaves the judgement to the checks below.
            if (reports.rows.size() >= 3)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    job->Stop();
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(reports.jobDone, 1) << "the end is reported after a stop too";
    ASSERT_LT(reports.rows.size(), items.size()) << "the run ended early";
    // Every file the run reached is whole; none after it was begun.
    for (const WorkItem& item : items) {
        const bool reported = reports.rows.count(item.m_nRow) != 0;
        SCOPED_TRACE(item.m_nRow);
        if (reported)
            EXPECT_EQ(ReadBytes(item.m_strResult),
                      CleanedForm(kLists, m_pages[static_cast<std::size_t>(item.m_nRow)], CleanOptions{}));
        else
            EXPECT_FALSE(Exists(item.m_strResult));
    }
}

TEST_F(CWorkThreadTest, CleansWithTheListsAndOptionsItWasGiven)
{
    const CleanOptions cases[] = {
        {.m_bUpper = false, .m_bNoTab = false},
        {.m_bUpper = true, .m_bNoTab = false},
        {.m_bUpper = false, .m_bNoTab = true},
        {.m_bUpper = true, .m_bNoTab = true},
    };
    const std::string page = "<html><body><div><p>one<li>two</div></body></html>";
    const std::vector<WorkItem> items = {{0, true, m_dir / "page.html", m_dir / "~clean_page.html"}};
    WriteBytes(items[0].m_strSource, page);
    std::map<std::string, int> outputs;
    for (const CleanOptions& options : cases) {
        SCOPED_TRACE(testing::Message() << "upper " << options.m_bUpper << " noTab " << options.m_bNoTab);
        Reports reports;
        TagListTexts texts = kLists;
        auto job = MakeJob(items, reports, texts, options);
        // Changed between construction and start: a job that only referred to the caller's lists
        // would clean with these and fail the first comparison below.
        texts = CompactTagLists(); // the job has its own copy of the lists by now
        ASSERT_TRUE(job->Start());
        ASSERT_TRUE(reports.WaitForJobDone());
        job->Stop();
        const std::string got = ReadBytes(items[0].m_strResult);
        EXPECT_EQ(got, CleanedForm(kLists, page, options));
        EXPECT_NE(got, CleanedForm(CompactTagLists(), page, options)) << "the lists tell in the result";
        EXPECT_EQ(reports.rows[0], std::make_pair(true, static_cast<std::int64_t>(got.size())));
        // Keyed by the whole result text, so two option sets with the same output would share an
        // entry and leave 3 instead of 4.
        ++outputs[got];
    }
    EXPECT_EQ(outputs.size(), std::size(cases)) << "every option changes the page";
}

TEST_F(CWorkThreadTest, StoppingOrDestroyingANeverStartedJobIsHarmless)
{
    Reports reports;
    {
        auto job = MakeJob(MakeItems(2, 1), reports);
        EXPECT_TRUE(job->Stop());
        EXPECT_TRUE(job->Stop()) << "twice";
    }
    {
        auto job = MakeJob(MakeItems(2, 1), reports);
        ASSERT_TRUE(job->Start());
    } // destroyed while it may still run: the destructor stops and joins it
    // Both jobs report here. The one never started adds nothing and the destroyed one must still
    // add its single end report, which makes exactly 1.
    EXPECT_EQ(reports.jobDone, 1);
}

} // namespace
} // namespace bf::test
