// SPDX-License-Identifier: MIT
// Pages that vanish or change after they were listed, and before or while they are cleaned:
// a vanished page leaves nothing behind, a changed one is cleaned as it now is, and a change made
// while a page is being cleaned is never overwritten by the older cleaning.
#include "job/CBatchRun.h"
#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/FaultRuns.h"
#include "tests/reliability/FaultShim.h"
#include "tests/reliability/ReliabilityTally.h"
#include "tests/reliability/SiteCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace bf::test {
namespace {

constexpr int kPages = 20;

class VanishTest : public testing::Test
{
protected:
    /// Changes pages after the listing: removes some, rewrites some, cuts some short, makes one
    /// unreadable; tells the site what each may now be. The indices of pages that cannot be
    /// cleaned any more.
    std::vector<std::size_t> ChangeAfterListing()
    {
        std::vector<std::size_t> failing;
        for (std::size_t i = 1; i < m_site.Names().size(); i += 4) {
            const std::string path = m_site.PathOf(i);
            switch ((i / 4) % 3) {
            case 0:
                std::remove(path.c_str());
                m_site.ExpectGone(i);
                failing.push_back(i);
                break;
            case 1: {
                const std::string page = MakeTestPage(static_cast<std::uint32_t>(900 + i), 3000);
                WriteBytes(path, page);
                m_site.Expect(i, {page, CleanedForm(ReadableTagLists(), page, CleanOptions{})});
                break;
            }
            case 2: {
                const std::string half = m_site.FormsOf(i).original.substr(0, m_site.FormsOf(i).original.size() / 2);
                WriteBytes(path, half);
                m_site.Expect(i, {half, CleanedForm(ReadableTagLists(), half, CleanOptions{})});
                if (m_site.FormsOf(i).cleaned.empty())
                    failing.push_back(i);
                break;
            }
            }
        }
        return failing;
    }

    ScopedTempDir m_folder;
    Site m_site{m_folder.Path(), kPages, ReadableTagLists(), CleanOptions{}};
};

TEST_F(VanishTest, TheWindowsJobCleansWhatIsThereWhenItsTurnComes)
{
    m_site.Populate();
    const std::vector<std::string> listed = m_site.Paths();
    const std::vector<std::size_t> failing = ChangeAfterListing();
    const JobRows cleaned = RunCleaningJob(listed, ReadableTagLists(), CleanOptions{});
    ++Tally().runs;
    Tally().faults += static_cast<long long>(failing.size());
    for (const std::size_t i : failing)
        EXPECT_FALSE(cleaned[i].has_value()) << m_site.Names()[i];
    ApplyResults(listed, cleaned);
    EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable());
}

TEST_F(VanishTest, TheBatchNamesWhatVanishedAndCleansWhatChanged)
{
    m_site.Populate();
    const std::vector<std::string> listed = m_site.Paths();
    const std::vector<std::size_t> failing = ChangeAfterListing();
    const CBatchRun batch(ReadableTagLists(), CleanOptions{});
    int notCleaned = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const BatchFileOutcome outcome = batch.CleanInPlace(listed[i]);
        notCleaned += !outcome.m_bCleaned;
        if (!outcome.m_bCleaned) {
            EXPECT_NE(outcome.m_strReason, "") << m_site.Names()[i];
        }
    }
    ++Tally().runs;
    Tally().faults += static_cast<long long>(failing.size());
    EXPECT_EQ(notCleaned, kPages - m_site.Cleanable());
    EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable());
}

