// SPDX-License-Identifier: MIT
// The real program on the command line: no window, no display, no settings written.
#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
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

    /// Runs the program on `args`, with no file it writes allowed to grow past `fileSizeLimit`
    /// bytes; its exit status, with what it printed in `m_output`.
    int Run(const std::vector<std::string>& args, std::uint64_t fileSizeLimit = RLIM_INFINITY)
    {
        // The child must not inherit a display.
        const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        pid_t pid = -1;
        {
            const ScopedFileSizeLimit limit(fileSizeLimit);
            pid = StartProgram(ProgramPath(), args, m_log);
        }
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

TEST_F(ProgramTest, APageWhoseResultPassesTheFileSizeLimitFailsAloneAndTheRunGoesOn)
{
    // Below and above the size from which the engine writes on a thread of its own.
    constexpr std::uint64_t kLimit = 256 * 1024;
    const std::string large = MakeTestPage(6, 600 * 1024, true), huge = MakeTestPage(7, 3 * 1024 * 1024, true);
    WriteBytes(m_site / "large.html", large);
    WriteBytes(m_site / "small.html", m_page);
    WriteBytes(m_site / "huge.html", huge);

    EXPECT_EQ(Run({m_site / "large.html", m_site / "small.html", m_site / "huge.html"}, kLimit), 1) << m_output;
    for (const char* name : {"large.html", "huge.html"})
        EXPECT_NE(m_output.find(m_site / name + ": " + std::strerror(EFBIG)), std::string::npos) << m_output;
    EXPECT_EQ(ReadBytes(m_site / "large.html"), large);
    EXPECT_EQ(ReadBytes(m_site / "huge.html"), huge);
    EXPECT_EQ(ReadBytes(m_site / "small.html"), CleanedForm(ReadableTagLists(), m_page, true, true));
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
