// SPDX-License-Identifier: MIT
// The real program on the command line: no window, no display, no settings written.
#include "tests/common/ScopedEnv.h"
#include "tests/common/ScopedTempDir.h"
#include "tests/job/JobTestUtil.h"
#include "tests/job/PageAttributes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace bf::test {
namespace {

class ProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=2\r\nUPPER=TRUE\r\n");
        WriteTagListFiles(m_home.Path(), 2, ReadableTagLists());
    }

    /// Runs the program on `args`, as `user` when one is given, with no file it writes allowed to
    /// grow past `fileSizeLimit` bytes; its exit status, with what it printed in `m_output`.
    int Run(const std::vector<std::string>& args, std::optional<OrdinaryUser> user = std::nullopt,
            std::uint64_t fileSizeLimit = RLIM_INFINITY)
    {
        // The child must not inherit a display.
        const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        pid_t pid = -1;
        {
            const ScopedFileSizeLimit limit(fileSizeLimit);
            pid =
                user ? StartProgramAsUser(*user, ProgramPath(), args, m_log) : StartProgram(ProgramPath(), args, m_log);
        }
        EXPECT_GT(pid, 0) << "cannot start " << ProgramPath();
        const int status = pid > 0 ? WaitForProgram(pid) : -1;
        m_output = ReadBytes(m_log);
        return status;
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_site;
    ScopedTempDir m_scratch;
    const std::string m_log = m_scratch / "output.txt";
    const std::string m_page = MakeTestPage(5, 6000, true);
    std::string m_output;
};

TEST_F(ProgramTest, ReplacesANamedFileWithoutAWindowAndWritesNoSettings)
{
    const std::string page = m_site / "日本語 page.html";
    WriteBytes(page, m_page);
    const auto home = SnapshotFolder(m_home.Path());

    EXPECT_EQ(Run({page}), 0) << m_output;
    EXPECT_EQ(m_output, "");
    EXPECT_EQ(SnapshotFolder(m_site.Path()),
              (std::map<std::string, std::string>{
                  {"日本語 page.html", CleanedForm(ReadableTagLists(), m_page, true, true)}}));
    EXPECT_EQ(SnapshotFolder(m_home.Path()), home);
}

