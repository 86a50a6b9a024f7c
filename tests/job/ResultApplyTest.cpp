// SPDX-License-Identifier: MIT
#include "job/ResultApply.h"

#include "job/ResultFiles.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/job/PageAttributes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bf::test {
namespace {

// Checks PutResultInPlace, which renames a finished result onto the page it was made from, or
// refuses with an errno and leaves both as they were. The fixture holds the path of one page and
// of its result in a temporary folder; a test prepares the two, makes the call and looks at text,
// mode, inode or errno. The third argument is the page's state when it was read, or std::nullopt,
// where only the result's age can show a later edit. Tests about edits depend on the order of file
// times, so short pauses separate their writes.
class PutResultInPlaceTest : public testing::Test
{
protected:
    // chmod follows the write, so the mode is exact whatever the umask and a read-only mode does
    // not hinder the writing. An ASSERT that fails here leaves only this helper; the calling test
    // goes on.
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

    // Has to stay above the two paths, which are initialised from it in the order of declaration.
    ScopedTempDir m_dir;
    const std::string m_source = m_dir / "page.html";
    const std::string m_result = ResultPathOf(m_dir / "page.html");
};

TEST_F(PutResultInPlaceTest, RenamesTheResultOntoTheSourceWithTheSourcesMode)
{
    // The modes in each pair differ and the source's has to win: with 0604 and 0777 the page ends
    // at 0604, so a wide mode on the result does not open the page to more users.
    struct Case
    {
        mode_t source, result;
    } cases[] = {{0640, 0600}, {0755, 0644}, {0400, 0644}, {0604, 0777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.source);
        WriteSource(c.source);
        WriteBytes(m_result, "new");
        ASSERT_EQ(::chmod(m_result.c_str(), c.result), 0);
        // A rename keeps the inode number, while copying the text into the old page would leave
        // the page with its own.
        struct stat before;
        ASSERT_EQ(::stat(m_result.c_str(), &before), 0);

        ASSERT_TRUE(PutResultInPlace(m_source, m_result, std::nullopt));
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
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt)) << "no result";
    ExpectSourceUntouched(0640);
    EXPECT_FALSE(Exists(m_result));

    ASSERT_EQ(::mkdir(m_result.c_str(), 0755), 0);
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt)) << "result is a folder";
    ExpectSourceUntouched(0640);
    // That rmdir succeeds also shows the folder was still there and still empty.
    ASSERT_EQ(::rmdir(m_result.c_str()), 0);

    const std::string elsewhere = m_dir / "elsewhere.html";
    WriteBytes(elsewhere, "other");
    ASSERT_EQ(::symlink(elsewhere.c_str(), m_result.c_str()), 0);
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt)) << "result is a link";
    ExpectSourceUntouched(0640);
    // Read through the link: it still exists and its target is unchanged. Renamed onto the page,
    // it would have turned the page into a link.
    EXPECT_EQ(ReadBytes(m_result), "other");
    ASSERT_EQ(::unlink(m_result.c_str()), 0);
}

// The modification time can be set at will and so can mislead in both directions, while the change
// time (ctime) is kept by the system. The two dated cases pass only if the page's own date does
// not decide.
TEST_F(PutResultInPlaceTest, KeepsASourceEditedAfterItsResultWasWritten)
{
    // Long enough for the file system's clock to move on between two writes.
    const auto tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const auto dateSource = [this](long secondsFromNow) {
        // at[0] is the access time, at[1] the modification time. The utimensat call itself moves
        // the change time to now, so dating a page back does not hide that it was touched.
        timespec at[2];
        ::clock_gettime(CLOCK_REALTIME, &at[0]);
        at[0].tv_sec += secondsFromNow;
        at[1] = at[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, m_source.c_str(), at, 0), 0);
    };
    struct Case
    {
        const char* what;
        bool editedAfter;  // the source is written again once the result is there
        // -86400 seconds, one day back, makes an edited page look older than its result; 86400
        // makes an unedited one look newer.
        long mtimeSeconds; // then its modification time is set this far from now (0: left)
        bool replaced;
    } cases[] = {
        {"edited after its result", true, 0, false},
        {"edited after its result, dated back a day", true, -86400, false},
        {"last edited before its result", false, 0, true},
        {"dated a day ahead, as unpacked pages can be", false, 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSource(0644);
        // Dated before the result is written, so the change time is still the older of the two.
        // Done after the result, the dating itself would count as a change.
        if (c.mtimeSeconds != 0 && !c.editedAfter)
            dateSource(c.mtimeSeconds);
        tick();
        WriteBytes(m_result, "new");
        if (c.editedAfter) {
            tick();
            WriteBytes(m_source, "edited");
            if (c.mtimeSeconds != 0)
                dateSource(c.mtimeSeconds);
        }

        // Cleared so that the ESTALE expected below can only come from this call.
        errno = 0;
        EXPECT_EQ(PutResultInPlace(m_source, m_result, std::nullopt), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(ReadBytes(m_source), "new");
        } else {
            EXPECT_EQ(errno, ESTALE);
            EXPECT_EQ(ReadBytes(m_source), "edited");
            EXPECT_EQ(ReadBytes(m_result), "new");
        }
        ::unlink(m_result.c_str());
    }
}

