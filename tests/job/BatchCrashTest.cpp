// SPDX-License-Identifier: MIT
// The real program killed at random moments of a batch: every file must still be whole, either as
// it was or as its complete cleaned form, and never exist only under its "~clean_" name.
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bf::test {
namespace {

constexpr int kFiles = 300;
constexpr int kRuns = 24;

struct Page
{
    std::string original;
    std::string cleaned; // empty for a page the engine refuses
};

class BatchCrashTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=0\r\nUPPER=TRUE\r\n");
        WriteTagListFiles(m_home.Path(), 0, ReadableTagLists());
        // Mostly small pages, some large ones so that kills also land in the middle of a write.
        for (std::uint32_t seed = 1; seed <= 23; ++seed) {
            const std::size_t bytes = seed % 8 == 0 ? 700000 : 2000 + seed * 3000;
            Page page{MakeTestPage(seed, bytes, seed % 2 == 0), {}};
            page.cleaned = CleanedForm(ReadableTagLists(), page.original, true, true);
            ASSERT_NE(page.cleaned, "") << seed;
            ASSERT_NE(page.cleaned, page.original) << seed;
            m_pages.push_back(std::move(page));
        }
        m_pages.push_back({std::string(kTruncatedPage), {}});
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, i % 5 == 0 ? "ページ %03d.htm" : "page_%03d.html", i);
            m_names.push_back(name);
        }
    }

    const Page& PageOf(std::size_t file) const { return m_pages[file % m_pages.size()]; }

    /// Fills `folder` with the pages, and returns their paths.
    std::vector<std::string> Populate(const ScopedTempDir& folder) const
    {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            paths.push_back(folder / m_names[i]);
            WriteBytes(paths.back(), PageOf(i).original);
        }
        return paths;
    }

    /// Every page whole, as it was or cleaned; besides them only results left over. Returns how
    /// many were cleaned.
    int CheckFolder(const ScopedTempDir& folder) const
    {
        auto entries = SnapshotFolder(folder.Path());
        int cleaned = 0;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            const auto it = entries.find(m_names[i]);
            if (it == entries.end()) {
                ADD_FAILURE() << m_names[i] << " is missing"
                              << (entries.count("~clean_" + m_names[i]) ? ", only its result is left" : "");
                continue;
            }
            const Page& page = PageOf(i);
            if (!page.cleaned.empty() && it->second == page.cleaned)
                ++cleaned;
            else
                EXPECT_TRUE(it->second == page.original)
                    << m_names[i] << " is neither its original nor its cleaned form (" << it->second.size()
                    << " bytes; original " << page.original.size() << ", cleaned " << page.cleaned.size() << ")";
            entries.erase(it);
            entries.erase("~clean_" + m_names[i]);
        }
        for (const auto& [name, content] : entries)
            ADD_FAILURE() << "unexpected entry " << name;
        return cleaned;
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_scratch;
    const std::string m_log = m_scratch / "output.txt";
    std::vector<Page> m_pages;
    std::vector<std::string> m_names;
};

TEST_F(BatchCrashTest, EveryFileStaysWholeWhenTheBatchIsKilled)
{
    // One run to its end: the program cleans what the engine cleans in memory, and its length
    // sets the window the kills fall into.
    std::chrono::duration<double> whole{};
    {
        const ScopedTempDir site;
        const std::vector<std::string> paths = Populate(site);
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = StartProgram(ProgramPath(), paths, m_log);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForProgram(pid), 1) << "the truncated pages cannot be cleaned";
        whole = std::chrono::steady_clock::now() - t0;
        int refused = 0;
        for (std::size_t i = 0; i < paths.size(); ++i)
            refused += PageOf(i).cleaned.empty();
        EXPECT_EQ(CheckFolder(site), kFiles - refused);
        EXPECT_EQ(ResultFilesIn(site.Path()), std::vector<std::string>{});
    }

    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> moment(0.0, whole.count());
    int killed = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const ScopedTempDir site;
        const std::vector<std::string> paths = Populate(site);
        const auto delay = std::chrono::duration<double>(moment(rng));
        const pid_t pid = StartProgram(ProgramPath(), paths, m_log);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        const int status = WaitForProgram(pid);
        killed += status == 128 + SIGKILL;
        const int cleaned = CheckFolder(site);
        std::printf("run %2d: killed after %6.1f ms: %s, %3d of %d files cleaned, %zu results left\n", run,
                    delay.count() * 1000, status == 128 + SIGKILL ? "killed" : "ended ", cleaned, kFiles,
                    ResultFilesIn(site.Path()).size());
    }
    std::printf("whole batch %.1f ms; %d of %d runs killed before their end\n", whole.count() * 1000, killed, kRuns);
}

} // namespace
} // namespace bf::test
