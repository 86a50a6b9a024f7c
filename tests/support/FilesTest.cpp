// SPDX-License-Identifier: MIT
#include "support/Files.h"

#include "tests/common/ScopedTempDir.h"
#include "tests/support/SupportTestHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bf {
namespace {

using test::Exists;
using test::ReadBytes;
using test::WriteBytes;

// A NUL byte would cut the path handed to the system and name another file.
std::string WithNul(const std::string& path)
{
    // The NUL is added as a string of length one, because a literal "\0" would be taken as an
    // empty C string and add nothing. For "a.txt" the result still begins with the name of an
    // existing file, so a function that passed it on unchecked would act on that file.
    return path + std::string(1, '\0') + "x";
}

// Checks the file helpers against a real temporary folder: existence, length, times, status,
// removal, reading, writing and making folders. SetUp gives every test its own five entries,
// namely a file of five bytes, an empty file, a folder, a link to the file and a link to nothing,
// so a test may change them freely. Across the tests, paths may hold repeated separators, but
// blanks and quotes count as part of the name, and a NUL inside makes the call fail. Failure shows
// in the result as false, zero or nullopt, depending on the function.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_dir / "a.txt", "hello");
        WriteBytes(m_dir / "empty.txt", "");
        test::MakeFolder(m_dir / "dir");
        // A relative target is resolved from the link's own folder, so this reaches the a.txt
        // beside it.
        test::MakeSymlink("a.txt", m_dir / "link");
        test::MakeSymlink("nowhere", m_dir / "dead");
    }

    test::ScopedTempDir m_dir;
};

