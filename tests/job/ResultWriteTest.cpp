// SPDX-License-Identifier: MIT
#include "job/ResultWrite.h"

#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bf::test {
namespace {

using Listing = std::map<std::string, std::string>;

// Each test gets its own folder with one page in it, and SetUp works out the expected result with
// CleanedForm, from the tag lists given to the formatter and the default options that Write passes
// on. The tests run WriteResultFile and compare the folder as a map from names to contents, so an
// entry too many fails them just as wrong bytes do.
class ResultWriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const TagListTexts texts = ReadableTagLists();
        m_formatter.SetTagLists(texts);
        m_cleaned = CleanedForm(texts, m_page, CleanOptions{});
        WriteBytes(m_source, m_page);
    }

    // A caller that does not care about the sizes passes nothing, and two locals take them, so
    // WriteResultFile gets real addresses either way.
    bool Write(std::int64_t* before = nullptr, std::int64_t* after = nullptr)
    {
        std::int64_t b = 0, a = 0;
        return WriteResultFile(m_formatter, m_source, m_result, CleanOptions{}, before ? before : &b,
                               after ? after : &a);
    }

    // Members are built in the order they stand here, so the folder has to come before the paths
    // made from it. The cleaned text is filled in later, by SetUp.
    ScopedTempDir m_dir;
    const std::string m_source = m_dir / "page.html";
    const std::string m_result = ResultPathOf(m_dir / "page.html");
    const std::string m_page = MakeTestPage(11, 6000);
    std::string m_cleaned;
    CHtmlFormatter m_formatter;
};

TEST_F(ResultWriteTest, WritesTheResultAndReplacesAnOlderOne)
{
    // The older result is more than 20,000 bytes long, so bytes of it left behind a shorter new
    // result would show in the listing.
    for (const char* older : {"", "much longer older result ..........................................."}) {
        SCOPED_TRACE(*older ? "older result" : "no older result");
        if (*older)
            WriteBytes(m_result, std::string(older) + std::string(20000, 'x'));
        else
            ::unlink(m_result.c_str());
        std::int64_t before = 0, after = 0;
        ASSERT_TRUE(Write(&before, &after));
        EXPECT_EQ(before, static_cast<std::int64_t>(m_page.size()));
        EXPECT_EQ(after, static_cast<std::int64_t>(m_cleaned.size()));
        EXPECT_EQ(SnapshotFolder(m_dir.Path()),
                  (Listing{{"page.html", m_page}, {ResultNameOf("page.html"), m_cleaned}}));
    }
    // Created like any new file: the umask decides, not the nameless file's creation.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // For a umask of 022 this is 0666 & ~022 = 0644. The mask can only be read by setting it,
    // hence the two calls above, of which the second puts the old one back.
    EXPECT_EQ(ModeOf(m_result), static_cast<int>(0666 & ~mask));
}

TEST_F(ResultWriteTest, AResultEqualToItsPageIsDroppedWhenAskedWithAnyOlderResult)
{
    // A page that cleaning leaves as it is, and one it changes.
    const std::string settled = CleanedForm(ReadableTagLists(), "<html><body><div><p>a<p>b</div></body></html>\n", {});
    // Cleaning a second time must change nothing, or the first half of the loop would not be
    // testing an unchanged page.
    ASSERT_EQ(CleanedForm(ReadableTagLists(), settled, {}), settled);
    // The pass without an older result has to come first, because each pass ends with a result in
    // the folder.
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older result" : "no older result");
        WriteBytes(m_source, settled);
        if (older)
            WriteBytes(m_result, "older");
        std::int64_t before = 0, after = 0;
        bool unchanged = false;
        // Unlike Write, this call also passes a flag, which asks for an equal result to be dropped
        // and reports whether it was.
        ASSERT_TRUE(WriteResultFile(m_formatter, m_source, m_result, CleanOptions{}, &before, &after, &unchanged));
        EXPECT_TRUE(unchanged);
        EXPECT_EQ(before, after);
        EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", settled}}));

        // The flag is still true from the call before, so this half also shows that it is set back
        // to false.
        WriteBytes(m_source, m_page);
        ASSERT_TRUE(WriteResultFile(m_formatter, m_source, m_result, CleanOptions{}, &before, &after, &unchanged));
        EXPECT_FALSE(unchanged);
        EXPECT_EQ(SnapshotFolder(m_dir.Path()),
                  (Listing{{"page.html", m_page}, {ResultNameOf("page.html"), m_cleaned}}));
    }
}

TEST_F(ResultWriteTest, FailureLeavesNeitherAPartialFileNorTheOlderResult)
{
    struct Case
    {
        const char* what;
        std::string sourceBytes; // empty: no source at all
    } cases[] = {
        {"source cut inside a two-byte character", std::string(kTruncatedPage)},
        {"source gone", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(m_source.c_str());
        if (!c.sourceBytes.empty())
            WriteBytes(m_source, c.sourceBytes);
        // An older result is there in both cases, and the expected listing leaves it out: after a
        // failure no result may pass for a current one.
        WriteBytes(m_result, "older result");
        // Cleared first, so that a value found afterwards comes from this call.
        errno = 0;
        EXPECT_FALSE(Write());
        EXPECT_NE(errno, 0);
        Listing want;
        if (!c.sourceBytes.empty())
            want["page.html"] = c.sourceBytes;
        EXPECT_EQ(SnapshotFolder(m_dir.Path()), want);
    }
}

TEST_F(ResultWriteTest, LeavesWhatIsNoPlainResultAlone)
{
    const std::string other = m_dir / "other.html";
    WriteBytes(other, "other page");
    struct Case
    {
        const char* what;
        // Makes the obstacle under the result's name and returns 0 on success, as the system calls
        // in the lambdas do.
        int (*make)(const std::string& result, const std::string& source, const std::string& other);
        int error;
    } cases[] = {
        {"folder",
         [](const std::string& r, const std::string&, const std::string&) { return ::mkdir(r.c_str(), 0755); }, EISDIR},
        {"link",
         [](const std::string& r, const std::string&, const std::string& o) { return ::symlink(o.c_str(), r.c_str()); },
         EINVAL},
        {"pipe", [](const std::string& r, const std::string&, const std::string&) { return ::mkfifo(r.c_str(), 0644); },
         EINVAL},
        {"second name of the source",
         [](const std::string& r, const std::string& s, const std::string&) { return ::link(s.c_str(), r.c_str()); },
         EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(m_result, m_source, other), 0);
        // Taken once the obstacle stands, so the comparison covers the obstacle, the page and the
        // file the link points to.
        const Listing before = SnapshotFolder(m_dir.Path());
        errno = 0;
        EXPECT_FALSE(Write());
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(SnapshotFolder(m_dir.Path()), before);
        // remove() takes an empty folder as well as a file, and of a link or a second name only
        // the name itself, which frees it for the next case.
        ASSERT_EQ(::remove(m_result.c_str()), 0);
    }
}

} // namespace
} // namespace bf::test
