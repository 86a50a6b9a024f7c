// SPDX-License-Identifier: MIT
// A disk that fills up while results and settings are written: whatever fails, every page stays
// whole, no result is partial, and a settings file is its old or its new self.
#include "job/FolderHistory.h"
#include "job/ResultFiles.h"
#include "job/SettingsFile.h"
#include "job/TagListFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/FaultRuns.h"
#include "tests/reliability/FaultShim.h"
#include "tests/reliability/ReliabilityTally.h"
#include "tests/reliability/SiteCheck.h"
#include "tests/reliability/SiteTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bf::test {
namespace {

class FullDiskTest : public SiteTestOf<60>
{
protected:
    /// Room on the disk from none to more than every result needs.
    std::vector<long long> Budgets() const
    {
        std::vector<long long> budgets{0, 1, 4095};
        for (int k = 1; k <= 8; ++k)
            budgets.push_back(m_resultBytes * k / 9);
        budgets.push_back(m_resultBytes + 1);
        return budgets;
    }

    const long long m_resultBytes = m_site.CleanedBytes();
};

// Each on a file system with nameless files and on one without, where results go through a
// partial file and a rename.
TEST_F(FullDiskTest, TheWindowsJobAndApplyAllKeepEveryPageWhole)
{
    for (const int noTmpfile : {0, 1})
        for (const long long budget : Budgets()) {
            SCOPED_TRACE(testing::Message() << budget << " bytes of room" << (noTmpfile ? ", no nameless files" : ""));
            m_site.Populate();
            bf_faults_set(budget, nullptr, nullptr, noTmpfile);
            const JobRows cleaned = RunCleaningJob(m_site.Paths(), ReadableTagLists(), {.m_bUpper = true});
            bf_faults_clear();
            Tally().faults += bf_faults_injected();
            ++Tally().runs;
            int reported = 0;
            for (const auto& ok : cleaned)
                reported += ok.has_value();
            // A row reported cleaned has its whole result, a row reported failed has none.
            EXPECT_EQ(m_site.Check().results, reported);
            const int applied = ApplyResults(m_site.Paths(), cleaned);
            EXPECT_EQ(applied, reported);
            EXPECT_EQ(m_site.Check().cleaned, applied);
            if (budget == 0) {
                EXPECT_EQ(reported, 0);
            }
            if (budget > m_resultBytes) {
                EXPECT_EQ(reported, m_site.Cleanable());
            }
        }
}

TEST_F(FullDiskTest, TheBatchLeavesEachFileAsItWasOrCleaned)
{
    // One page after another, and several at once.
    std::vector<std::string> severalAtOnce{"-j", "4"};
    for (const std::string& path : m_site.Paths())
        severalAtOnce.push_back(path);
    const std::pair<std::string, std::vector<std::string>> runs[] = {{ProgramPath(), m_site.Paths()},
                                                                     {ProgramPath(), severalAtOnce}};
    for (const auto& [program, args] : runs)
        for (const long long budget : Budgets()) {
            SCOPED_TRACE(testing::Message() << program << ", " << budget << " bytes of room");
            m_site.Populate();
            const ProgramRun run = RunWithFaults(program, args, {{"BF_FAULT_SPACE", std::to_string(budget)}});
            Tally().faults += run.faults;
            ++Tally().runs;
            EXPECT_EQ(run.status, 1) << run.output; // the page that cannot be cleaned, at least
            const Site::Count count = m_site.Check();
            if (budget < m_resultBytes) {
                EXPECT_GT(run.faults, 0);
                EXPECT_NE(run.output.find(std::strerror(ENOSPC)), std::string::npos) << run.output;
            } else {
                EXPECT_EQ(count.cleaned, m_site.Cleanable());
            }
        }
}

/// One writer of a settings file, and the path it writes.
struct SettingsWriter
{
    const char* what;
    std::string path;
    std::function<bool()> write;
};

TEST_F(FullDiskTest, SettingsFilesAreTheirOldOrTheirNewSelves)
{
    AppSettings settings;
    settings.m_strFolderText = m_folder.Path();
    settings.m_nLevel = 2;
    settings.m_bUpper = true;
    settings.m_nWidth = 900;
    settings.m_nHeight = 600;
    const std::vector<std::string> history{m_folder.Path(), "/srv/サイト", "/home/user/site"};
    const SettingsWriter writers[] = {
        {"settings", m_home / "Brackenfold.ini",
         [&] { return WriteSettingsFile(m_home / "Brackenfold.ini", settings); }},
        {"history", m_home / "Folder.txt",
         [&] { return WriteFolderHistory(m_home / "Folder.txt", m_folder.Path(), history); }},
        {"tag list", m_home / BlockTagsFileName(0), [&] { return SaveTagLists(0, CompactTagLists()); }},
    };
    for (const SettingsWriter& writer : writers) {
        SCOPED_TRACE(writer.what);
        WriteBytes(writer.path, "OLD=TRUE\r\n");
        ASSERT_TRUE(writer.write());
        const std::string wanted = ReadBytes(writer.path);
        for (long long budget = 0; budget <= static_cast<long long>(wanted.size()) + 1; budget += 7) {
            WriteBytes(writer.path, "OLD=TRUE\r\n");
            bf_faults_set(budget, nullptr, nullptr, 0);
            const bool written = writer.write();
            bf_faults_clear();
            Tally().faults += bf_faults_injected();
            ++Tally().runs;
            ++Tally().checked;
            const std::string now = ReadBytes(writer.path);
            if (now != (written ? wanted : std::string("OLD=TRUE\r\n"))) {
                ADD_FAILURE() << budget << " bytes of room: " << (written ? "written" : "failed") << ", file holds "
                              << now.size() << " bytes";
                ++(now.empty() ? Tally().lost : Tally().partial);
            }
        }
        for (const auto& [name, content] : SnapshotFolder(m_home.Path())) {
            if (name.starts_with("~")) {
                ADD_FAILURE() << "left behind: " << name;
                ++Tally().partial;
            }
        }
    }
}

#ifdef WINDOW_RUN_DRIVER
using WindowFullDiskTest = SiteTestOf<40>;

TEST_F(WindowFullDiskTest, TheWindowRunningOnAFillingDiskLosesNothing)
{
    // A whole run first: how it leaves the settings folder, and about how much it writes.
    const auto after = RunWholeWindow();
    long long written = m_site.CleanedBytes();
    for (const auto& [name, content] : after)
        written += static_cast<long long>(content.size());

    for (int k = 0; k <= 8; ++k) {
        const long long budget = written * k / 8;
        SCOPED_TRACE(testing::Message() << budget << " bytes of room");
        RestoreHome();
        m_site.Populate();
        const ProgramRun run =
            RunWithFaults(WINDOW_RUN_DRIVER, DriverArguments(), {{"BF_FAULT_SPACE", std::to_string(budget)}});
        ++Tally().runs;
        Tally().faults += run.faults;
        EXPECT_EQ(run.status, 0) << run.output;
        m_site.Check();
        CheckHome(after);
    }
}
#endif

// A file-size limit (ulimit -f) is a disk that is full for each large file alone: the pages whose
// results would pass it are named and kept, every other page is cleaned.
TEST_F(FullDiskTest, UnderAFileSizeLimitOnlyThePagesWhoseResultsPassItFail)
{
    constexpr std::uint64_t kLimit = 200 * 1024;
    std::vector<std::string> large;
    for (std::size_t i = 0; i < m_site.Names().size(); ++i)
        if (m_site.FormsOf(i).cleaned.size() > kLimit)
            large.push_back(m_site.Names()[i]);
    ASSERT_FALSE(large.empty());
    struct Run
    {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        int status;
    };
    std::vector<Run> runs{{"the batch", ProgramPath(), m_site.Paths(), 1}};
#ifdef WINDOW_RUN_DRIVER
    runs.push_back({"the window", WINDOW_RUN_DRIVER, DriverArguments(), 0});
#endif
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        m_site.Populate();
        pid_t pid = -1;
        {
            const ScopedFileSizeLimit limit(kLimit);
            pid = StartProgram(run.program, run.args, m_log);
        }
        ASSERT_GT(pid, 0);
        const int status = WaitForProgram(pid);
        const std::string output = ReadBytes(m_log);
        ++Tally().runs;
        Tally().faults += static_cast<long long>(large.size());
        EXPECT_EQ(status, run.status) << output;
        if (run.status == 1) {
            for (const std::string& name : large)
                EXPECT_NE(output.find(m_site.Folder() + "/" + name + ": its result " + ResultNameOf(name) +
                                      " cannot be written: " + std::strerror(EFBIG)),
                          std::string::npos)
                    << output;
        }
        EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable() - static_cast<int>(large.size())) << output;
    }
}

} // namespace
} // namespace bf::test
