// SPDX-License-Identifier: MIT
#include "support/Files.h"
#include "support/Paths.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {
namespace {

using test::Exists;
using test::ReadBytes;
using test::WriteBytes;

// Checks RenameFile on real files: it moves files, folders and links, refuses any target that
// exists, and leaves the source in place when it fails. Each test starts from a fresh tree with
// two files of different content, so reading them back shows which one ended up where. The last
// test repeats the rules between two file systems and is skipped where there is no second one.
class RenameFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_dir / "a.html", "source");
        WriteBytes(m_dir / "b.html", "target");
        test::MakeFolder(m_dir / "dir");
        test::MakeFolder(m_dir / "日本語フォルダ");
    }

    test::ScopedTempDir m_dir;
};

TEST_F(RenameFileTest, MovesAFileToAFreeName)
{
    struct Case
    {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"same folder", m_dir / "moved.html"},
        {"other folder", m_dir / "dir/moved.html"},
        {"japanese names", m_dir / "日本語フォルダ/ファイル.html"},
        {"target normalised first", m_dir.Path() + "//dir//moved.html"},
        {"quotes and blanks belong to the name", m_dir / " \"quoted\" .html "},
    };
    // Follows the file from case to case: each pass moves it on from where the last one left it.
    std::string source = m_dir / "a.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test on failure, as the later cases would have no file to move.
        ASSERT_TRUE(RenameFile(source, c.target));
        EXPECT_FALSE(Exists(source));
        // The target may be written with runs of separators; the normalised form is the path the
        // next pass starts from.
        source = NormalizedPath(c.target);
        EXPECT_EQ(ReadBytes(source), "source");
    }
}

TEST_F(RenameFileTest, NeverReplacesAnExistingTarget)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::string target;
    };
    // rename(2) alone would replace `b.html` in the first case and report success for a file
    // renamed onto itself; RenameFile must refuse both.
    const Case cases[] = {
        {"file onto a file", m_dir / "a.html", m_dir / "b.html"},
        {"file onto a folder", m_dir / "a.html", m_dir / "dir"},
        {"folder onto a file", m_dir / "dir", m_dir / "b.html"},
        {"file onto itself", m_dir / "a.html", m_dir / "a.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RenameFile(c.source, c.target));
        // All three entries are checked after every refusal, which also lets the cases share one
        // tree.
        EXPECT_EQ(ReadBytes(m_dir / "a.html"), "source");
        EXPECT_EQ(ReadBytes(m_dir / "b.html"), "target");
        EXPECT_TRUE(Exists(m_dir / "dir"));
    }
}

TEST_F(RenameFileTest, FailsWithoutASourceOrATargetFolder)
{
    EXPECT_FALSE(RenameFile(m_dir / "missing.html", m_dir / "new.html"));
    EXPECT_FALSE(Exists(m_dir / "new.html"));
    // A missing target folder is not created, and the source stays where it was.
    EXPECT_FALSE(RenameFile(m_dir / "a.html", m_dir / "missing/new.html"));
    EXPECT_EQ(ReadBytes(m_dir / "a.html"), "source");
    EXPECT_FALSE(RenameFile("", m_dir / "new.html"));
    EXPECT_FALSE(RenameFile(m_dir / "a.html", ""));
}

TEST_F(RenameFileTest, MovesFoldersAndLinksThemselves)
{
    WriteBytes(m_dir / "dir/inner.txt", "inner");
    ASSERT_TRUE(RenameFile(m_dir / "dir", m_dir / "renamed"));
    EXPECT_EQ(ReadBytes(m_dir / "renamed/inner.txt"), "inner");

    test::MakeSymlink("b.html", m_dir / "link");
    ASSERT_TRUE(RenameFile(m_dir / "link", m_dir / "link2"));
    // readlink writes no terminating NUL, so the array starts zeroed and its last byte is kept out
    // of the call.
    char target[64] = {};
    ASSERT_GT(::readlink((m_dir / "link2").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "b.html");
    // The link's target still has its name and content, so the link was moved and not the file
    // behind it.
    EXPECT_EQ(ReadBytes(m_dir / "b.html"), "target");
}

// rename(2) cannot cross file systems; the move must still happen and still never replace.
TEST_F(RenameFileTest, MovesAFileToAnotherFileSystem)
{
    // A pointer, because the folder is made inside the block below but has to live until the end
    // of the test.
    std::unique_ptr<test::ScopedTempDir> other;
    {
        // TMPDIR is changed only while `other` is made, which puts that folder in `/dev/shm`.
        test::ScopedEnv tmp("TMPDIR", "/dev/shm");
        if (Exists("/dev/shm"))
            other = std::make_unique<test::ScopedTempDir>();
    }
    struct stat here, there;
    // Equal device numbers mean one file system, where the test would prove nothing. The skip also
    // leaves the function, so `other` is not null below.
    if (!other || ::stat(m_dir.Path().c_str(), &here) != 0 || ::stat(other->Path().c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";

    // The second entry is the modification time. It lies far in the past, so a copy stamped with
    // the current time would fail the check below.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / "a.html").c_str(), times, 0), 0);
    ASSERT_TRUE(RenameFile(m_dir / "a.html", *other / "a.html"));
    EXPECT_FALSE(Exists(m_dir / "a.html"));
    EXPECT_EQ(ReadBytes(*other / "a.html"), "source");
    struct stat moved;
    ASSERT_EQ(::stat((*other / "a.html").c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1200000000);

    WriteBytes(*other / "b.html", "other");
    // The target must be refused here too, with both files keeping their content.
    EXPECT_FALSE(RenameFile(m_dir / "b.html", *other / "b.html"));
    EXPECT_EQ(ReadBytes(m_dir / "b.html"), "target");
    EXPECT_EQ(ReadBytes(*other / "b.html"), "other");

    // Folders are not moved between file systems: the call fails, the source stays and nothing is
    // left at the target.
    EXPECT_FALSE(RenameFile(m_dir / "dir", *other / "dir"));
    EXPECT_TRUE(Exists(m_dir / "dir"));
    EXPECT_FALSE(Exists(*other / "dir"));
}

} // namespace
} // namespace bf