TEST_F(ProgramTest, NamesWhatItCouldNotCleanAndExitsWithOne)
{
    WriteBytes(m_site / "bad.html", kTruncatedPage);
    WriteBytes(m_site / "good.htm", m_page);

    EXPECT_EQ(Run({m_site / "bad.html", m_site / "missing.html", m_site / "good.htm"}), 1);
    EXPECT_NE(m_output.find(m_site / "bad.html"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find(m_site / "missing.html"), std::string::npos) << m_output;
    EXPECT_EQ(ReadBytes(m_site / "bad.html"), kTruncatedPage);
    EXPECT_EQ(ReadBytes(m_site / "good.htm"), CleanedForm(ReadableTagLists(), m_page, true, true));
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

TEST_F(ProgramTest, APageWhoseResultPassesTheFileSizeLimitFailsAloneAndTheRunGoesOn)
{
    // Below and above the size from which the engine writes on a thread of its own.
    constexpr std::uint64_t kLimit = 256 * 1024;
    const std::string large = MakeTestPage(6, 600 * 1024, true), huge = MakeTestPage(7, 3 * 1024 * 1024, true);
    WriteBytes(m_site / "large.html", large);
    WriteBytes(m_site / "small.html", m_page);
    WriteBytes(m_site / "huge.html", huge);

    EXPECT_EQ(Run({m_site / "large.html", m_site / "small.html", m_site / "huge.html"}, std::nullopt, kLimit), 1)
        << m_output;
    for (const char* name : {"large.html", "huge.html"})
        EXPECT_NE(m_output.find(m_site / name + ": its result ~clean_" + name +
                                " cannot be written: " + std::strerror(EFBIG)),
                  std::string::npos)
            << m_output;
    EXPECT_EQ(ReadBytes(m_site / "large.html"), large);
    EXPECT_EQ(ReadBytes(m_site / "huge.html"), huge);
    EXPECT_EQ(ReadBytes(m_site / "small.html"), CleanedForm(ReadableTagLists(), m_page, true, true));
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

TEST_F(ProgramTest, AnswersHelpAndRejectsUnknownOptions)
{
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(m_output.find("Usage: brackenfold"), std::string::npos) << m_output;
    EXPECT_EQ(Run({"--frobnicate"}), 2);
    EXPECT_NE(m_output.find("--frobnicate"), std::string::npos) << m_output;
}

TEST_F(ProgramTest, AReplacedPageKeepsWhatItsOwnerSetOrIsLeftWithTheReason)
{
    const bool root = ::geteuid() == 0;
    const OrdinaryUser user = Nobody();
    // An ordinary user may write the site and read the settings.
    ASSERT_EQ(::chmod(m_site.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(m_home.Path().c_str(), 0755), 0);
    const std::string page = m_site / "page.html", otherName = m_site / "other name.html";
    Attributes attributes{{"user.origin", "site"}};
    if (WhyNoAttributesIn(m_site.Path()).empty())
        attributes[kAclAttribute] = kNamedAcl;
    else
        attributes.clear(); // the file system holds none: the cases still check owner and mode
    struct Case
    {
        const char* what;
        PageSetup page;
        bool asUser;      // run by an ordinary user rather than by this process's user
        bool givesAway;   // the page is not this process's user's or group's: needs the superuser
        bool hardLinked;  // the page has a second name
        const char* left; // empty: replaced; else a part of the reason it is left as it is
    } cases[] = {
        {"plain page", {0640}, false, false, false, ""},
        {"access control list and user attribute", {0640, kOwnOwner, kOwnGroup, attributes}, false, false, false, ""},
        {"set-group-ID bit, another group", {02664, kOwnOwner, 4}, false, true, false, ""},
        {"read-only page", {0444}, false, false, false, root ? "" : "cannot be opened for writing"},
        {"another owner, with a list and attributes", {0600, 1, 1, attributes}, false, true, false, ""},
        {"page with a second name", {0644}, false, false, true, "has 2 names (hard links)"},
        {"ordinary user's own page, with a list and attributes",
         {0640, user.uid, user.gid, attributes},
         true,
         true,
         false,
         ""},
        {"ordinary user's own read-only page",
         {0444, user.uid, user.gid},
         true,
         true,
         false,
         "cannot be opened for writing"},
        {"another owner's page an ordinary user may write", {0666, 0, 0}, true, true, false, "belongs to root:"},
        {"ordinary user's own page of a group not its own", {0664, user.uid, 0}, true, true, false, "belongs to "},
    };
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.asUser || c.givesAway) && !root)
            continue; // only the superuser may make pages of other users
        SetUpPage(page, m_page, c.page);
        if (c.hardLinked) {
            ASSERT_EQ(::link(page.c_str(), otherName.c_str()), 0);
        }
        const KeptAttributes before = StateOf(page);

        const int status = c.asUser ? Run({page}, user) : Run({page});
        EXPECT_EQ(StateOf(page), before);
        EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
        if (*c.left == '\0') {
            EXPECT_EQ(status, 0) << m_output;
            EXPECT_EQ(m_output, "");
            EXPECT_EQ(ReadBytes(page), cleaned);
        } else {
            EXPECT_EQ(status, 1) << m_output;
            EXPECT_EQ(ReadBytes(page), m_page);
            EXPECT_NE(m_output.find(page + ": "), std::string::npos) << m_output;
            EXPECT_NE(m_output.find(c.left), std::string::npos) << m_output;
            EXPECT_NE(m_output.find("it is left as it is"), std::string::npos) << m_output;
        }
        if (c.hardLinked) {
            EXPECT_EQ(ReadBytes(otherName), m_page);
        }
        ::unlink(page.c_str());
        ::unlink(otherName.c_str());
    }
}

TEST_F(ProgramTest, SaysWhetherThePageOrItsResultCouldNotBeHad)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run the program as an ordinary user";
    const OrdinaryUser user = Nobody();
    ASSERT_EQ(::chmod(m_home.Path().c_str(), 0755), 0);
    const std::string page = m_site / "page.html";
    struct Case
    {
        const char* what;
        mode_t site, page;
        std::string says;
    } cases[] = {
        {"unreadable page", 0777, 0200, page + ": it cannot be read: " + std::strerror(EACCES)},
        {"folder the user may not write", 0755, 0644,
         page + ": its result ~clean_page.html cannot be written: " + std::strerror(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(m_site.Path().c_str(), c.site), 0);
        SetUpPage(page, m_page, {c.page, user.uid, user.gid});
        const auto before = SnapshotFolder(m_site.Path());

        EXPECT_EQ(Run({page}, user), 1) << m_output;
        EXPECT_NE(m_output.find(c.says), std::string::npos) << m_output;
        EXPECT_EQ(SnapshotFolder(m_site.Path()), before);
    }
}

/// Makes a socket at `path`, as a program serving there would leave one.
int MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return -1;
    path.copy(address.sun_path, path.size());
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return bound;
}