TEST_F(VanishTest, AnEditSavedAfterTheRunIsNotOverwrittenByApplyAll)
{
    m_site.Populate();
    const std::vector<std::string> listed = m_site.Paths();
    const JobRows cleaned = RunCleaningJob(listed, ReadableTagLists(), CleanOptions{});
    ++Tally().runs;
    // Saved by an editor a moment after the run (later than the file system's clock tick).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int edited = 0;
    for (std::size_t i = 3; i < listed.size(); i += 5) {
        const std::string page = "<p>edited after the run</p>\n";
        WriteBytes(listed[i], page);
        m_site.Expect(i, {page, {}});
        ++edited;
        ++Tally().faults;
    }
    EXPECT_EQ(ApplyResults(listed, cleaned), m_site.Cleanable());
    // What "clear all" then does with the results that were not applied.
    for (const std::string& name : ResultFilesIn(m_site.Folder()))
        std::remove((m_site.Folder() + "/" + name).c_str());
    EXPECT_GT(edited, 0);
    EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable());
}

std::string g_changedSource;  // the page the hook below changes
std::string g_changedContent; // what it writes there

void SaveThePageMeanwhile(const char*)
{
    if (!g_changedSource.empty())
        WriteBytes(g_changedSource, g_changedContent);
    g_changedSource.clear();
}

TEST_F(VanishTest, AChangeSavedWhileThePageIsCleanedIsKept)
{
    m_site.Populate();
    const CBatchRun batch(ReadableTagLists(), CleanOptions{});
    for (const std::size_t i : {std::size_t{2}, std::size_t{7}}) { // a small page and a large one
        SCOPED_TRACE(m_site.Names()[i]);
        g_changedSource = m_site.PathOf(i);
        g_changedContent = "<p>saved by the user while it was being cleaned</p>\n";
        bf_faults_on_result_link(&SaveThePageMeanwhile);
        const BatchFileOutcome outcome = batch.CleanInPlace(m_site.PathOf(i));
        bf_faults_on_result_link(nullptr);
        ++Tally().runs;
        ++Tally().faults;
        EXPECT_FALSE(outcome.m_bCleaned);
        EXPECT_NE(outcome.m_strReason.find("changed"), std::string::npos) << outcome.m_strReason;
        m_site.Expect(i, {g_changedContent, {}});
    }
    m_site.Check();
}

std::string g_readPage;               // the page the hook below saves when it is opened for reading
std::atomic<bool> g_saveArmed{false}; // until it has

void SaveThePageAsItIsRead(const char* path)
{
    if (path && g_readPage == path && g_saveArmed.exchange(false)) {
        // As many editors save: a new file moved onto the page's name; the reader keeps the old.
        WriteBytes(g_readPage + ".new", g_changedContent);
        std::rename((g_readPage + ".new").c_str(), g_readPage.c_str());
    }
}

TEST_F(VanishTest, ASaveMadeWhileTheWindowsJobReadsThePageKeepsBothFiles)
{
    for (const std::size_t i : {std::size_t{2}, std::size_t{7}}) { // a small page and a large one
        SCOPED_TRACE(m_site.Names()[i]);
        const PageForms forms = m_site.FormsOf(i);
        m_site.Populate();
        const std::vector<std::string> listed = m_site.Paths();
        g_readPage = m_site.PathOf(i);
        g_changedContent = "<p>saved by the user while the window cleaned it</p>\n";
        g_saveArmed = true;
        bf_faults_on_open_for_reading(&SaveThePageAsItIsRead);
        const JobRows cleaned = RunCleaningJob(listed, ReadableTagLists(), CleanOptions{});
        bf_faults_on_open_for_reading(nullptr);
        ++Tally().runs;
        ++Tally().faults;
        ASSERT_FALSE(g_saveArmed);
        EXPECT_TRUE(cleaned[i].has_value()) << "the page was cleaned as it was read";
        EXPECT_EQ(ApplyResults(listed, cleaned), m_site.Cleanable() - 1);
        EXPECT_EQ(ReadBytes(g_readPage), g_changedContent);
        EXPECT_EQ(ReadBytes(ResultPathOf(g_readPage)), forms.cleaned) << "its result is kept";
        // The page holds the save; the result beside it is the cleaning of what was read.
        m_site.Expect(i, {g_changedContent, forms.cleaned});
        EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable() - 1);
        m_site.Expect(i, forms);
    }
}

} // namespace
} // namespace bf::test