// Links are followed, so a dangling one counts as missing. No file is named with the leading blank
// or the quotes, so a true result in those rows would mean that the path had been altered to reach
// a.txt.
TEST_F(FilesTest, FileExistsTakesThePathAsGiven)
{
    struct Case
    {
        const char* name;
        std::string path;
        bool want;
    };
    const Case cases[] = {
        {"file", m_dir / "a.txt", true},
        {"folder", m_dir / "dir", true},
        {"link to a file", m_dir / "link", true},
        {"dangling link", m_dir / "dead", false},
        {"missing", m_dir / "missing.txt", false},
        {"empty", "", false},
        {"not trimmed", m_dir / " a.txt", false},
        {"not unquoted", m_dir / "\"a.txt\"", false},
        {"file used as a folder", m_dir / "a.txt/", false},
        {"NUL inside", WithNul(m_dir / "a.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(c.path), c.want);
    }
}

TEST_F(FilesTest, GetFileLengthIsZeroForAnythingButAReadableFile)
{
    struct Case
    {
        const char* name;
        std::string path;
        std::uint64_t want;
    };
    const Case cases[] = {
        {"file", m_dir / "a.txt", 5},
        {"normalised first", m_dir.Path() + "//a.txt", 5},
        {"quotes belong to the name", " \"" + m_dir / "a.txt\" ", 0},
        {"through a link", m_dir / "link", 5},
        {"empty file", m_dir / "empty.txt", 0},
        {"missing", m_dir / "missing.txt", 0},
        {"folder", m_dir / "dir", 0},
        {"dangling link", m_dir / "dead", 0},
        {"NUL inside", WithNul(m_dir / "a.txt"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileLength(c.path), c.want);
    }
}

TEST_F(FilesTest, GetFileLengthCountsAllSixtyFourBits)
{
    // This is 5368709123, which needs more than 32 bits: a length cut to 32 bits would come out as
    // 1073741827.
    const std::uint64_t size = (5ull << 30) + 3; // a sparse file takes no room
    const std::string path = m_dir / "big.bin";
    WriteBytes(path, "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    EXPECT_EQ(GetFileLength(path), size);
}

TEST_F(FilesTest, GetFileLengthIsZeroForAnUnreadableFile)
{
    if (!test::PermissionsApply())
        GTEST_SKIP() << "permission bits do not stop root";
    // Write permission only. The size could still be had from stat, which needs no read permission
    // on the file, so a result of 0 shows that being readable counts too.
    ASSERT_EQ(::chmod((m_dir / "a.txt").c_str(), 0200), 0);
    EXPECT_EQ(GetFileLength(m_dir / "a.txt"), 0u);
}

TEST_F(FilesTest, GetFileTimesReadsModificationAndAccess)
{
    // utimensat takes the access time first and the modification time second, while GetFileTimes
    // gives modification before access. The two values differ so that a swap would show.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / "a.txt").c_str(), times, 0), 0);
    std::time_t created = 0, modified = 0, accessed = 0;
    ASSERT_TRUE(GetFileTimes(m_dir.Path() + "//a.txt", created, modified, accessed));
    EXPECT_EQ(modified, 1200000000);
    EXPECT_EQ(accessed, 1000000000);
    // Only checked to be set, since utimensat cannot choose this time.
    EXPECT_GT(created, 0);

    // The 7 is a marker: a failed call must leave all three outputs as they were.
    created = modified = accessed = 7;
    EXPECT_FALSE(GetFileTimes(m_dir / "missing.txt", created, modified, accessed));
    EXPECT_EQ(created, 7);
    EXPECT_EQ(modified, 7);
    EXPECT_EQ(accessed, 7);
}

// A folder reports the size 0, whatever the file system says of it, and a link reports its target.
// The attribute is compared as a whole, so a flag too many fails the row as well. The full name is
// the path as it was passed in.
TEST_F(FilesTest, GetFileStatusExDescribesFilesAndFolders)
{
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / "a.txt").c_str(), times, 0), 0);
    WriteBytes(m_dir / "ro.txt", "abc");
    ASSERT_EQ(::chmod((m_dir / "ro.txt").c_str(), 0444), 0);

    struct Case
    {
        const char* name;
        std::string path;
        std::uint64_t size;
        std::uint8_t attribute;
    };
    const Case cases[] = {
        {"file", m_dir / "a.txt", 5, 0},
        {"link to a file", m_dir / "link", 5, 0},
        {"folder", m_dir / "dir", 0, kAttributeFolder},
        {"read-only file", m_dir / "ro.txt", 3, kAttributeReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileStatus status;
        ASSERT_TRUE(GetFileStatusEx(c.path, status));
        EXPECT_EQ(status.m_size, c.size);
        EXPECT_EQ(status.m_attribute, c.attribute);
        EXPECT_EQ(status.m_strFullName, c.path);
        EXPECT_GT(status.m_ctime, 0);
    }
    // The times are checked apart from the table, because only a.txt was given known ones.
    FileStatus status;
    ASSERT_TRUE(GetFileStatusEx(m_dir / "a.txt", status));
    EXPECT_EQ(status.m_mtime, 1200000000);
    EXPECT_EQ(status.m_atime, 1000000000);
}

TEST_F(FilesTest, GetFileStatusExFailsAndKeepsTheRecord)
{
    for (const std::string& path : {m_dir / "missing.txt", m_dir / "dead", std::string()}) {
        SCOPED_TRACE(path);
        FileStatus status;
        // Marks the record, so that a call which fills in part of it before failing is noticed.
        status.m_size = 42;
        status.m_strFullName = "before";
        EXPECT_FALSE(GetFileStatusEx(path, status));
        EXPECT_EQ(status.m_size, 42u);
        EXPECT_EQ(status.m_strFullName, "before");
    }
}

TEST_F(FilesTest, RemoveFileDeletesFilesAndLinksButNotFolders)
{
    struct Case
    {
        const char* name;
        std::string path;
        bool want;
        std::string gone; // what must no longer exist afterwards
        std::string kept; // what must still exist afterwards
    };
    const Case cases[] = {
        {"link: the link goes, its file stays", m_dir / "link", true, m_dir / "link", m_dir / "a.txt"},
        {"a quoted name is another file", "\"" + m_dir / "a.txt\"", false, "", m_dir / "a.txt"},
        {"file, normalised first", m_dir.Path() + "//a.txt", true, m_dir / "a.txt", m_dir / "dir"},
        {"missing", m_dir / "missing.txt", false, "", m_dir / "dir"},
        {"folder", m_dir / "dir", false, "", m_dir / "dir"},
        {"NUL inside", WithNul(m_dir / "empty.txt"), false, "", m_dir / "empty.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoveFile(c.path), c.want);
        // Empty means that the row expects nothing to disappear.
        if (!c.gone.empty()) {
            EXPECT_FALSE(Exists(c.gone));
        }
        EXPECT_TRUE(Exists(c.kept));
    }
}

TEST_F(FilesTest, RemoveFileFailsInAReadOnlyFolder)
{
    if (!test::PermissionsApply())
        GTEST_SKIP() << "permission bits do not stop root";
    WriteBytes(m_dir / "dir/x.txt", "x");
    // Deleting a name needs write permission on its folder, not on the file, so this alone must
    // stop the removal.
    ASSERT_EQ(::chmod((m_dir / "dir").c_str(), 0555), 0);
    EXPECT_FALSE(RemoveFile(m_dir / "dir/x.txt"));
    EXPECT_TRUE(Exists(m_dir / "dir/x.txt"));
}

TEST_F(FilesTest, ReadFileBytesGivesEveryByteUntranslated)
{
    // The length is given because the constructor would otherwise stop at the NUL, after three of
    // the seven bytes.
    const std::string bytes("a\r\n\0b\xff\r", 7);
    WriteBytes(m_dir / "bin.dat", bytes);
    // The size is no multiple of a usual buffer size, so the last block is a partial one. The
    // marks stand 4093 bytes apart and each differs from the one before, such as 0, 253, 250, so
    // that a block lost, repeated or moved changes the comparison.
    std::string large(3 * 1024 * 1024 + 17, 'x');
    for (std::size_t i = 0; i < large.size(); i += 4093)
        large[i] = static_cast<char>(i);
    WriteBytes(m_dir / "large.dat", large);

    EXPECT_EQ(ReadFileBytes(m_dir / "bin.dat"), bytes);
    EXPECT_EQ(ReadFileBytes(m_dir.Path() + "//large.dat"), large);
    EXPECT_EQ(ReadFileBytes(m_dir / "a.txt "), std::nullopt) << "a trailing blank names another file";
    // An empty file gives an empty string, unlike the nullopt of a failure, so callers can tell
    // the two apart.
    EXPECT_EQ(ReadFileBytes(m_dir / "empty.txt"), std::string());
    EXPECT_EQ(ReadFileBytes(m_dir / "missing.txt"), std::nullopt);
    EXPECT_EQ(ReadFileBytes(m_dir / "dir"), std::nullopt);
    EXPECT_EQ(ReadFileBytes(WithNul(m_dir / "a.txt")), std::nullopt);
}

TEST_F(FilesTest, ReadFileBytesReadsPastAReportedSizeOfZero)
{
    // Files of /proc report the size 0 and still have content.
    const std::string path = "/proc/self/smaps";
    if (!Exists(path))
        GTEST_SKIP() << "no " << path;
    const std::optional<std::string> bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    // More than 4096 bytes shows that reading goes on until the end of the file, and does not stop
    // at the reported size or after one small block. The final line break shows that the last line
    // came whole.
    EXPECT_GT(bytes->size(), 4096u);
    EXPECT_EQ(bytes->back(), '\n');
}

// Even with no bytes to store, both functions must open the file, so a missing one is created.
// Writing "abc" over ten digits must give "abc" and not "abc3456789", so the old content has to be
// cut off.
TEST_F(FilesTest, WritingReplacesAndAppendingAddsCreatingMissingFiles)
{
    struct Case
    {
        const char* name;
        bool append;
        std::string before; // empty: no file
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"write a new file", false, "", std::string("a\0\r\nb", 5), std::string("a\0\r\nb", 5)},
        {"write cuts a longer file", false, "0123456789", "abc", "abc"},
        {"write of nothing empties", false, "0123456789", "", ""},
        {"write of nothing creates", false, "", "", ""},
        {"append to a file", true, "abc", "de\r\n", "abcde\r\n"},
        {"append to a missing file", true, "", "x", "x"},
        {"append of nothing creates", true, "", "", ""},
        {"append of nothing", true, "abc", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One name serves all rows, so it is removed first; otherwise a row for a missing file
        // would find the result of the row before.
        const std::string path = m_dir / "out.bin";
        ::unlink(path.c_str());
        if (!c.before.empty())
            WriteBytes(path, c.before);
        EXPECT_TRUE(c.append ? AppendFileBytes(path, c.bytes) : WriteFileBytes(path, c.bytes));
        EXPECT_TRUE(Exists(path));
        EXPECT_EQ(ReadBytes(path), c.want);
    }
}

TEST_F(FilesTest, WritingFailsWhereNoFileCanBe)
{
    const std::string paths[] = {
        m_dir / "missing/out.txt", m_dir / "dir", m_dir / "a.txt/out.txt", WithNul(m_dir / "out.txt"), "",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(WriteFileBytes(path, "x"));
        EXPECT_FALSE(AppendFileBytes(path, "x"));
    }
    // This is the name that the path with the NUL would be cut to, so its absence shows that
    // nothing was created by mistake.
    EXPECT_FALSE(Exists(m_dir / "out.txt"));
    // One of the paths uses a.txt as a folder; the failed attempt must not touch its content.
    EXPECT_EQ(ReadBytes(m_dir / "a.txt"), "hello");
}

// The device can be opened, but storing to it fails for lack of space. The error therefore comes
// only when the bytes are written out, and the result must include that step.
TEST_F(FilesTest, WritingReportsAFullDevice)
{
    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(WriteFileBytes("/dev/full", "x"));
    EXPECT_FALSE(AppendFileBytes("/dev/full", "x"));
}

TEST_F(FilesTest, WritingFailsOnAReadOnlyFile)
{
    if (!test::PermissionsApply())
        GTEST_SKIP() << "permission bits do not stop root";
    // The folder itself stays writable, so putting a new file in place of the old one would be
    // possible; the failure expected here means that the file's own permission is respected.
    ASSERT_EQ(::chmod((m_dir / "a.txt").c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileBytes(m_dir / "a.txt", "x"));
    EXPECT_FALSE(AppendFileBytes(m_dir / "a.txt", "x"));
    EXPECT_EQ(ReadBytes(m_dir / "a.txt"), "hello");
}

// With the umask 022 a new file gets 0644, and with 077 it gets 0600. Both names are removed in
// each pass, because the umask acts only when a file is created.
TEST_F(FilesTest, NewFilesGetMode0666LessTheUmask)
{
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        const std::string written = m_dir / "w.txt", appended = m_dir / "a2.txt";
        ::unlink(written.c_str());
        ::unlink(appended.c_str());
        // The result is kept and asserted later: the umask belongs to the whole process, and a
        // failed assertion leaves the function at once, before the old one could be put back.
        const bool ok = WriteFileBytes(written, "x") && AppendFileBytes(appended, "x");
        ::umask(old);
        ASSERT_TRUE(ok);
        struct stat st;
        ASSERT_EQ(::stat(written.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        ASSERT_EQ(::stat(appended.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST_F(FilesTest, MakeFolderTreeCreatesEachMissingFolderForItsUserOnly)
{
    const auto modeOf = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    // Differs from the 0700 of new folders, so the check after the loop can tell whether an
    // existing folder was changed.
    ASSERT_EQ(::chmod((m_dir / "dir").c_str(), 0755), 0);
    struct Case
    {
        const char* name;
        std::string path;
        bool want;
        // Lists the parents too, since every level the call creates must be private, not only the
        // last.
        std::vector<std::string> made; // each must be a folder of mode 0700 afterwards
    };
    const Case cases[] = {
        {"three new levels", m_dir / "new/sub/設定", true, {m_dir / "new", m_dir / "new/sub", m_dir / "new/sub/設定"}},
        {"under an existing folder", m_dir / "dir/bf", true, {m_dir / "dir/bf"}},
        {"trailing separator and a run", m_dir.Path() + "//two/levels/", true, {m_dir / "two", m_dir / "two/levels"}},
        {"blanks belong to the names", m_dir / " lead/trail ", true, {m_dir / " lead", m_dir / " lead/trail "}},
        {"already there", m_dir / "dir", true, {}},
        {"a link to a folder", m_dir / "dir-link", true, {}},
        {"a file in the way", m_dir / "a.txt", false, {}},
        {"below a file", m_dir / "a.txt/sub", false, {}},
        {"below a dangling link", m_dir / "dead/sub", false, {}},
        {"empty", "", false, {}},
        {"NUL inside", WithNul(m_dir / "nul"), false, {}},
    };
    // Made before the loop, because the table holds only the path. The link must be accepted as
    // the folder it leads to.
    test::MakeSymlink("dir", m_dir / "dir-link");
    // Under this umask a folder asked for with 0777 would get 0755, so the 0700 expected below
    // must come from the function and not from the environment.
    const mode_t old = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeFolderTree(c.path), c.want);
        for (const std::string& folder : c.made)
            EXPECT_EQ(modeOf(folder), 0700) << folder;
    }
    ::umask(old);
    EXPECT_EQ(modeOf(m_dir / "dir"), 0755) << "a folder already there keeps its mode";
    // The path with the NUL must fail before anything is created under its shortened name.
    EXPECT_FALSE(Exists(m_dir / "nul"));
    EXPECT_EQ(ReadBytes(m_dir / "a.txt"), "hello");
}

TEST_F(FilesTest, MakeFolderTreeFailsWhereNoFolderMayBeMade)
{
    if (!test::PermissionsApply())
        GTEST_SKIP() << "permission bits do not stop root";
    // Readable and searchable but not writable, so the very first missing level fails and the
    // deeper one is never reached.
    test::MakeFolder(m_dir / "ro", 0555);
    EXPECT_FALSE(MakeFolderTree(m_dir / "ro/sub/more"));
    EXPECT_FALSE(Exists(m_dir / "ro/sub"));
}

} // namespace
} // namespace bf
