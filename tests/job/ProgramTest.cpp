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
#include <sys/stat.h>
#include <unistd.h>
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

    /// Runs the program on `args` in `folder` (else here); its exit status, with what it printed
    /// in `m_output`.
    int Run(const std::vector<std::string>& args, const std::string& folder = {})
    {
        // The child must not inherit a display.
        const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        const pid_t pid = StartProgram(ProgramPath(), args, m_log, folder);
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

/// Every file below `folder` by its path relative to it, as SnapshotFolder shows each entry.
std::map<std::string, std::string> SnapshotTree(const std::string& folder, const std::string& prefix = {})
{
    std::map<std::string, std::string> all;
    for (const auto& [name, content] : SnapshotFolder(folder)) {
        all[prefix + name] = content;
        if (content == "<folder>")
            all.merge(SnapshotTree(folder + "/" + name, prefix + name + "/"));
    }
    return all;
}

TEST_F(ProgramTest, CleansTheFileANameWithQuotesOrBlanksNamesAndNoOther)
{
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, true, true);
    const std::string precious = "precious";
    struct Case
    {
        const char* what;
        std::vector<std::string> args; // relative to the site, where the program runs
        std::map<std::string, std::string> before, after;
        int status;
    } cases[] = {
        {"a quote in a folder",
         {"d\"1/a.html"},
         {{"d\"1", "<folder>"}, {"d\"1/a.html", m_page}, {"d1", "<folder>"}, {"d1/~clean_a.html", precious}},
         {{"d\"1", "<folder>"}, {"d\"1/a.html", cleaned}, {"d1", "<folder>"}, {"d1/~clean_a.html", precious}},
         0},
        {"a quote in a name",
         {"q\"y.html"},
         {{"q\"y.html", m_page}, {"qy.html", m_page}, {"~clean_qy.html", precious}},
         {{"q\"y.html", cleaned}, {"qy.html", m_page}, {"~clean_qy.html", precious}},
         0},
        {"a leading blank",
         {" idx.html"},
         {{" idx.html", m_page}, {"idx.html", m_page}, {"~clean_idx.html", precious}},
         {{" idx.html", cleaned}, {"idx.html", m_page}, {"~clean_idx.html", precious}},
         0},
        {"a leading tab",
         {"\tidx.html"},
         {{"\tidx.html", m_page}, {"idx.html", m_page}},
         {{"\tidx.html", cleaned}, {"idx.html", m_page}},
         0},
        {"both, as a wildcard names them",
         {" idx.html", "idx.html"},
         {{" idx.html", m_page}, {"idx.html", m_page}},
         {{" idx.html", cleaned}, {"idx.html", cleaned}},
         0},
        {"a trailing blank ends no HTML name",
         {"idx.html "},
         {{"idx.html ", m_page}, {"idx.html", m_page}, {"~clean_idx.html", precious}},
         {{"idx.html ", m_page}, {"idx.html", m_page}, {"~clean_idx.html", precious}},
         1},
        {"a trailing newline ends no HTML name",
         {"idx.html\n"},
         {{"idx.html\n", m_page}, {"idx.html", m_page}},
         {{"idx.html\n", m_page}, {"idx.html", m_page}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedTempDir site;
        for (const auto& [path, content] : c.before) {
            if (content == "<folder>")
                ASSERT_EQ(::mkdir((site / path).c_str(), 0755), 0) << path;
            else
                WriteBytes(site / path, content);
        }
        EXPECT_EQ(Run(c.args, site.Path()), c.status) << m_output;
        EXPECT_EQ(SnapshotTree(site.Path()), c.after);
        if (c.status != 0) {
            EXPECT_NE(m_output.find(c.args[0] + ": not an .html or .htm file"), std::string::npos) << m_output;
        }
    }
}

TEST_F(ProgramTest, SaysWhatAnArgumentIsWhenItCannotBeCleaned)
{
    WriteBytes(m_site / "notes.txt", m_page);
    ASSERT_EQ(::mkdir((m_site / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((m_site / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((m_site / "pipe.html").c_str(), 0644), 0);
    struct Case
    {
        std::string arg;
        const char* message;
    } cases[] = {
        {m_site / "sub", "a folder, skipped"},
        {m_site / "sub/", "a folder, skipped"},
        {m_site / "missing.html", "no such file, skipped"},
        {m_site / "notes.txt", "not an .html or .htm file, skipped"},
        {m_site / "pipe", "not a regular file, skipped"},
        {m_site / "pipe.html", "not a regular file"},
        {"/dev/null", "not a regular file, skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(Run({c.arg}), 1);
        EXPECT_EQ(m_output, "brackenfold: " + c.arg + ": " + c.message + "\n");
    }
    EXPECT_EQ(ReadBytes(m_site / "notes.txt"), m_page);
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

TEST_F(ProgramTest, WithoutADisplayOpensNoWindow)
{
    // Run() takes DISPLAY and WAYLAND_DISPLAY away; the tests' own offscreen platform goes too.
    const ScopedEnv platform("QT_QPA_PLATFORM", std::nullopt);
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string output;
    } cases[] = {
        {{}, 2, "Usage: brackenfold"},
        {{"--"}, 2, "Usage: brackenfold"},
        {{m_site / "nothing.html"}, 1, "brackenfold: " + m_site / "nothing.html" + ": no such file, skipped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_TRUE(m_output.starts_with(c.output)) << m_output;
        EXPECT_EQ(m_output.find("Reinstalling"), std::string::npos) << m_output;
    }
}

TEST_F(ProgramTest, AnAnswerThatCannotBeWrittenIsAnError)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string errors = m_scratch / "errors.txt";
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        const pid_t pid = StartProgram(ProgramPath(), {option}, "/dev/full", {}, errors);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForProgram(pid), 2);
        EXPECT_EQ(ReadBytes(errors), "brackenfold: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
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
