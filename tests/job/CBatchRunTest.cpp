// SPDX-License-Identifier: MIT
#include "job/CBatchRun.h"

#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bf::test {
namespace {

using Listing = std::map<std::string, std::string>;

// Checks CBatchRun on real files in temporary folders. A typical test writes a page, calls
// CleanInPlace and compares the bytes on disk with CleanedForm, which yields the expected text for
// the same tag lists and options. SnapshotFolder turns a folder into a map from entry name to
// content, so one comparison covers the page and any stray result file beside it. The first
// fixture hands its lists and options to the constructor; the second writes a settings folder and
// lets FromSavedSettings read them.
class CBatchRunTest : public testing::Test
{
protected:
    /// The cleaned form of the test page with the lists and options of `m_batch`.
    std::string Cleaned() const { return CleanedForm(m_texts, m_page, CleanOptions{}); }

    // Members are initialised in the order they are declared: the path needs the folder, and the
    // batch needs the tag lists.
    ScopedTempDir m_dir;
    const std::string m_path = m_dir / "page.html";
    const std::string m_page = MakeTestPage(7, 4000);
    const TagListTexts m_texts = ReadableTagLists();
    const CBatchRun m_batch{m_texts, CleanOptions{}};
};

TEST_F(CBatchRunTest, ReplacesTheFileByItsCleanedTextAndLeavesNoResult)
{
    WriteBytes(m_path, m_page);
    // A mode other than the usual 0644 of a new file, so that the check at the end notices a
    // replacement that lost the mode of the page.
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    // Guards the test itself: if cleaning changed nothing, the comparisons below would pass even
    // for a run that wrote nothing.
    ASSERT_NE(Cleaned(), m_page);

    const BatchFileOutcome outcome = m_batch.CleanInPlace(m_path);
    EXPECT_TRUE(outcome.m_bCleaned) << outcome.m_strReason;
    EXPECT_EQ(outcome.m_strReason, "");
    EXPECT_EQ(outcome.m_nBefore, static_cast<std::int64_t>(m_page.size()));
    EXPECT_EQ(outcome.m_nAfter, static_cast<std::int64_t>(Cleaned().size()));
    // The listing must hold exactly this one entry, so a result file left beside the page fails
    // here too.
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", Cleaned()}}));
    EXPECT_EQ(ModeOf(m_path), 0640);
}

TEST_F(CBatchRunTest, OverwritesAResultLeftFromBefore)
{
    WriteBytes(m_path, m_page);
    // Long filler that is no page: if a new result were written over it without cutting it short,
    // the x's past the new end would turn up in the page.
    WriteBytes(ResultPathOf(m_dir / "page.html"), std::string(100000, 'x'));
    EXPECT_TRUE(m_batch.CleanInPlace(m_path).m_bCleaned);
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", Cleaned()}}));
}

TEST_F(CBatchRunTest, PassesBothOptionsToTheEngine)
{
    struct Case
    {
        // The four rows are all the combinations of the two options.
        bool upper, noTab;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    std::map<std::string, int> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "upper " << c.upper << " noTab " << c.noTab);
        // The page is written anew for each case because the case before cleaned it in place.
        WriteBytes(m_path, m_page);
        ASSERT_TRUE(CBatchRun(m_texts, {c.upper, c.noTab}).CleanInPlace(m_path).m_bCleaned);
        const std::string got = ReadBytes(m_path);
        EXPECT_EQ(got, CleanedForm(m_texts, m_page, {c.upper, c.noTab}));
        // Counts how often each text came out. If noTab had no effect, for example, the four cases
        // would give only two keys and the size check after the loop would fail.
        ++outputs[got];
    }
    EXPECT_EQ(outputs.size(), std::size(cases)) << "every option changes the page";
}

TEST_F(CBatchRunTest, KeepsAFileThatCannotBeCleaned)
{
    WriteBytes(m_path, kTruncatedPage);
    const BatchFileOutcome outcome = m_batch.CleanInPlace(m_path);
    EXPECT_FALSE(outcome.m_bCleaned);
    // Only a fragment of the reason is checked: it has to name the cause, while the rest of the
    // wording stays free.
    EXPECT_NE(outcome.m_strReason.find("two-byte"), std::string::npos) << outcome.m_strReason;
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", std::string(kTruncatedPage)}}));
}

