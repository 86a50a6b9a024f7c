// SPDX-License-Identifier: MIT
#include "job/TagListFiles.h"

#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace bf::test {
namespace {

using namespace std::string_view_literals;

/// A settings folder of its own (BRACKENFOLD_HOME) for every test.
class LoadTagListsTest : public testing::Test
{
protected:
    // A list file planted here is taken before the shipped one of the same name.
    ScopedTempDir m_home{true};
};

TEST_F(LoadTagListsTest, NamesThreeFilesPerLevel)
{
    EXPECT_EQ(BlockTagsFileName(0), "BlockTags_0.txt");
    EXPECT_EQ(FCrTagsFileName(1), "FCrTags_1.txt");
    EXPECT_EQ(BCrTagsFileName(2), "BCrTags_2.txt");
    // The level goes into the name as a plain decimal number, with no range check and no padding.
    EXPECT_EQ(BlockTagsFileName(-1), "BlockTags_-1.txt");
    EXPECT_EQ(BCrTagsFileName(12), "BCrTags_12.txt");
}

TEST_F(LoadTagListsTest, GivesEachFileOfTheLevelToItsOwnList)
{
    // The nine texts all differ, so a list swapped with another or taken from the wrong level
    // cannot go unnoticed.
    WriteTagListFiles(m_home.Path(), 0, {"DIV\r\n", "P\r\n", "/P\r\n"});
    WriteTagListFiles(m_home.Path(), 2, {"TABLE\r\n", "LI\r\n", "BR\r\n"});
    WriteTagListFiles(m_home.Path(), -1, {"UL\r\n", "TD\r\n", "HR\r\n"});
    struct Case
    {
        int level;
        const char *block, *fcr, *bcr;
    } cases[] = {
        {0, "DIV\r\n", "P\r\n", "/P\r\n"},
        {2, "TABLE\r\n", "LI\r\n", "BR\r\n"},
        {-1, "UL\r\n", "TD\r\n", "HR\r\n"}, // a level the slider cannot show is read all the same
        {7, "", "", ""},                    // no files here and none shipped: empty lists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const TagListTexts t = LoadTagLists(c.level);
        EXPECT_EQ(t.m_strBlockTags, c.block);
        EXPECT_EQ(t.m_strFCrTags, c.fcr);
        EXPECT_EQ(t.m_strBCrTags, c.bcr);
    }
}

TEST_F(LoadTagListsTest, TurnsLineEndsIntoCrLfAndStopsAtNul)
{
    struct Case
    {
        const char* what;
        // Cases with a NUL need the sv suffix: a view made from a plain literal stops at the NUL,
        // so only 5 of the 12 bytes of "DIV\nP\0TD\nLI\n" would reach the file and the cut would
        // go untested.
        std::string_view file, want;
    } cases[] = {
        {"LF lines", "DIV\nP\n", "DIV\r\nP\r\n"},
        {"CR LF lines", "DIV\r\nP\r\n", "DIV\r\nP\r\n"},
        {"last line without end", "DIV\nP", "DIV\r\nP"},
        {"lone CR ends a line", "A\rB\n", "A\r\nB\r\n"},
        {"CR-only line ends", "DIV\rP\rTD\r", "DIV\r\nP\r\nTD\r\n"},
        {"CR before CR LF ends an empty line", "A\r\r\nB", "A\r\n\r\nB"},
        {"cut at the first NUL", "DIV\nP\0TD\nLI\n"sv, "DIV\r\nP"},
        {"NUL first", "\0DIV\n"sv, ""},
        {"empty file", "", ""},
        {"Japanese bytes kept", "見出し\nタグ\n", "見出し\r\nタグ\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is rewritten for each case, so LoadTagLists has to read it from disk on
        // each call.
        WriteBytes(m_home / "FCrTags_0.txt", c.file);
        EXPECT_EQ(LoadTagLists(0).m_strFCrTags, c.want);
    }
}

TEST_F(LoadTagListsTest, AMissingFileIsReadFromTheShippedCopyAnUnreadableOneIsEmpty)
{
    WriteBytes(m_home / "BCrTags_0.txt", "BR\n");
    ASSERT_EQ(::mkdir((m_home / "BlockTags_0.txt").c_str(), 0755), 0); // a folder where the file should be
    const TagListTexts t = LoadTagLists(0);
    // Something of that name exists in the settings folder, so the shipped list does not step in
    // even though it cannot be read.
    EXPECT_EQ(t.m_strBlockTags, "");
    // Guards the next check, which would prove nothing if both texts were empty.
    EXPECT_NE(ShippedTagLists(0).m_strFCrTags, "");
    EXPECT_EQ(t.m_strFCrTags, ShippedTagLists(0).m_strFCrTags);
    EXPECT_EQ(t.m_strBCrTags, "BR\r\n");
}

TEST_F(LoadTagListsTest, ANewSettingsFolderStartsWithTheShippedListsAndSavingCreatesIt)
{
    const std::string fresh = m_home / "new/brackenfold";
    const ScopedEnv home("BRACKENFOLD_HOME", fresh);
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        const TagListTexts shipped = ShippedTagLists(level);
        const TagListTexts t = LoadTagLists(level);
        EXPECT_EQ(t.m_strBlockTags, shipped.m_strBlockTags);
        EXPECT_EQ(t.m_strFCrTags, shipped.m_strFCrTags);
        EXPECT_EQ(t.m_strBCrTags, shipped.m_strBCrTags);
    }
    EXPECT_FALSE(Exists(fresh)) << "reading creates nothing";

    // The middle list is saved empty on purpose, to tell an empty file from a missing one below.
    EXPECT_TRUE(SaveTagLists(1, {"DIV\r\n", "", "BR\r\n"}));
    EXPECT_EQ(ModeOf(fresh) & 0777, 0700);
    // The parent is created along the way and must be as private as the folder itself.
    EXPECT_EQ(ModeOf(m_home / "new") & 0777, 0700);
    EXPECT_EQ(ReadBytes(fresh + "/BlockTags_1.txt"), "DIV\r\n");
    EXPECT_EQ(LoadTagLists(1).m_strFCrTags, "") << "a saved empty list is not replaced by the shipped one";
    // The fallback works file by file: the folder now exists, but level 0 was not saved, so its
    // list still comes from the shipped copy.
    EXPECT_EQ(LoadTagLists(0).m_strBlockTags, ShippedTagLists(0).m_strBlockTags);
}

TEST_F(LoadTagListsTest, LoadsAMillionLines)
{
    constexpr std::size_t kLines = 1000000;
    std::string file;
    // Even numbers give 4 bytes and odd ones 2, so the file is 3,000,000 bytes long, and its last
    // line, for 999,999, is "P".
    for (std::size_t i = 0; i < kLines; ++i)
        file += i % 2 ? "P\n" : "DIV\n";
    WriteBytes(m_home / "BlockTags_1.txt", file);
    const std::string text = LoadTagLists(1).m_strBlockTags;
    // Each LF gains one CR, which makes 4,000,000 bytes.
    EXPECT_EQ(text.size(), file.size() + kLines);
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')), kLines);
    EXPECT_TRUE(text.ends_with("P\r\n"));
}

} // namespace
} // namespace bf::test
