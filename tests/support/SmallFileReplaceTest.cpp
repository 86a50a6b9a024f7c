// SPDX-License-Identifier: MIT
#include "support/SmallFileReplace.h"

#include "support/Files.h"
#include "support/Paths.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace bf {
namespace {

using test::Exists;
using test::ReadBytes;
using test::WriteBytes;

// The settings files live in the program's folder, which a test points at its own folder.
class SmallFileReplaceTest : public ::testing::Test
{
protected:
    test::ScopedTempDir m_home{true};
    const std::string m_file = JoinPath(ModuleFolderOf(""), "Folder.txt");
    const std::string m_temp = JoinPath(ModuleFolderOf(""), "~Folder.txt");
};

TEST_F(SmallFileReplaceTest, WritesTheLinesWithCrLfAndLeavesNoTemporaryCopy)
{
    struct Case
    {
        const char* name;
        std::string before;       // empty: no file
        std::string leftOverTemp; // empty: none
        std::vector<std::string> lines;
        std::string want;
    };
    const Case cases[] = {
        {"replaces an old file",
         "old\r\nlines\r\nmore\r\n",
         "",
         {"/tmp/a", "/tmp/日本語フォルダ"},
         "/tmp/a\r\n/tmp/日本語フォルダ\r\n"},
        {"creates a missing file", "", "", {"one"}, "one\r\n"},
        {"empty lines are kept", "old\r\n", "", {"", "x", ""}, "\r\nx\r\n\r\n"},
        {"no lines leave an empty file", "old\r\n", "", {}, ""},
        {"a left-over copy is thrown away", "old\r\n", "stale copy", {"new"}, "new\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveFile(m_file);
        if (!c.before.empty())
            WriteBytes(m_file, c.before);
        if (!c.leftOverTemp.empty())
            WriteBytes(m_temp, c.leftOverTemp);
        EXPECT_TRUE(ReplaceFileLines(m_file, c.lines));
        EXPECT_EQ(ReadBytes(m_file), c.want);
        EXPECT_FALSE(Exists(m_temp));
    }
}

TEST_F(SmallFileReplaceTest, ReplaceFileTextConvertsLineEnds)
{
    WriteBytes(m_file, "old");
    EXPECT_TRUE(ReplaceFileText(m_file, "WIDTH=640\nHEIGHT=480\r\n"));
    EXPECT_EQ(ReadBytes(m_file), "WIDTH=640\r\nHEIGHT=480\r\n");
}

TEST_F(SmallFileReplaceTest, WorksWithJapaneseNamesAndUnnormalisedPaths)
{
    test::MakeFolder(m_home / "ノート");
    const std::string file = m_home / "ノート/設定.ini";
    WriteBytes(file, "old\r\n");
    EXPECT_TRUE(ReplaceFileLines(m_home.Path() + "//ノート//設定.ini", {"KEY=値"}));
    EXPECT_EQ(ReadBytes(file), "KEY=値\r\n");
    EXPECT_FALSE(Exists(m_home / "ノート/~設定.ini"));
}

// Whatever stops the temporary copy, the old file must stay exactly as it was.
TEST_F(SmallFileReplaceTest, KeepsTheOldFileWhenTheCopyCannotBeWritten)
{
    const std::string old = "C:\\old\r\n/keep/me\r\n";
    WriteBytes(m_file, old);
    test::MakeFolder(m_temp);
    WriteBytes(m_temp + "/inside.txt", "mine");

    EXPECT_FALSE(ReplaceFileLines(m_file, {"new"}));
    EXPECT_EQ(ReadBytes(m_file), old);
    // The folder in the way is not this routine's to delete.
    EXPECT_EQ(ReadBytes(m_temp + "/inside.txt"), "mine");
}

TEST_F(SmallFileReplaceTest, KeepsTheOldFileInAReadOnlyFolder)
{
    if (!test::PermissionsApply())
        GTEST_SKIP() << "permission bits do not stop root";
    test::MakeFolder(m_home / "ro");
    const std::string file = m_home / "ro/Folder.txt";
    WriteBytes(file, "old\r\n");
    ASSERT_EQ(::chmod((m_home / "ro").c_str(), 0555), 0);
    EXPECT_FALSE(ReplaceFileLines(file, {"new"}));
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    EXPECT_FALSE(Exists(m_home / "ro/~Folder.txt"));

    // A left-over copy that cannot be removed is not this call's to write into either.
    ASSERT_EQ(::chmod((m_home / "ro").c_str(), 0755), 0);
    WriteBytes(m_home / "ro/~Folder.txt", "left over");
    ASSERT_EQ(::chmod((m_home / "ro").c_str(), 0555), 0);
    EXPECT_FALSE(ReplaceFileLines(file, {"new"}));
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    EXPECT_EQ(ReadBytes(m_home / "ro/~Folder.txt"), "left over");
}

TEST_F(SmallFileReplaceTest, FailsCleanlyWhereNoFileCanTakeTheName)
{
    struct Case
    {
        const char* name;
        std::string path;
        std::string temp; // what must not be left behind, if anything
    };
    test::MakeFolder(m_home / "taken");
    WriteBytes(m_home / "taken/x", "x");
    const Case cases[] = {
        {"a folder has the name", m_home / "taken", m_home / "~taken"},
        {"no file name", m_home / "dir/", m_home / "dir/~"},
        {"missing folder", m_home / "missing/Folder.txt", m_home / "missing/~Folder.txt"},
        {"empty path", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReplaceFileLines(c.path, {"new"}));
        if (!c.temp.empty()) {
            EXPECT_FALSE(Exists(c.temp));
        }
    }
    EXPECT_EQ(ReadBytes(m_home / "taken/x"), "x");
}

// A settings file kept elsewhere behind a link (in a dotfiles folder, say) stays behind the link:
// the file it leads to is replaced, through a copy beside that file.
TEST_F(SmallFileReplaceTest, SavesThroughSymbolicLinks)
{
    const std::string elsewhere = m_home / "elsewhere";
    test::MakeFolder(elsewhere);
    struct Case
    {
        const char* name;
        std::string target; // what the link says
        std::string file;   // the file it leads to
        bool exists = true; // the file is there before
    };
    const Case cases[] = {
        {"absolute link", elsewhere + "/Folder.txt", elsewhere + "/Folder.txt"},
        {"relative link", "elsewhere/Folder.txt", elsewhere + "/Folder.txt"},
        {"link to a link", "chain.txt", elsewhere + "/Folder.txt"},
        {"dangling link", "elsewhere/new.txt", elsewhere + "/new.txt", false},
    };
    test::MakeSymlink(elsewhere + "/Folder.txt", m_home / "chain.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveFile(m_file);
        RemoveFile(c.file);
        if (c.exists)
            WriteBytes(c.file, "old\r\n");
        test::MakeSymlink(c.target, m_file);
        EXPECT_TRUE(ReplaceFileLines(m_file, {"new"}));
        struct stat st;
        ASSERT_EQ(::lstat(m_file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
        EXPECT_EQ(ReadBytes(c.file), "new\r\n");
        EXPECT_FALSE(Exists(elsewhere + "/~" + FileNameOf(c.file)));
        EXPECT_FALSE(Exists(m_temp));
    }

    // A link to something that is no regular file is never replaced through: the device stays.
    RemoveFile(m_file);
    test::MakeSymlink("/dev/null", m_file);
    EXPECT_FALSE(ReplaceFileLines(m_file, {"new"}));
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_FALSE(Exists("/dev/~null"));
}

} // namespace
} // namespace bf
