// SPDX-License-Identifier: MIT
// Permission denied on sources, results, settings and the program's folder: what cannot be done
// is reported and left as it was, and everything else still works.
#include "job/ResultFiles.h"
#include "job/SettingsFile.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/reliability/FaultRuns.h"
#include "tests/reliability/FaultShim.h"
#include "tests/reliability/ReliabilityTally.h"
#include "tests/reliability/SiteCheck.h"
#include "tests/reliability/SiteTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace bf::test {
namespace {

using PermissionTest = SiteTestOf<30>;

struct DeniedCase
{
    const char* what;
    const char* variable; // BF_FAULT_DENY or BF_FAULT_DENY_WRITE
    std::string text;     // the part of the paths denied
    int cleanable;        // pages that can still be cleaned
};

TEST_F(PermissionTest, DeniedPagesAndResultsAreLeftAsTheyWere)
{
    const int all = m_site.Cleanable();
    const DeniedCase cases[] = {
        {"unreadable pages", "BF_FAULT_DENY", "page_01", all - 7},
        {"results that cannot be created", "BF_FAULT_DENY_WRITE", ResultNameOf("page_02"), all - 8},
        {"a read-only folder", "BF_FAULT_DENY_WRITE", m_folder.Path(), 0},
    };
    for (const DeniedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The command line.
        m_site.Populate();
        const ProgramRun run = RunWithFaults(ProgramPath(), m_site.Paths(), {{c.variable, c.text}});
        ++Tally().runs;
        Tally().faults += run.faults;
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_GT(run.faults, 0);
        EXPECT_NE(run.output.find(std::strerror(EACCES)), std::string::npos) << run.output;
        EXPECT_EQ(m_site.Check().cleaned, c.cleanable);

        // The window's job and its apply all.
        m_site.Populate();
        const bool write = std::strcmp(c.variable, "BF_FAULT_DENY_WRITE") == 0;
        bf_faults_set(-1, write ? nullptr : c.text.c_str(), write ? c.text.c_str() : nullptr, 0);
        const JobRows cleaned = RunCleaningJob(m_site.Paths(), ReadableTagLists(), {.m_bUpper = true});
        const int applied = ApplyResults(m_site.Paths(), cleaned);
        bf_faults_clear();
        ++Tally().runs;
        Tally().faults += bf_faults_injected();
        EXPECT_EQ(applied, c.cleanable);
        EXPECT_EQ(m_site.Check().cleaned, c.cleanable);
    }
}

TEST_F(PermissionTest, AnUnwritableSettingsFolderKeepsItsFiles)
{
    const auto before = SnapshotFolder(m_home.Path());
    AppSettings settings;
    settings.m_nLevel = 1;
    bf_faults_set(-1, nullptr, m_home.Path().c_str(), 0);
    EXPECT_FALSE(WriteSettingsFile(m_home / "Brackenfold.ini", settings));
    EXPECT_FALSE(SaveTagLists(0, CompactTagLists()));
    EXPECT_FALSE(RewriteWindowSize(m_home / "Brackenfold.ini", 800, 600));
    bf_faults_clear();
    ++Tally().runs;
    Tally().faults += bf_faults_injected();
    Tally().checked += static_cast<long long>(before.size());
    EXPECT_EQ(SnapshotFolder(m_home.Path()), before);

    // The command line only reads there, and cleans as before.
    m_site.Populate();
    const ProgramRun run = RunWithFaults(ProgramPath(), m_site.Paths(), {{"BF_FAULT_DENY_WRITE", m_home.Path()}});
    ++Tally().runs;
    EXPECT_EQ(run.status, 1) << run.output; // the page that cannot be cleaned
    EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable());
    EXPECT_EQ(SnapshotFolder(m_home.Path()), before);
}

TEST_F(PermissionTest, AnUnreadableSettingsFolderMeansTheDefaults)
{
    // The batch cleans with what it could read: no tag lists, the default options. Each page is
    // still whole, in one form or the other.
    Site site(m_folder.Path(), kPages, TagListTexts{}, CleanOptions{});
    site.Populate();
    const ProgramRun run = RunWithFaults(ProgramPath(), site.Paths(), {{"BF_FAULT_DENY", m_home.Path()}});
    ++Tally().runs;
    Tally().faults += run.faults;
    EXPECT_GT(run.faults, 0);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(site.Check().cleaned, site.Cleanable());
}

TEST_F(PermissionTest, AWindowThatCannotBeLoadedIsReportedNotCrashed)
{
    // A copy of the program in a folder where its window's module cannot be found.
    const ScopedTempDir folder;
    const std::string copy = folder / "brackenfold";
    WriteBytes(copy, ReadBytes(ProgramPath()));
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    const ScopedTempDir scratch;
    const pid_t pid = StartProgram(copy, {}, scratch / "output.txt");
    ASSERT_GT(pid, 0);
    const int status = WaitForProgram(pid);
    ++Tally().runs;
    ++Tally().faults;
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadBytes(scratch / "output.txt"), "");
}

#ifdef WINDOW_RUN_DRIVER
using WindowPermissionTest = SiteTestOf<30>;

TEST_F(WindowPermissionTest, TheWindowOnAReadOnlySiteOrSettingsFolderLosesNothing)
{
    const auto after = RunWholeWindow();
    struct Case
    {
        const char* what;
        std::string readOnly;
        int cleaned; // pages cleaned and applied
    } cases[] = {
        {"read-only site", m_folder.Path(), 0},
        {"read-only settings folder", m_home.Path(), m_site.Cleanable()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreHome();
        m_site.Populate();
        const ProgramRun run =
            RunWithFaults(WINDOW_RUN_DRIVER, DriverArguments(), {{"BF_FAULT_DENY_WRITE", c.readOnly}});
        ++Tally().runs;
        Tally().faults += run.faults;
        EXPECT_GT(run.faults, 0);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(m_site.Check().cleaned, c.cleaned);
        CheckHome(after);
        if (c.readOnly == m_home.Path()) {
            EXPECT_EQ(SnapshotFolder(m_home.Path()), m_homeBefore);
        }
    }
}
#endif

} // namespace
} // namespace bf::test