TEST_F(CBatchRunTest, GivesAReasonForWhatIsNoFileToClean)
{
    ASSERT_EQ(::mkdir((m_dir / "folder.html").c_str(), 0755), 0);
    WriteBytes(m_dir / "keep.txt", "x");
    ASSERT_EQ(::symlink((m_dir / "gone.html").c_str(), (m_dir / "dangling.html").c_str()), 0);
    // Opening a pipe for reading normally waits for a writer. None exists here, so a run that
    // opened it that way would hang instead of failing.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.html").c_str(), 0644), 0);
    // Taken after the setup, so that the comparison at the end shows only what the five attempts
    // changed.
    const Listing before = SnapshotFolder(m_dir.Path());
    // Each name fails for its own reason: no such entry, a folder, a link without a target, a path
    // that runs through a plain file, and a pipe.
    for (const char* name : {"vanished.html", "folder.html", "dangling.html", "keep.txt/page.html", "pipe.html"}) {
        SCOPED_TRACE(name);
        const BatchFileOutcome outcome = m_batch.CleanInPlace(m_dir / name);
        EXPECT_FALSE(outcome.m_bCleaned);
        EXPECT_NE(outcome.m_strReason, "");
    }
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), before);
}

TEST_F(CBatchRunTest, KeepsTheSourceWhenTheResultNameIsTakenByNoPlainFile)
{
    // The name the batch uses for its result. Each case puts something there first that must not
    // be replaced or written through.
    const std::string result = ResultPathOf(m_dir / "page.html");
    const std::string other = m_dir / "other.html";
    struct Case
    {
        const char* what;
        // Every maker takes all three paths so that the lambdas fit one function pointer type.
        // Like the system calls they wrap, they return 0 on success.
        int (*make)(const std::string& result, const std::string& source, const std::string& other);
    } cases[] = {
        {"folder",
         [](const std::string& r, const std::string&, const std::string&) { return ::mkdir(r.c_str(), 0755); }},
        {"link to another page", [](const std::string& r, const std::string&,
                                    const std::string& o) { return ::symlink(o.c_str(), r.c_str()); }},
        {"pipe",
         [](const std::string& r, const std::string&, const std::string&) { return ::mkfifo(r.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(m_path, m_page);
        WriteBytes(other, "other page");
        ASSERT_EQ(c.make(result, m_path, other), 0);
        // Includes the obstacle and the other page, so text written through the link would show as
        // a change of other.html.
        const Listing before = SnapshotFolder(m_dir.Path());
        const BatchFileOutcome outcome = m_batch.CleanInPlace(m_path);
        EXPECT_FALSE(outcome.m_bCleaned);
        EXPECT_NE(outcome.m_strReason, "");
        EXPECT_EQ(SnapshotFolder(m_dir.Path()), before);
        // Frees the name for the next case. remove() deletes an empty folder as well as a file,
        // and for a link it takes the link and not its target.
        ASSERT_EQ(::remove(result.c_str()), 0);
    }

    // A second name of the source itself is never written through.
    WriteBytes(m_path, m_page);
    // With a hard link both names lead to the same data, so emptying the result in order to write
    // it would destroy the page before it was saved.
    ASSERT_EQ(::link(m_path.c_str(), result.c_str()), 0);
    EXPECT_FALSE(m_batch.CleanInPlace(m_path).m_bCleaned);
    EXPECT_EQ(ReadBytes(m_path), m_page);
}

TEST_F(CBatchRunTest, CleansTheTargetOfALinkAndKeepsTheLink)
{
    ASSERT_EQ(::mkdir((m_dir / "real").c_str(), 0755), 0);
    const std::string target = m_dir / "real/page.html";
    WriteBytes(target, m_page);
    // A relative target is resolved from the folder of the link, here m_dir, and not from the
    // working folder.
    ASSERT_EQ(::symlink("real/page.html", m_path.c_str()), 0);

    EXPECT_TRUE(m_batch.CleanInPlace(m_path).m_bCleaned);
    // A link is listed as an arrow and its target, so a link that had been replaced by a plain
    // file would show the page text here instead.
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", "-> real/page.html"}, {"real", "<folder>"}}));
    EXPECT_EQ(SnapshotFolder(m_dir / "real"), (Listing{{"page.html", Cleaned()}}));
}

TEST_F(CBatchRunTest, CleansThePageANameThroughALinkedFolderReaches)
{
    // "via" leads to real/sub: "via/../page.html" is real/page.html, not the page beside "via".
    ASSERT_EQ(::mkdir((m_dir / "real").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_dir / "real/sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("real/sub", (m_dir / "via").c_str()), 0);
    const struct
    {
        const char* name;
        // The folder below m_dir in which the system finds the page when it follows the name.
        const char* reached;
    } cases[] = {{"via/page.html", "real/sub"}, {"via/../page.html", "real"}, {"via//./page.html", "real/sub"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A decoy beside "via". Shortening "via/../page.html" as text would give this page, and
        // the check further down would find it changed.
        WriteBytes(m_path, m_page);
        WriteBytes(m_dir / (std::string(c.reached) + "/page.html"), m_page);
        const BatchFileOutcome outcome = m_batch.CleanInPlace(m_dir / c.name);
        EXPECT_TRUE(outcome.m_bCleaned) << outcome.m_strReason;
        EXPECT_EQ(ReadBytes(m_dir / (std::string(c.reached) + "/page.html")), Cleaned());
        // access() answers -1 for a name that does not exist: no result file stays in the folder
        // the page was reached in.
        EXPECT_EQ(::access((m_dir / (std::string(c.reached) + "/~clean_page.html")).c_str(), F_OK), -1);
        EXPECT_EQ(ReadBytes(m_path), m_page);
        // The first and the third case reach the same folder, so the page goes before the next
        // case writes its own.
        ASSERT_EQ(::remove((m_dir / (std::string(c.reached) + "/page.html")).c_str()), 0);
    }
}

TEST_F(CBatchRunTest, CleansARelativePathFromTheWorkingFolder)
{
    WriteBytes(m_path, m_page);
    char old[PATH_MAX];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
    const BatchFileOutcome outcome = m_batch.CleanInPlace("page.html");
    // The working folder belongs to the whole process, so it is set back before any check on the
    // outcome.
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_TRUE(outcome.m_bCleaned) << outcome.m_strReason;
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", Cleaned()}}));
}

TEST_F(CBatchRunTest, KeepsTheSourceInAFolderItCannotWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    WriteBytes(m_path, m_page);
    // 0555 still allows reading and entering the folder, so the page can be read, but no entry can
    // be created, renamed or removed.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0555), 0);
    const BatchFileOutcome outcome = m_batch.CleanInPlace(m_path);
    // Write permission returns before the checks, since without it the temporary folder could not
    // be emptied afterwards.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    EXPECT_FALSE(outcome.m_bCleaned);
    EXPECT_NE(outcome.m_strReason, "");
    EXPECT_EQ(SnapshotFolder(m_dir.Path()), (Listing{{"page.html", m_page}}));
}

/// The batch as the command line starts it: settings and tag lists from BRACKENFOLD_HOME.
class CBatchRunFromSettingsTest : public testing::Test
{
protected:
    ScopedTempDir m_home{true};
    // Kept apart from the home folder, so that a snapshot of the home shows only what a batch
    // writes there.
    ScopedTempDir m_site;
    const std::string m_path = m_site / "page.html";
    const std::string m_page = MakeTestPage(11, 4000);
};

TEST_F(CBatchRunFromSettingsTest, UsesTheSavedOptionsAndTheListsOfTheSavedLevel)
{
    // LEVEL=1 has to pick the second set of lists written below. FOLDER and WIDTH stand among the
    // options to show that other settings do not disturb them.
    WriteBytes(m_home / "Brackenfold.ini", "FOLDER=/x\r\nLEVEL=1\r\nUPPER=TRUE\r\nNOTAB=TRUE\r\nWIDTH=700\r\n");
    // Both levels get lists, so a batch that took the wrong level would still clean the page, but
    // to a different text.
    WriteTagListFiles(m_home.Path(), 0, ReadableTagLists());
    WriteTagListFiles(m_home.Path(), 1, CompactTagLists());
    WriteBytes(m_path, m_page);
    const Listing home = SnapshotFolder(m_home.Path());

    EXPECT_TRUE(CBatchRun::FromSavedSettings().CleanInPlace(m_path).m_bCleaned);
    const std::string want = CleanedForm(CompactTagLists(), m_page, {.m_bUpper = true, .m_bNoTab = true});
    EXPECT_EQ(ReadBytes(m_path), want);
    // This check and the next prove that the level and the options matter for this page; otherwise
    // the equality above could hold by chance.
    EXPECT_NE(want, CleanedForm(ReadableTagLists(), m_page, {.m_bUpper = true, .m_bNoTab = true}));
    EXPECT_NE(want, CleanedForm(CompactTagLists(), m_page, CleanOptions{}));
    EXPECT_EQ(SnapshotFolder(m_home.Path()), home) << "a batch writes no settings, tag-list or history file";
}

TEST_F(CBatchRunFromSettingsTest, TakesTheSavedMode)
{
    // Both values are tried because a fixed default would pass one of them. Each pass overwrites
    // the file and builds a new batch from it.
    for (const bool renderSafe : {true, false}) {
        WriteBytes(m_home / "Brackenfold.ini", std::string("RENDERSAFE=") + (renderSafe ? "TRUE" : "FALSE") + "\r\n");
        EXPECT_EQ(CBatchRun::FromSavedSettings().Options().m_bRenderSafe, renderSafe);
    }
}

TEST_F(CBatchRunFromSettingsTest, WithoutSettingsCleansWithTheShippedListsOfLevelZeroInSmallLetters)
{
    WriteBytes(m_path, m_page);
    EXPECT_TRUE(CBatchRun::FromSavedSettings().CleanInPlace(m_path).m_bCleaned);
    EXPECT_EQ(ReadBytes(m_path), CleanedForm(ShippedTagLists(0), m_page, CleanOptions{}));
    // Shows that the shipped lists had an effect: the outcome differs from cleaning with empty
    // lists.
    EXPECT_NE(ReadBytes(m_path), CleanedForm({}, m_page, CleanOptions{}));
    EXPECT_EQ(SnapshotFolder(m_home.Path()), Listing{});
}

// A legacy table that leaves out </tr> and </td> nests one level deeper each row under the shipped
// lists; its result must still stay within a small multiple of the page, not grow with its square.
TEST_F(CBatchRunFromSettingsTest, APageThatLeavesItsClosingTagsOutStaysWithinASmallMultipleOfItsSize)
{
    // The page has 8 + 2000 * 15 = 30008 bytes, so the limit below is 600160. If each row were
    // indented by just one character more than the row before, the indents alone would add 0 + 1 +
    // ... + 1999 = 1999000 bytes and break it.
    std::string page = "<table>\n";
    for (int row = 0; row < 2000; ++row)
        page += "<tr><td>r<td>v\n";
    WriteBytes(m_path, page);
    const BatchFileOutcome outcome = CBatchRun::FromSavedSettings().CleanInPlace(m_path);
    ASSERT_TRUE(outcome.m_bCleaned) << outcome.m_strReason;
    EXPECT_EQ(outcome.m_nBefore, static_cast<std::int64_t>(page.size()));
    EXPECT_LE(outcome.m_nAfter, 20 * outcome.m_nBefore);
    // Ties the reported size to the file on disk, so the limit holds for the real result and not
    // just for the number.
    EXPECT_EQ(static_cast<std::int64_t>(ReadBytes(m_path).size()), outcome.m_nAfter);
}

} // namespace
} // namespace bf::test
