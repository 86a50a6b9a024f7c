// SPDX-License-Identifier: MIT
// The real program on the command line: no window, no display, no settings written.
#include "job/ResultFiles.h"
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

// Starts the built program as a child process on pages in temporary folders and checks its exit
// status, what it prints and what is left on disk. SetUp writes the settings into m_home, the
// tests put their pages into m_site, and Run sends the output to a log in m_scratch, waits for the
// end and reads the log into m_output. Expected pages come from CleanedForm with options that
// match those settings. Snapshots of whole folders show files that were added, changed or left
// behind. Cases that need files of other users run only for the superuser.
class ProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // UPPER=TRUE here and .m_bUpper = true in the CleanedForm calls belong together: change
        // one alone and the expected pages no longer match.
        WriteBytes(m_home / "Brackenfold.ini", "LEVEL=2\r\nUPPER=TRUE\r\n");
        WriteTagListFiles(m_home.Path(), 2, ReadableTagLists());
    }

    /// Runs the program on `args`, as `user` when one is given, with no file it writes allowed to
    /// grow past `fileSizeLimit` bytes, in `folder` (else here); its exit status, with what it
    /// printed in `m_output`.
    int Run(const std::vector<std::string>& args, std::optional<OrdinaryUser> user = std::nullopt,
            std::uint64_t fileSizeLimit = RLIM_INFINITY, const std::string& folder = {})
    {
        // The child must not inherit a display.
        const ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        pid_t pid = -1;
        {
            // A child inherits the file size limit of the process that starts it, so the limit is
            // put on the test process just for the start. The inner block ends it before the test
            // itself writes files again.
            const ScopedFileSizeLimit limit(fileSizeLimit);
            // `folder` reaches the program only when no `user` is given; the runs with a user name
            // their page through m_site instead.
            pid = user ? StartProgramAsUser(*user, ProgramPath(), args, m_log)
                       : StartProgram(ProgramPath(), args, m_log, folder);
        }
        // The ASSERT macros return without a value and cannot stand in a method that returns int.
        // A failed start therefore goes on with status -1, which no test expects.
        EXPECT_GT(pid, 0) << "cannot start " << ProgramPath();
        const int status = pid > 0 ? WaitForProgram(pid) : -1;
        // Read after the child has ended, so the log is complete. Each run replaces m_output:
        // check one run's output before starting the next.
        m_output = ReadBytes(m_log);
        return status;
    }

    ScopedTempDir m_home{true};
    ScopedTempDir m_site;
    // The log has a folder of its own, so that it does not turn up in snapshots of m_site and
    // m_home.
    ScopedTempDir m_scratch;
    // Members are initialised in the order of their declaration, so m_scratch has to stay above
    // m_log.
    const std::string m_log = m_scratch / "output.txt";
    const std::string m_page = MakeTestPage(5, 6000, true);
    std::string m_output;
};

// m_site must end up with the one page under its old name and nothing else, so a result file left
// behind fails the comparison as surely as a wrong text.
TEST_F(ProgramTest, ReplacesANamedFileWithoutAWindowAndWritesNoSettings)
{
    const std::string page = m_site / "日本語 page.html";
    WriteBytes(page, m_page);
    // Taken after SetUp, so a settings file that the run rewrites with other text, or adds, shows
    // at the end.
    const auto home = SnapshotFolder(m_home.Path());

    EXPECT_EQ(Run({page}), 0) << m_output;
    EXPECT_EQ(WithoutSummary(m_output), "");
    EXPECT_EQ(SnapshotFolder(m_site.Path()),
              (std::map<std::string, std::string>{
                  {"日本語 page.html", CleanedForm(ReadableTagLists(), m_page, {.m_bUpper = true})}}));
    EXPECT_EQ(SnapshotFolder(m_home.Path()), home);
}

