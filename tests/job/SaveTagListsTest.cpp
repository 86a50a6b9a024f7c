// SPDX-License-Identifier: MIT
#include "job/TagListFiles.h"
#include "tests/common/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace bf::test {
namespace {

/// A settings folder of its own (BRACKENFOLD_HOME) for every test.
class SaveTagListsTest : public testing::Test
{
protected:
    // The argument true makes this the settings folder, which is how SaveTagLists and LoadTagLists
    // find it without being given a path.
    ScopedTempDir m_home{true};
};

TEST_F(SaveTagListsTest, WritesEachListToItsFileWithCrLf)
{
    struct Case
    {
        const char* what;
        std::string_view text, file;
    } cases[] = {
        {"LF lines", "DIV\nP\n", "DIV\r\nP\r\n"},          {"CR LF lines", "DIV\r\nP\r\n", "DIV\r\nP\r\n"},
        {"last line without end", "DIV\r\nP", "DIV\r\nP"}, {"lone CR dropped", "A\rB\r\n", "AB\r\n"},
        {"empty text gives a file of zero bytes", "", ""}, {"Japanese bytes kept", "見出し\nタグ", "見出し\r\nタグ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text(c.text);
        // The prefixes make the three texts differ, so lists written to each other's files would
        // be noticed. They also mean that in the empty case only the block list is a file of zero
        // bytes.
        ASSERT_TRUE(SaveTagLists(1, {text, "FCR" + text, "BCR" + text}));
        EXPECT_EQ(ReadBytes(m_home / "BlockTags_1.txt"), c.file);
        EXPECT_EQ(ReadBytes(m_home / "FCrTags_1.txt"), "FCR" + std::string(c.file));
        EXPECT_EQ(ReadBytes(m_home / "BCrTags_1.txt"), "BCR" + std::string(c.file));
        EXPECT_TRUE(Exists(m_home / "BlockTags_1.txt")); // also when empty
    }
    EXPECT_FALSE(Exists(m_home / "BlockTags_0.txt")); // only the level asked for
    // The temporary name used while saving must be gone after a success.
    EXPECT_FALSE(Exists(m_home / "~BlockTags_1.txt"));
}

TEST_F(SaveTagListsTest, LoadingGivesBackWhatWasSaved)
{
    // The lists end their lines in different ways: LF comes back as CR LF, CR LF is not doubled,
    // and a last line without an end gets none.
    const TagListTexts saved{"HTML\r\nBODY\r\n", "P\nLI\n", "/P\r\nBR"};
    ASSERT_TRUE(SaveTagLists(2, saved));
    const TagListTexts loaded = LoadTagLists(2);
    EXPECT_EQ(loaded.m_strBlockTags, "HTML\r\nBODY\r\n");
    EXPECT_EQ(loaded.m_strFCrTags, "P\r\nLI\r\n");
    EXPECT_EQ(loaded.m_strBCrTags, "/P\r\nBR");
}

TEST_F(SaveTagListsTest, OneUnwritableFileDoesNotStopTheOthers)
{
    const char* names[] = {"BlockTags_0.txt", "FCrTags_0.txt", "BCrTags_0.txt"};
    for (const char* blocked : names) {
        SCOPED_TRACE(blocked);
        // A new settings folder for each pass, so files saved in the pass before cannot satisfy
        // the checks.
        const ScopedTempDir home(true);
        ASSERT_EQ(::mkdir((home / blocked).c_str(), 0755), 0); // a folder where the file should be
        EXPECT_FALSE(SaveTagLists(0, {"DIV\n", "P\n", "BR\n"}));
        // Comparing pointers is enough here, since the blocked name is taken from this same array.
        // The blocked name reads as empty because a folder stands there, while the other two must
        // hold their new text.
        EXPECT_EQ(ReadBytes(home / "BlockTags_0.txt"), blocked == names[0] ? "" : "DIV\r\n");
        EXPECT_EQ(ReadBytes(home / "FCrTags_0.txt"), blocked == names[1] ? "" : "P\r\n");
        EXPECT_EQ(ReadBytes(home / "BCrTags_0.txt"), blocked == names[2] ? "" : "BR\r\n");
        struct stat st
        {};
        ASSERT_EQ(::stat((home / blocked).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
}

} // namespace
} // namespace bf::test