// A save during the cleaning is older than the result, so the result's time alone would not give
// it away and the edit would be lost. The state taken at reading is what shows it.
TEST_F(PutResultInPlaceTest, KeepsASourceSavedSinceItWasReadForItsResult)
{
    const auto tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const std::string saved = m_dir / "saved.html";
    enum class When
    {
        Never,
        WhileCleaned, // after the page was read, before its result was complete
        AfterResult
    };
    struct Case
    {
        const char* what;
        When when;
        bool byRename;     // the save moves another file onto the page's name, as many editors do
        long mtimeSeconds; // before it is read, the page is dated this far from now (0: left)
        bool replaced;
    } cases[] = {
        {"saved while it was cleaned, moved onto its name", When::WhileCleaned, true, 0, false},
        {"saved while it was cleaned, written in place", When::WhileCleaned, false, 0, false},
        {"saved after its result was made", When::AfterResult, false, 0, false},
        {"unchanged since it was read", When::Never, false, 0, true},
        {"unchanged, dated a day ahead", When::Never, false, 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSource(0644);
        if (c.mtimeSeconds != 0) {
            timespec at[2];
            ::clock_gettime(CLOCK_REALTIME, &at[0]);
            at[0].tv_sec += c.mtimeSeconds;
            at[1] = at[0];
            ASSERT_EQ(::utimensat(AT_FDCWD, m_source.c_str(), at, 0), 0);
        }
        // Taken after the dating and before any save, as it would be on reading the page. A date
        // ahead is then part of the known state and no sign of a change.
        const std::optional<PageState> read = PageStateOf(m_source);
        ASSERT_TRUE(read.has_value());
        const auto save = [&] {
            tick();
            // Moving a file onto the name gives the page another inode. Writing in place keeps the
            // inode but changes the times and the size, here from 3 bytes to 6.
            if (c.byRename) {
                WriteBytes(saved, "edited");
                ASSERT_EQ(std::rename(saved.c_str(), m_source.c_str()), 0);
            } else {
                WriteBytes(m_source, "edited");
            }
        };
        if (c.when == When::WhileCleaned)
            save();
        tick(); // the result is written last: later than any save before it
        WriteBytes(m_result, "new");
        if (c.when == When::AfterResult)
            save();

        errno = 0;
        EXPECT_EQ(PutResultInPlace(m_source, m_result, read), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(ReadBytes(m_source), "new");
            EXPECT_FALSE(Exists(m_result));
        } else {
            EXPECT_EQ(errno, ESTALE);
            EXPECT_EQ(ReadBytes(m_source), "edited");
            EXPECT_EQ(ReadBytes(m_result), "new");
        }
        ::unlink(m_result.c_str());
        ::unlink(m_source.c_str());
    }
}

// A missing page gives ENOENT, a folder or link in its place EINVAL. The same result file serves
// all three attempts, so each refusal has to leave it there.
TEST_F(PutResultInPlaceTest, RefusesASourceThatIsNoRegularFile)
{
    WriteBytes(m_result, "new");
    errno = 0;
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt)) << "missing source";
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReadBytes(m_result), "new");

    ASSERT_EQ(::mkdir(m_source.c_str(), 0755), 0);
    errno = 0;
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt)) << "source is a folder";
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
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt)) << "source is a link";
    EXPECT_EQ(errno, EINVAL);
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(::lstat(m_source.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(ReadBytes(m_result), "new");
}

// The result starts as a new file with an owner, mode and attributes of its own. Whatever StateOf
// sees on the page has to be carried over to it, or the comparison after the replacement fails.
TEST_F(PutResultInPlaceTest, TheReplacementKeepsWhatTheOwnerSetOnThePage)
{
    const std::string why = WhyNoAttributesIn(m_dir.Path());
    if (!why.empty())
        GTEST_SKIP() << why;
    struct Case
    {
        const char* what;
        // The explicit length in the checksum value is needed: built from the literal alone, the
        // string would end at its leading null byte and be empty.
        PageSetup page;
        bool givesAway; // needs the superuser to set up: the page is not this user's or group's
    } cases[] = {
        {"plain page", {0644}, false},
        {"page of another group, which may write it", {0664, kOwnOwner, 4}, true},
        {"access control list with a named user and group",
         {0640, kOwnOwner, kOwnGroup, {{kAclAttribute, kNamedAcl}}},
         false},
        {"user attributes",
         {0644, kOwnOwner, kOwnGroup, {{"user.origin", "site"}, {"user.checksum", std::string("\0\x01", 2)}}},
         false},
        {"set-group-ID bit, another group", {02664, kOwnOwner, 4}, true},
        {"read-only page, replaced as other tools would", {0444}, false},
        {"another owner", {0644, 1, 1}, true},
        {"another owner, with a list and attributes",
         {0600, 1, 1, {{kAclAttribute, kNamedAcl}, {"user.origin", "site"}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.givesAway && ::geteuid() != 0)
            continue; // only the superuser may give a file away
        if (c.page.mode == 0444 && ::geteuid() != 0)
            continue; // not writable for an ordinary user: see the next test
        SetUpPage(m_source, "old", c.page);
        const KeptAttributes page = StateOf(m_source);
        WriteBytes(m_result, "new");

        errno = 0;
        ASSERT_TRUE(PutResultInPlace(m_source, m_result, std::nullopt)) << std::strerror(errno);
        EXPECT_EQ(ReadBytes(m_source), "new");
        EXPECT_EQ(StateOf(m_source), page);
        EXPECT_FALSE(Exists(m_result));
        ::unlink(m_source.c_str());
    }
}

/// Replaces `m_source` by `m_result` as an ordinary user, who writes the result first.
struct UserApply
{
    std::string source, result;

    /// 0 when replaced, else the errno of the refusal.
    static int Run(void* self)
    {
        // RunAsUser takes a plain function and a pointer, so the method is static and gets its
        // object back through `self`.
        const UserApply& apply = *static_cast<const UserApply*>(self);
        // Created by the ordinary user, so the result belongs to that user as in a real run.
        // O_EXCL makes the open fail if a result from an earlier case is still there.
        const int fd = ::open(apply.result.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // 125 is none of the values the cases expect (0, EACCES, EPERM), so a failed set-up is not
        // taken for a refusal.
        if (fd < 0 || ::write(fd, "new", 3) != 3 || ::close(fd) != 0)
            return 125;
        errno = 0;
        return PutResultInPlace(apply.source, apply.result, std::nullopt) ? 0 : errno;
    }
};

// An ordinary user cannot give a file to another owner or to a group it is not in, so a replaced
// page would change hands. Both such cases must end in EPERM, although their modes allow writing.
TEST_F(PutResultInPlaceTest, AnOrdinaryUserLeavesAPageItCannotReplaceWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to make pages of other users";
    const OrdinaryUser user = Nobody();
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0); // the user may write the folder
    // Stays empty where the file system holds no such attributes; that case then still checks
    // owner and mode.
    Attributes ownAttributes;
    if (WhyNoAttributesIn(m_dir.Path()).empty())
        ownAttributes = {{kAclAttribute, kNamedAcl}, {"user.origin", "site"}};
    struct Case
    {
        const char* what;
        PageSetup page;
        int error; // 0: replaced
    } cases[] = {
        {"own page", {0644, user.uid, user.gid}, 0},
        {"own page with a list and attributes", {0640, user.uid, user.gid, ownAttributes}, 0},
        {"own read-only page", {0444, user.uid, user.gid}, EACCES},
        {"another owner's page it may write", {0666, 0, 0}, EPERM},
        {"own page of a group not its own", {0664, user.uid, 0}, EPERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpPage(m_source, "old", c.page);
        const KeptAttributes page = StateOf(m_source);
        UserApply apply{m_source, m_result};

        EXPECT_EQ(RunAsUser(user, &UserApply::Run, &apply), c.error) << std::strerror(c.error);
        EXPECT_EQ(StateOf(m_source), page);
        if (c.error == 0) {
            EXPECT_EQ(ReadBytes(m_source), "new");
            EXPECT_FALSE(Exists(m_result));
        } else {
            EXPECT_EQ(ReadBytes(m_source), "old") << "left as it is";
            EXPECT_EQ(ReadBytes(m_result), "new");
        }
        ::unlink(m_source.c_str());
        ::unlink(m_result.c_str());
    }
}

TEST_F(PutResultInPlaceTest, LeavesAPageWithOtherNamesAsItIs)
{
    // A rename would give only this name the new text; the others would keep the old.
    WriteSource(0644);
    const std::string other = m_dir / "other name.html";
    ASSERT_EQ(::link(m_source.c_str(), other.c_str()), 0);
    WriteBytes(m_result, "new");
    errno = 0;
    EXPECT_FALSE(PutResultInPlace(m_source, m_result, std::nullopt));
    // A code of its own for this refusal, distinct from the ESTALE of a page that was edited.
    EXPECT_EQ(errno, EMLINK);
    EXPECT_EQ(ReadBytes(m_source), "old");
    EXPECT_EQ(ReadBytes(other), "old");
    EXPECT_EQ(ReadBytes(m_result), "new");

    // With its other name gone (which counts as a change: the result is made again) it is replaced.
    ASSERT_EQ(::unlink(other.c_str()), 0);
    // Removing a name moves the change time of the page, which leaves the first result older than
    // the page.
    WriteBytes(m_result, "new");
    EXPECT_TRUE(PutResultInPlace(m_source, m_result, std::nullopt));
    EXPECT_EQ(ReadBytes(m_source), "new");
}

TEST_F(PutResultInPlaceTest, HandsTheReplacedPageOverToBeLetGo)
{
    // The old page lives on, nameless, until the caller closes what it was handed: its blocks are
    // freed then, not inside the rename.
    WriteSource(0644);
    WriteBytes(m_result, "new");
    struct stat old;
    ASSERT_EQ(::stat(m_source.c_str(), &old), 0);
    detail::UniqueFd replaced;
    ASSERT_TRUE(PutResultInPlace(m_source, m_result, std::nullopt, &replaced));
    EXPECT_EQ(ReadBytes(m_source), "new");
    ASSERT_TRUE(replaced.IsOpen());
    struct stat held;
    // fstat asks the open file itself, as the page's name now leads to the new one. The link count
    // is 0 because the rename took the old file's only name.
    ASSERT_EQ(::fstat(replaced.Get(), &held), 0);
    EXPECT_EQ(held.st_ino, old.st_ino);
    EXPECT_EQ(held.st_nlink, 0u) << "no name left";
    // Eight zeroed bytes for the three that are read, so the text is terminated for EXPECT_STREQ.
    // pread starts at offset 0 wherever the file position stands.
    char text[8] = {};
    EXPECT_EQ(::pread(replaced.Get(), text, sizeof text, 0), 3);
    EXPECT_STREQ(text, "old");

    // Nothing is handed over where nothing was replaced.
    WriteBytes(m_result, "newer");
    // Has to stay closed after the failed call, so that a caller can tell from IsOpen whether
    // there is an old page to let go.
    detail::UniqueFd none;
    EXPECT_FALSE(PutResultInPlace(m_source, m_dir / "missing.html", std::nullopt, &none));
    EXPECT_FALSE(none.IsOpen());
}

} // namespace
} // namespace bf::test