// The two failures come first and the good page last: a program that stopped at the first failure
// would leave good.htm uncleaned. One failed page is enough for exit status 1.
TEST_F(ProgramTest, NamesWhatItCouldNotCleanAndExitsWithOne)
{
    WriteBytes(m_site / "bad.html", kTruncatedPage);
    WriteBytes(m_site / "good.htm", m_page);

    EXPECT_EQ(Run({m_site / "bad.html", m_site / "missing.html", m_site / "good.htm"}), 1);
    EXPECT_NE(m_output.find(m_site / "bad.html"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find(m_site / "missing.html"), std::string::npos) << m_output;
    EXPECT_EQ(ReadBytes(m_site / "bad.html"), kTruncatedPage);
    EXPECT_EQ(ReadBytes(m_site / "good.htm"), CleanedForm(ReadableTagLists(), m_page, {.m_bUpper = true}));
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

// Going past RLIMIT_FSIZE sends SIGXFSZ, which ends a process by default. As exit status 1 and the
// text of EFBIG are expected, the program has to outlive the signal and see the write fail
// instead.
TEST_F(ProgramTest, APageWhoseResultPassesTheFileSizeLimitFailsAloneAndTheRunGoesOn)
{
    // Below and above the size from which the engine writes on a thread of its own.
    constexpr std::uint64_t kLimit = 256 * 1024;
    // The limit is 262144 bytes. These pages are asked for with 614400 and 3145728, far enough
    // above it for their results to pass it too, while m_page with 6000 stays well below.
    const std::string large = MakeTestPage(6, 600 * 1024, true), huge = MakeTestPage(7, 3 * 1024 * 1024, true);
    WriteBytes(m_site / "large.html", large);
    WriteBytes(m_site / "small.html", m_page);
    WriteBytes(m_site / "huge.html", huge);

    EXPECT_EQ(Run({m_site / "large.html", m_site / "small.html", m_site / "huge.html"}, std::nullopt, kLimit), 1)
        << m_output;
    // `/` binds tighter than `+`, so the page's path is complete before the text is added. The
    // message gives the page by its path but the result by its bare name.
    for (const char* name : {"large.html", "huge.html"})
        EXPECT_NE(m_output.find(m_site / name + ": its result " + ResultNameOf(name) +
                                " cannot be written: " + std::strerror(EFBIG)),
                  std::string::npos)
            << m_output;
    EXPECT_EQ(ReadBytes(m_site / "large.html"), large);
    EXPECT_EQ(ReadBytes(m_site / "huge.html"), huge);
    EXPECT_EQ(ReadBytes(m_site / "small.html"), CleanedForm(ReadableTagLists(), m_page, {.m_bUpper = true}));
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

/// Every file below `folder` by its path relative to it, as SnapshotFolder shows each entry.
std::map<std::string, std::string> SnapshotTree(const std::string& folder, const std::string& prefix = {})
{
    // Keys carry the whole relative path, so entries from a subfolder cannot clash with those
    // already here when merge moves them in. A folder d1 holding a.html gives the keys `d1` and
    // `d1/a.html`.
    std::map<std::string, std::string> all;
    for (const auto& [name, content] : SnapshotFolder(folder)) {
        all[prefix + name] = content;
        // This marker is what sends the recursion down. A test file must not have exactly this
        // text as its content, or it would be walked as a folder.
        if (content == "<folder>")
            all.merge(SnapshotTree(folder + "/" + name, prefix + name + "/"));
    }
    return all;
}

TEST_F(ProgramTest, CleansTheFileANameWithQuotesOrBlanksNamesAndNoOther)
{
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, {.m_bUpper = true});
    // Stands under the name a result would get if the quote or blank were dropped: for the
    // argument `q"y.html` that is the result name of `qy.html`. A program working on the wrong
    // name would overwrite or remove it.
    const std::string precious = "precious";
    struct Case
    {
        const char* what;
        std::vector<std::string> args; // relative to the site, where the program runs
        // Both go from relative path to content, in the form SnapshotTree returns, so `after` can
        // be compared with it directly.
        std::map<std::string, std::string> before, after;
        int status;
    } cases[] = {
        {"a quote in a folder",
         {"d\"1/a.html"},
         {{"d\"1", "<folder>"},
          {"d\"1/a.html", m_page},
          {"d1", "<folder>"},
          {"d1/" + ResultNameOf("a.html"), precious}},
         {{"d\"1", "<folder>"},
          {"d\"1/a.html", cleaned},
          {"d1", "<folder>"},
          {"d1/" + ResultNameOf("a.html"), precious}},
         0},
        {"a quote in a name",
         {"q\"y.html"},
         {{"q\"y.html", m_page}, {"qy.html", m_page}, {ResultNameOf("qy.html"), precious}},
         {{"q\"y.html", cleaned}, {"qy.html", m_page}, {ResultNameOf("qy.html"), precious}},
         0},
        {"a leading blank",
         {" idx.html"},
         {{" idx.html", m_page}, {"idx.html", m_page}, {ResultNameOf("idx.html"), precious}},
         {{" idx.html", cleaned}, {"idx.html", m_page}, {ResultNameOf("idx.html"), precious}},
         0},
        {"a leading tab",
         {"\tidx.html"},
         {{"\tidx.html", m_page}, {"idx.html", m_page}},
         {{"\tidx.html", cleaned}, {"idx.html", m_page}},
         0},
        {"both, as a wildcard names them",
         {" idx.html", "idx.html"},
         {{" idx.html", m_page}, {"idx.html", m_page}},
         {{" idx.html", cleaned}, {"idx.html", cleaned}},
         0},
        {"a trailing blank ends no HTML name",
         {"idx.html "},
         {{"idx.html ", m_page}, {"idx.html", m_page}, {ResultNameOf("idx.html"), precious}},
         {{"idx.html ", m_page}, {"idx.html", m_page}, {ResultNameOf("idx.html"), precious}},
         1},
        {"a trailing newline ends no HTML name",
         {"idx.html\n"},
         {{"idx.html\n", m_page}, {"idx.html", m_page}},
         {{"idx.html\n", m_page}, {"idx.html", m_page}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedTempDir site;
        // A std::map is walked in key order, and a folder's path sorts before the longer paths
        // that begin with it: `d1` is made before the file inside it is written.
        for (const auto& [path, content] : c.before) {
            if (content == "<folder>")
                ASSERT_EQ(::mkdir((site / path).c_str(), 0755), 0) << path;
            else
                WriteBytes(site / path, content);
        }
        // Running inside the site keeps the blank or tab as the first character of the argument.
        // Behind a folder's path it would sit in the middle, and nothing would be tested.
        EXPECT_EQ(Run(c.args, std::nullopt, RLIM_INFINITY, site.Path()), c.status) << m_output;
        EXPECT_EQ(SnapshotTree(site.Path()), c.after);
        if (c.status != 0) {
            EXPECT_NE(m_output.find(c.args[0] + ": not an .html or .htm file"), std::string::npos) << m_output;
        }
    }
}

TEST_F(ProgramTest, SaysWhatAnArgumentIsWhenItCannotBeCleaned)
{
    WriteBytes(m_site / "notes.txt", m_page);
    ASSERT_EQ(::mkdir((m_site / "sub").c_str(), 0755), 0);
    // A plain open of a named pipe for reading waits for a writer, and none comes here. A program
    // that read either pipe like a page would hang the test.
    ASSERT_EQ(::mkfifo((m_site / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((m_site / "pipe.html").c_str(), 0644), 0);
    struct Case
    {
        std::string arg;
        // The text after the argument up to the end of the line. The comparison is exact, so the
        // missing ", skipped" for pipe.html is part of what is checked.
        const char* message;
    } cases[] = {
        {m_site / "sub", "a folder; add -r to clean the pages in it, skipped"},
        {m_site / "sub/", "a folder; add -r to clean the pages in it, skipped"},
        {m_site / "missing.html", "no such file, skipped"},
        {m_site / "notes.txt", "not an .html or .htm file, skipped"},
        {m_site / "pipe", "not a regular file, skipped"},
        {m_site / "pipe.html", "not a regular file"},
        {"/dev/null", "not a regular file, skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(Run({c.arg}), 1);
        EXPECT_EQ(WithoutSummary(m_output), "brackenfold: " + c.arg + ": " + c.message + "\n");
    }
    EXPECT_EQ(ReadBytes(m_site / "notes.txt"), m_page);
    EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
}

// Tells two outcomes apart: with no page named the program shows its usage and exits with 2, with
// a missing page it exits with 1. `--` ends the options and names no page, so it counts as the
// first kind.
TEST_F(ProgramTest, WithoutADisplayOpensNoWindow)
{
    // Run() takes DISPLAY and WAYLAND_DISPLAY away; the tests' own offscreen platform goes too.
    const ScopedEnv platform("QT_QPA_PLATFORM", std::nullopt);
    struct Case
    {
        std::vector<std::string> args;
        int status;
        // Only the start of the output, as the rest of the usage text or a summary may follow.
        std::string output;
    } cases[] = {
        {{}, 2, "Usage: brackenfold"},
        {{"--"}, 2, "Usage: brackenfold"},
        {{m_site / "nothing.html"}, 1, "brackenfold: " + m_site / "nothing.html" + ": no such file, skipped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_TRUE(m_output.starts_with(c.output)) << m_output;
        // Qt's message about a platform plugin it cannot start advises reinstalling the
        // application, so this word would mean that the program tried to open a window.
        EXPECT_EQ(m_output.find("Reinstalling"), std::string::npos) << m_output;
    }
}

// Each write to /dev/full fails with ENOSPC. Buffered output may meet the error only when it is
// flushed, so the program has to look at that too before it chooses its exit status.
TEST_F(ProgramTest, AnAnswerThatCannotBeWrittenIsAnError)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string errors = m_scratch / "errors.txt";
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        // Run would send the output to m_log. Here standard output goes to the full device and
        // errors to a file, where the complaint can still be read.
        const pid_t pid = StartProgram(ProgramPath(), {option}, "/dev/full", {}, errors);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForProgram(pid), 2);
        EXPECT_EQ(ReadBytes(errors), "brackenfold: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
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
    // Permission bits do not hold the superuser back, so the read-only case below expects a
    // replaced page for the superuser and a refusal for anyone else.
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
        // Given as mode, owner, group and attributes: {02664, kOwnOwner, 4} is a page of this
        // process's user and of group 4, with the set-group-ID bit.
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
    const std::string cleaned = CleanedForm(ReadableTagLists(), m_page, {.m_bUpper = true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.asUser || c.givesAway) && !root)
            continue; // only the superuser may make pages of other users
        SetUpPage(page, m_page, c.page);
        if (c.hardLinked) {
            ASSERT_EQ(::link(page.c_str(), otherName.c_str()), 0);
        }
        // Taken once the page and its second name are set up, so a difference after the run is the
        // program's doing.
        const KeptAttributes before = StateOf(page);

        const int status = c.asUser ? Run({page}, user) : Run({page});
        // Holds for both outcomes: a page left alone has not changed, and a replaced one has taken
        // over the state of the old.
        EXPECT_EQ(StateOf(page), before);
        EXPECT_EQ(ResultFilesIn(m_site.Path()), std::vector<std::string>{});
        if (*c.left == '\0') {
            EXPECT_EQ(status, 0) << m_output;
            EXPECT_EQ(WithoutSummary(m_output), "");
            EXPECT_EQ(ReadBytes(page), cleaned);
        } else {
            EXPECT_EQ(status, 1) << m_output;
            EXPECT_EQ(ReadBytes(page), m_page);
            EXPECT_NE(m_output.find(page + ": "), std::string::npos) << m_output;
            EXPECT_NE(m_output.find(c.left), std::string::npos) << m_output;
            EXPECT_NE(m_output.find("it is left as it is"), std::string::npos) << m_output;
        }
        // Both names lead to the same file, so the old text here shows that the page was not
        // written through either.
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
        // Mode 0200 lets the owner write but not read, so reading the page gives EACCES. Site mode
        // 0755 lets others enter but add nothing, so there the 0644 page can be read and only its
        // result fails.
        mode_t site, page;
        std::string says;
    } cases[] = {
        {"unreadable page", 0777, 0200, page + ": it cannot be read: " + std::strerror(EACCES)},
        {"folder the user may not write", 0755, 0644,
         page + ": its result " + ResultNameOf("page.html") + " cannot be written: " + std::strerror(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(m_site.Path().c_str(), c.site), 0);
        SetUpPage(page, m_page, {c.page, user.uid, user.gid});
        // The test process is the superuser and can read the 0200 page that the program cannot.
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
    // The path must be shorter than sun_path, not just as long, so that a zero byte of the cleared
    // struct remains behind the copied text.
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return -1;
    path.copy(address.sun_path, path.size());
    // bind makes the entry in the file system and closing the descriptor does not remove it, so
    // the socket stays at `path` for the program to find.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return bound;
}

TEST_F(ProgramTest, NamesTheResultThatIsInTheWayAndWhatItIs)
{
    const std::string page = m_site / "page.html", result = ResultPathOf(page);
    const std::string other = m_site / "other.html";
    WriteBytes(other, "other page");
    struct Case
    {
        const char* what;
        // A plain function pointer, to which only a lambda without captures converts. The paths
        // therefore come in as parameters, and a case leaves unnamed those it does not need.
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
        // In a sticky folder only a file's owner, the folder's owner or the superuser may remove
        // or rename the file. Mode 01777 lets the ordinary user add files but keeps the one of
        // user 1 out of its reach.
        ASSERT_EQ(::chmod(m_site.Path().c_str(), c.stickyFolderOfAnotherUser ? 01777 : 0755), 0);
        ASSERT_EQ(::chmod(m_home.Path().c_str(), 0755), 0);
        WriteBytes(page, m_page);
        // Lets the ordinary user open the page for writing. The page still belongs to someone
        // else, yet the expected message is about the result, so that obstacle has to be reported
        // first.
        ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
        ASSERT_EQ(c.make(result, page, other), 0) << std::strerror(errno);
        const auto before = SnapshotFolder(m_site.Path());

        const int status = c.stickyFolderOfAnotherUser ? Run({page}, Nobody()) : Run({page});
        EXPECT_EQ(status, 1) << m_output;
        EXPECT_EQ(SnapshotFolder(m_site.Path()), before);
        EXPECT_NE(m_output.find(page + ": its result " + ResultNameOf("page.html") + " cannot be written: "),
                  std::string::npos)
            << m_output;
        EXPECT_NE(m_output.find(c.says), std::string::npos) << m_output;
        // remove takes an empty folder as well as a file, so one call clears each kind of
        // obstacle. After the hard link case it also brings the page back to one name.
        ASSERT_EQ(::remove(result.c_str()), 0);
    }
}

} // namespace
} // namespace bf::test
