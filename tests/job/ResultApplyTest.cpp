// SPDX-License-Identifier: MIT
#include "job/ResultApply.h"

#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bf::test {
namespace {

class PutResultInPlaceTest : public testing::Test
{
protected:
    void WriteSource(mode_t mode)
    {
        WriteBytes(m_source, "old");
        ASSERT_EQ(::chmod(m_source.c_str(), mode), 0);
    }

    void ExpectSourceUntouched(mode_t mode)
    {
        EXPECT_EQ(ReadBytes(m_source), "old");
        EXPECT_EQ(ModeOf(m_source), static_cast<int>(mode));
    }

    ScopedTempDir m_dir;
    const std::string m_source = m_dir / "page.html";
    const std::string m_result = m_dir / "~clean_page.html";
};

TEST_F(PutResultInPlaceTest, RenamesTheResultOntoTheSourceWithTheSourcesMode)
{
    struct Case
    {
        mode_t source, result;
    } cases[] = {{0640, 0600}, {0755, 0644}, {0400, 0644}, {0604, 0777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.source);
        WriteSource(c.source);
        WriteBytes(m_result, "new");
        ASSERT_EQ(::chmod(m_result.c_str(), c.result), 0);
        struct stat before;
        ASSERT_EQ(::stat(m_result.c_str(), &before), 0);

        ASSERT_TRUE(PutResultInPlace(m_source, m_result));
        struct stat after;
        ASSERT_EQ(::stat(m_source.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the result file itself, renamed, not a copy";
        EXPECT_EQ(ReadBytes(m_source), "new");
        EXPECT_EQ(ModeOf(m_source), static_cast<int>(c.source));
        EXPECT_FALSE(Exists(m_result));
        ::unlink(m_source.c_str());
    }
}

TEST_F(PutResultInPlaceTest, LeavesBothFilesAsTheyWereWhenItCannot)
{
    WriteSource(0640);
    EXPECT_FALSE(PutResultInPlace(m_source, m_result)) << "no result";
    ExpectSourceUntouched(0640);
    EXPECT_FALSE(Exists(m_result));

    ASSERT_EQ(::mkdir(m_result.c_str(), 0755), 0);
    EXPECT_FALSE(PutResultInPlace(m_source, m_result)) << "result is a folder";
    ExpectSourceUntouched(0640);
    ASSERT_EQ(::rmdir(m_result.c_str()), 0);

    const std::string elsewhere = m_dir / "elsewhere.html";
    WriteBytes(elsewhere, "other");
    ASSERT_EQ(::symlink(elsewhere.c_str(), m_result.c_str()), 0);
    EXPECT_FALSE(PutResultInPlace(m_source, m_result)) << "result is a link";
    ExpectSourceUntouched(0640);
    EXPECT_EQ(ReadBytes(m_result), "other");
    ASSERT_EQ(::unlink(m_result.c_str()), 0);
}

TEST_F(PutResultInPlaceTest, KeepsASourceEditedAfterItsResultWasWritten)
{
    // Times of the source against its result, in seconds and nanoseconds from now.
    struct Case
    {
        const char* what;
        long sourceNs; // the source's modification time, after the result's when positive
        bool replaced;
    } cases[] = {
        {"edited a second later", 1000000000L, false},
        {"edited a nanosecond later", 1, false},
        {"last edited before the result was made", -1000000000L, true},
        {"within the same clock tick", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSource(0644);
        WriteBytes(m_result, "new");
        struct stat result;
        ASSERT_EQ(::stat(m_result.c_str(), &result), 0);
        timespec at = result.st_mtim;
        at.tv_sec += c.sourceNs / 1000000000L;
        at.tv_nsec += c.sourceNs % 1000000000L;
        if (at.tv_nsec < 0) {
            at.tv_nsec += 1000000000L;
            --at.tv_sec;
        } else if (at.tv_nsec >= 1000000000L) {
            at.tv_nsec -= 1000000000L;
            ++at.tv_sec;
        }
        const timespec times[2] = {at, at};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_source.c_str(), times, 0), 0);

        errno = 0;
        EXPECT_EQ(PutResultInPlace(m_source, m_result), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(ReadBytes(m_source), "new");
        } else {
            EXPECT_EQ(errno, ESTALE);
            ExpectSourceUntouched(0644);
            EXPECT_EQ(ReadBytes(m_result), "new");
        }
        ::unlink(m_result.c_str());
    }
}

TEST_F(PutResultInPlaceTest, RefusesASourceThatIsNoRegularFile)
{
    WriteBytes(m_result, "new");
    errno = 0;
    EXPECT_FALSE(PutResultInPlace(m_source, m_result)) << "missing source";
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReadBytes(m_result), "new");

    ASSERT_EQ(::mkdir(m_source.c_str(), 0755), 0);
    errno = 0;
    EXPECT_FALSE(PutResultInPlace(m_source, m_result)) << "source is a folder";
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ReadBytes(m_result), "new");
    struct stat st;
    ASSERT_EQ(::stat(m_source.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(::rmdir(m_source.c_str()), 0);

    // A link stays a link: the batch cleans the file it points to instead.
    const std::string target = m_dir / "target.html";
    WriteBytes(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), m_source.c_str()), 0);
    errno = 0;
    EXPECT_FALSE(PutResultInPlace(m_source, m_result)) << "source is a link";
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(::lstat(m_source.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(ReadBytes(m_result), "new");
}

} // namespace
} // namespace bf::test
