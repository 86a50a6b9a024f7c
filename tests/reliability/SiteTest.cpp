// SPDX-License-Identifier: MIT
#include "tests/reliability/SiteTest.h"

#include "tests/reliability/FaultRuns.h"
#include "tests/reliability/ReliabilityTally.h"

#include <cstdio>

namespace bf::test {

// The baseline in m_homeBefore must be taken after the last write here: RestoreHome deletes
// whatever is missing from it, and CheckHome judges each file against it.
void SiteTest::SetUp()
{
    WriteBytes(m_home / "Brackenfold.ini",
               "FOLDER=" + m_folder.Path() + "\r\nSUBFOLDER=FALSE\r\nLEVEL=0\r\nUPPER=TRUE\r\nNOTAB=FALSE\r\n");
    WriteBytes(m_home / "Folder.txt", m_site.Folder() + "\r\n");
    WriteTagListFiles(m_home.Path(), 0, ReadableTagLists());
    // Every level's lists, so that the window's driver has nothing of its own to write.
    WriteTagListFiles(m_home.Path(), 1, CompactTagLists());
    WriteTagListFiles(m_home.Path(), 2, CompactTagLists());
    m_homeBefore = SnapshotFolder(m_home.Path());
}

void SiteTest::TearDown()
{
    if (m_checkedHome)
        std::printf("copies of a settings file left by a write in progress: %d (the files themselves whole)\n",
                    m_strayCopies);
}

void SiteTest::RestoreHome() const
{
    // Files a run added go first, then the whole baseline is written back, changed or not, so
    // edited and deleted files both return to their starting bytes.
    for (const auto& [name, content] : SnapshotFolder(m_home.Path()))
        if (!m_homeBefore.count(name))
            std::remove((m_home / name).c_str());
    for (const auto& [name, content] : m_homeBefore)
        WriteBytes(m_home / name, content);
}

void SiteTest::CheckHome(const std::map<std::string, std::string>& after)
{
    m_checkedHome = true;
    for (const auto& [name, content] : SnapshotFolder(m_home.Path())) {
        const auto before = m_homeBefore.find(name);
        const auto whole = after.find(name);
        // "~Folder.txt" passes as a copy when "Folder.txt" is in either snapshot. Its bytes are
        // not compared, since a write may have stopped halfway, and it stays out of the tally's
        // checked count.
        if (name.starts_with("~") && (m_homeBefore.count(name.substr(1)) || after.count(name.substr(1)))) {
            ++m_strayCopies;
            continue;
        }
        ++Tally().checked;
        // A fault needs both comparisons to fail. A file that the whole run creates is absent from
        // the baseline, so it passes with exactly the bytes in `after`.
        if ((before == m_homeBefore.end() || before->second != content) &&
            (whole == after.end() || whole->second != content)) {
            ADD_FAILURE() << "settings file " << name << " is neither as it was nor as a whole run leaves it ("
                          << content.size() << " bytes)";
            ++Tally().partial;
        }
    }
    for (const auto& [name, content] : m_homeBefore) {
        if (!Exists(m_home / name) && !after.count(name)) {
            ADD_FAILURE() << "settings file " << name << " is gone";
            ++Tally().lost;
        }
    }
}

std::vector<std::string> SiteTest::DriverArguments() const
{
    return {m_folder.Path(), m_home.Path(), "--apply", "--timeout", "120"};
}

#ifdef WINDOW_RUN_DRIVER
std::map<std::string, std::string> SiteTest::RunWholeWindow()
{
    // Fresh pages make the cleaned count below the work of this run alone. The returned snapshot
    // serves as CheckHome's `after`; the settings folder stays as the run left it until
    // RestoreHome is called.
    m_site.Populate();
    const ProgramRun whole = RunWithFaults(WINDOW_RUN_DRIVER, DriverArguments(), {});
    EXPECT_EQ(whole.status, 0) << whole.output;
    ++Tally().runs;
    EXPECT_EQ(m_site.Check().cleaned, m_site.Cleanable());
    return SnapshotFolder(m_home.Path());
}
#endif

} // namespace bf::test
