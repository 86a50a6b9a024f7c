// SPDX-License-Identifier: MIT
// The real program on the command line: no window, no display, no settings written.
#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bf::test {
namespace {

class ProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=2\r\nUPPER=TRUE\r\n");
        WriteTagListFiles(m_home.Path(), 2, ReadableTagLists());
    }

    /// Runs the program on `args`; its exit status, with what it printed in `m_output`.
    int Run(const std::vector<std::string>& args)
    {
        // The child must not inherit a display.
        const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        const pid_t pid = StartProgram(ProgramPath(), args, m_log);
        EXPECT_GT(pid, 0) << "cannot start " << ProgramPath();
        const int status = pid > 0 ? WaitForProgram(pid) : -1;
        m_output = ReadBytes(m_log);
        return status;
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_site;
    ScopedTempDir m_scratch;
    const std::string m_log = m_scratch / "output.txt";
    const std::string m_page = MakeTestPage(5, 6000, true);
    std::string m_output;
};

TEST_F(ProgramTest, ReplacesANamedFileWithoutAWindowAndWritesNoSettings)
{
    const std::string page = m_site / "日本語 page.html";
    WriteBytes(page, m_page);
    const auto home = SnapshotFolder(m_home.Path());

    EXPECT_EQ(Run({page}), 0) << m_output;
    EXPECT_EQ(m_output, "");
    EXPECT_EQ(SnapshotFolder(m_site.Path()),
              (std::map<std::string, std::string>{
                  {"日本語 page.html", CleanedForm(ReadableTagLists(), m_page, true, true)}}));
    EXPECT_EQ(SnapshotFolder(m_home.Path()), home);
}

TEST_F(ProgramTest, NamesWhatItCouldNotCleanAndExitsWithOne)
{
    WriteBytes(m_site / "bad.html", kTruncatedPage);
    WriteBytes(m_site / "good.htm", m_page);

    EXPECT_EQ(Run({m_site / "bad.html", m_site / "missing.html", m_site / "good.htm"}), 1);
    EXPECT_NE(m_output.find(m_site / "bad.html"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find(m_site / "missing.html"), std::string::npos) << m_output;
    EXPECT_EQ(ReadBytes(m_site / "bad.html"), kTruncatedPage);
    EXPECT_EQ(ReadBytes(m_site / "good.htm"), CleanedForm(ReadableTagLists(), m_page, true, true));
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

TEST_F(ProgramTest, AnswersHelpAndRejectsUnknownOptions)
{
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(m_output.find("Usage: brackenfold"), std::string::npos) << m_output;
    EXPECT_EQ(Run({"--frobnicate"}), 2);
    EXPECT_NE(m_output.find("--frobnicate"), std::string::npos) << m_output;
}

} // namespace
} // namespace bf::test
