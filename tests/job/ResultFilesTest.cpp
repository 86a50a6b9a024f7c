// SPDX-License-Identifier: MIT
#include "job/ResultFiles.h"

#include "support/CodePage.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bf::test {
namespace {

TEST(ResultPathOfTest, PutsThePrefixBeforeTheNameInTheSameFolder)
{
    struct Case
    {
        const char* source;
        const char* want;
    } cases[] = {
        {"/site/Index.HTM", "/site/~clean_Index.HTM"},
        {"/my site/my page.html", "/my site/~clean_my page.html"},
        {"/a.htm", "/~clean_a.htm"},
        {"/site/サイト/日本語.html", "/site/サイト/~clean_日本語.html"},
        {"/site/page.html.bak", "/site/~clean_page.html.bak"},
        {"/site//deep///page.htm", "/site/deep/~clean_page.htm"},
        // A quote, a blank, a tab or a line break is a byte of the name like any other.
        {"/d\"1/a.html", "/d\"1/~clean_a.html"},
        {"/site/q\"y.html", "/site/~clean_q\"y.html"},
        {"/site/ idx.html", "/site/~clean_ idx.html"},
        {"/site/idx.html ", "/site/~clean_idx.html "},
        {"/site/idx.html\n", "/site/~clean_idx.html\n"},
        {"/site/\tidx.html", "/site/~clean_\tidx.html"},
        {"  /site/page.htm", "  /site/~clean_page.htm"},
        {"relative/page.htm", "relative/~clean_page.htm"},
        {"/site/~clean_page.htm", "/site/~clean_~clean_page.htm"},
        // No file-name part or no folder: nowhere to put a result.
        {"/site/", ""},
        {"/", ""},
        {"page.htm", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ResultPathOf(c.source), c.want);
    }
}

TEST(ResultPathOfTest, WindowsPathsDropQuotesAndOuterBlanks)
{
    const ScopedCodePage page(CodePage::ShiftJis);
    EXPECT_EQ(ResultPathOf("  \"C:\\site\\page.htm\"  "), "C:\\site\\~clean_page.htm");
    EXPECT_EQ(ResultPathOf("C:\\site\\\"q\"y.html"), "C:\\site\\~clean_qy.html");
}

TEST(IsResultFileNameTest, TellsResultNamesByTheirPrefix)
{
    struct Case
    {
        const char* name;
        bool want;
    } cases[] = {
        {"~clean_Index.HTM", true},
        {"~clean_", true},
        {"~clean_~clean_a.html", true},
        {"clean_a.html", false},
        {"a~clean_.html", false},
        {"~Brackenfold.ini", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsResultFileName(c.name), c.want);
    }
}

TEST(FormatSizeTextTest, GroupsDigitsByThreesBelowOneBillion)
{
    struct Case
    {
        std::int64_t n;
        const char* want;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1005, "1,005"},
        {1024, "1,024"},
        {10010, "10,010"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1000001, "1,000,001"},
        {1050007, "1,050,007"},
        {12345678, "12,345,678"},
        {999999999, "999,999,999"},
        // From a billion up the cell stays empty.
        {1000000000, ""},
        {2147483647, ""},
        {5000000000, ""},
        {INT64_MAX, ""},
        // Below a thousand the number is written as it is, signs included.
        {-1, "-1"},
        {-1000, "-1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FormatSizeText(c.n), c.want);
    }
}

// What stands under a result's name is taken as a result only when it is a regular file that is
// not the page itself under another name.
TEST(IsResultFileOfTest, TakesARegularFileThatIsNotThePage)
{
    ScopedTempDir dir;
    const std::string page = dir / "page.html";
    WriteBytes(page, "<p>page</p>");
    WriteBytes(dir / "old.html", "<p>old</p>");
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("old.html", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::link(page.c_str(), (dir / "second").c_str()), 0);
    ASSERT_EQ(::symlink("page.html", (dir / "page link").c_str()), 0);
    struct Case
    {
        const char* there;
        std::string source;
        bool want;
    } cases[] = {
        {"old.html", page, true},
        {"old.html", dir / "missing.html", true},
        {"folder", page, false},
        {"link", page, false},
        {"fifo", page, false},
        {"second", page, false},
        // The page is looked up through a link to it, as it is cleaned through one.
        {"second", dir / "page link", false},
        {"page.html", page, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.there);
        struct stat there;
        ASSERT_EQ(::lstat((dir / c.there).c_str(), &there), 0);
        EXPECT_EQ(IsResultFileOf(there, c.source), c.want);
    }
}

} // namespace
} // namespace bf::test