TEST_F(ProgramTest, NamesTheResultThatIsInTheWayAndWhatItIs)
{
    const std::string page = m_site / "page.html", result = m_site / "~clean_page.html";
    const std::string other = m_site / "other.html";
    WriteBytes(other, "other page");
    struct Case
    {
        const char* what;
        int (*make)(const std::string& result, const std::string& page, const std::string& other);
        const char* says;
        bool stickyFolderOfAnotherUser; // the result is another user's, in a sticky folder
    } cases[] = {
        {"folder",
         [](const std::string& r, const std::string&, const std::string&) { return ::mkdir(r.c_str(), 0755); },
         "a folder", false},
        {"symbolic link",
         [](const std::string& r, const std::string&, const std::string& o) { return ::symlink(o.c_str(), r.c_str()); },
         "a symbolic link", false},
        {"named pipe",
         [](const std::string& r, const std::string&, const std::string&) { return ::mkfifo(r.c_str(), 0644); },
         "a named pipe", false},
        {"socket", [](const std::string& r, const std::string&, const std::string&) { return MakeSocket(r); },
         "a socket", false},
        {"second name of the page",
         [](const std::string& r, const std::string& p, const std::string&) { return ::link(p.c_str(), r.c_str()); },
         "another name (hard link) of the page", false},
        {"another user's file in a sticky folder",
         [](const std::string& r, const std::string&, const std::string&) {
             WriteBytes(r, "theirs");
             return ::chown(r.c_str(), 1, 1);
         },
         "belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stickyFolderOfAnotherUser && ::geteuid() != 0)
            continue; // only the superuser may make files of other users
        ASSERT_EQ(::chmod(m_site.Path().c_str(), c.stickyFolderOfAnotherUser ? 01777 : 0755), 0);
        ASSERT_EQ(::chmod(m_home.Path().c_str(), 0755), 0);
        WriteBytes(page, m_page);
        ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
        ASSERT_EQ(c.make(result, page, other), 0) << std::strerror(errno);
        const auto before = SnapshotFolder(m_site.Path());

        const int status = c.stickyFolderOfAnotherUser ? Run({page}, Nobody()) : Run({page});
        EXPECT_EQ(status, 1) << m_output;
        EXPECT_EQ(SnapshotFolder(m_site.Path()), before);
        EXPECT_NE(m_output.find(page + ": its result ~clean_page.html cannot be written: "), std::string::npos)
            << m_output;
        EXPECT_NE(m_output.find(c.says), std::string::npos) << m_output;
        ASSERT_EQ(::remove(result.c_str()), 0);
    }
}

} // namespace
} // namespace bf::test
